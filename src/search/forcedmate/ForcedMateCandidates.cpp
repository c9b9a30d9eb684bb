#include "search/forcedmate/ForcedMateCandidates.h"

#include <algorithm>

#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "board/PieceCodes.h"
#include "board/SideMoves.h"
#include "search/heuristics/ForcedMateSteps.h"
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

uint8_t AddCapturesOfQueenOrChecker(TChessboard& node, uint8_t start, TMove* list)
{
    TMove moves[256];
    uint8_t n = GenerateWhiteMovesBySquare(node, moves);
    const int checker = node.m_whiteKingChecker >= 0 && node.m_whiteKingChecker < 64 ? node.m_whiteKingChecker : -1;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        const TMove& m = moves[i];
        if (node.m_squares[m.m_to] == BLACK_QUEEN || m.m_to == checker)
            moves[kept++] = m;
    }
    n = kept ? node.FilterLegalWhiteMoves(moves, static_cast<uint8_t>(kept)) : 0;
    uint8_t count = start;
    for (int i = 0; i < n; ++i)
        if (!node.DoesWhiteMoveGiveCheck(moves[i]))
            count = AppendFFMCandidate(list, count, moves[i]);
    return count;
}

uint8_t GenerateFFMMovesKind0(TChessboard& node, TMove* list)
{
    uint8_t n = node.GenerateWhiteCheckingMoves(list);
    n = std::min<uint8_t>(n, MAX_MOVES);
    if (n > 0)
        n = node.FilterLegalWhiteMoves(list, n);
    if (node.m_nWhiteQueens >= 2)
        n = AddCapturesOfQueenOrChecker(node, n, list);
    return AddFFMSortIndicationMove(node, n, list);
}

uint8_t AddFFMSortIndicationMove(TChessboard& node, uint8_t start, TMove* list)
{
    TMove indicated{};
    return FindSortIndicationMove(node, indicated) ? AppendFFMCandidate(list, start, indicated) : start;
}

