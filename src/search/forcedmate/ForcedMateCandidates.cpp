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
    return AddSortIndicationMove(node, n, list);
}

template <bool kFirstSet>
uint8_t GenerateFFMMovesOfKind(TChessboard& node, uint8_t kind, TMove* list, bool bRepeatedPosition)
{
    switch (kind) {
    case 0: return GenerateFFMMovesKind0(node, list);
    case 1:
    case 2: return GenerateFFMMovesKind1Or2(node, kind, kFirstSet, list, bRepeatedPosition);
    case 3: return GenerateFFMMovesKind3(node, list);
    case 4: return GenerateFFMMovesKind4(node, list);
    case 5: return GenerateFFMMovesKind5(node, list);
    case 6:
    case 7:
    case 8: return GenerateFFMMovesThreat(node, kind, list);
    case 9:
    case 10:
    case 11:
    case 12: return GenerateFFMMovesThreat(node, 9, list);
    default: return 0;
    }
}

template uint8_t GenerateFFMMovesOfKind<true>(TChessboard&, uint8_t, TMove*, bool);
template uint8_t GenerateFFMMovesOfKind<false>(TChessboard&, uint8_t, TMove*, bool);

uint8_t GenerateFFMMovesByKind(TChessboard& node, uint8_t kind, TMove* out, bool bRepeatedPosition)
{
    // The generators may write past the engine's capacity before their steps
    // stop appending; the caller's list holds only that capacity.
    TMove list[256];
    const uint8_t count = std::min<uint8_t>(GenerateFFMMovesOfKind<false>(node, kind, list, bRepeatedPosition), MAX_MOVES);
    std::copy(list, list + count, out);
    return count;
}
