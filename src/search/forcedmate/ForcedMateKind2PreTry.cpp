#include "search/forcedmate/ForcedMateKind2PreTry.h"

#include "board/Chessboard.h"
#include "board/PieceCodes.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSelection.h"
#include "search/runtime/SearchContext.h"

bool MayTryKind2First(const TChessboard& node)
{
    if (!WhiteJustTookQueen(node))
        return false;
    // Two plies below the root the queen stood there from the start.
    const int played = static_cast<int>(node.m_shPliesAtRoot) - static_cast<int>(node.m_shPliesLeft);
    const uint8_t target = node.m_pParent->m_lastMove.m_to;
    if (played > 2 && node.m_pParent->m_pParent->IsPieceTracedToBlackPawn(target))
        return false;
    return node.m_pContext && SolveStateOf(node).m_bEnableHeurFallback != 0;
}
