#include "search/forcedmate/ForcedMateCandidates.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/PieceCodes.h"
#include "board/movegen/SideMoves.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/runtime/SearchEntries.h"
#include "board/checks/CheckingMoves.h"
#include "board/movegen/LegalMoveFilters.h"

uint8_t GenerateFFMMovesKind0(TChessboard& node, TMove* list)
{
    uint8_t n = GenerateWhiteCheckingMoves(node, list);
    n = std::min<uint8_t>(n, MAX_MOVES);
    if (n > 0)
        n = FilterLegalWhiteMoves(node, list, n);
    if (node.m_nWhiteQueens >= 2)
        n = AddCapturesOfQueenOrChecker(node, n, list);
    return AddSortIndicationMove(node, n, list);
}

