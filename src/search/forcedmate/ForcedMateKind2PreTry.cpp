#include "search/forcedmate/ForcedMateKind2PreTry.h"

#include "board/Chessboard.h"
#include "board/PieceCodes.h"
#include "search/runtime/SearchContext.h"

bool MayTryKind2First(const TChessboard& node)
{
    const TChessboard* parent = node.m_pParent;
    const TChessboard* grandparent = parent ? parent->m_pParent : nullptr;
    if (!grandparent)
        return false;
    const uint8_t target = parent->m_lastMove.m_to;
    if (target >= 64 || grandparent->m_squares[target] != BLACK_QUEEN)
        return false;
    // Two plies below the root the queen stood there from the start.
    const int played = static_cast<int>(node.m_shPliesAtRoot) - static_cast<int>(node.m_shPliesLeft);
    if (played > 2 && grandparent->IsPieceTracedToBlackPawn(target))
        return false;
    return node.m_pContext && SolveStateOf(node).m_bEnableHeurFallback != 0;
}
