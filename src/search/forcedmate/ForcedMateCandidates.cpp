#include "search/forcedmate/ForcedMateCandidates.h"

#include <algorithm>

#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "board/PieceCodes.h"
#include "board/SideMoves.h"
#include "search/heuristics/forcedmatesteps/ForcedMateSteps.h"
#include "search/runtime/SearchEntries.h"

namespace {

bool IsListed(const TMove* list, int count, const TMove& move)
{
    return std::find(list, list + count, move) != list + count;
}

} // namespace

uint8_t AppendFFMCandidate(TMove* list, uint8_t count, const TMove& move)
{
    if (count >= MAX_MOVES || IsListed(list, count, move))
        return count;
    list[count] = move;
    return static_cast<uint8_t>(count + 1);
}

uint8_t GenerateFFMMovesKind0(TChessboard& node, TMove* list)
{
    uint8_t n = node.GenerateWhiteCheckingMoves(list);
    n = std::min<uint8_t>(n, MAX_MOVES);
    if (n > 0)
        n = node.FilterLegalWhiteMoves(list, n);
    if (node.m_nWhiteQueens >= 2)
        n = AddCapturesOfQueenOrChecker(node, n, list);
    return AddSortIndicationMove(node, n, list);
}

