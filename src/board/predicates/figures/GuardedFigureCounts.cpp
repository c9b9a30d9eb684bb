#include "board/predicates/figures/GuardedFigureCounts.h"

#include <algorithm>

#include "board/movegen/BoardScratch.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/LineFromRoot.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/FigureTraps.h"
#include "board/movegen/RayTests.h"
#include "board/movegen/KingMoves.h"

namespace {

enum : int { kQueens, kRooks, kBishops, kKnights };

// Guarded figures of one kind still shut in: the count stored for the root,
// or the figures that started on the root squares of the list and now fail
// the kind's confinement test.
template <class F>
uint8_t CountConfined(TChessboard& b, int kind, TPieceCode rootCode, F&& confined)
{
    if (!b.m_pContext)
        return 0;
    const TBoardSolveFields& st = b.m_pContext->Fields();
    uint8_t rootCount = st.m_rootConfinedGuardedCounts[kind];
    if (b.m_shPliesLeft == b.m_shPliesAtRoot || rootCount == 0)
        return rootCount;
    const TChessboard* root = GetCastlingRootBoard(b);
    // Where each man of the root stands now; NO_SQUARE when it was taken.
    const TLineFromRoot line(b, root, SEARCH_STACK_SLOTS);
    int count = 0;
    for (int i = 0; i < st.m_guardedFigures.m_nCount && i < 8; ++i) {
        // The figure's square at the root, not the square it was given on:
        // a list started below the root names squares the root board may
        // hold another man on, and only the origin follows the same man.
        int s = st.m_guardedFigures.m_rootSquares[i];
        if (s >= 64 || root->m_squares[s] != rootCode)
            continue;
        const int now = line.Follow(s);
        if (now < 64 && confined(now))
            ++count;
    }
    return static_cast<uint8_t>(count);
}

} // namespace

uint8_t CountSpecialHeuristicPieceTestsQ(TChessboard& node)
{
    return CountConfined(node, kQueens, BLACK_QUEEN, [&](int s) { return IsGuardedQueenConfined(node, s); });
}

uint8_t CountSpecialHeuristicPieceTestsR(TChessboard& node)
{
    return CountConfined(node, kRooks, BLACK_ROOK, [&](int s) { return IsGuardedRookConfined(node, s); });
}

uint8_t CountSpecialHeuristicPieceTestsB(TChessboard& node)
{
    return CountConfined(node, kBishops, BLACK_BISHOP, [&](int s) { return IsGuardedBishopConfined(node, s); });
}

uint8_t CountSpecialHeuristicPieceTestsN(TChessboard& node)
{
    return CountConfined(node, kKnights, BLACK_KNIGHT, [&](int s) { return AreKnightSquaresAllBlack(node, s & 7, s >> 3, 1); });
}

uint8_t CountGuardedMajorSquares(const TChessboard& node)
{
    if (!node.m_pContext)
        return 0;
    const TBoardSolveFields& st = node.m_pContext->Fields();
    int n = 0;
    for (int i = 0; i < st.m_guardedFigures.m_nCount && i < 8; ++i) {
        uint8_t s = node.m_dontLetFigureUnblockSquares[i];
        if (s < 64 && (node.m_squares[s] & 0x88) == 0x88)
            ++n;
    }
    return static_cast<uint8_t>(n + st.m_nHeavyGuardedFigures);
}

// The guarded figures beside the square that can step onto it, by value.
uint16_t SumGuardedFigureValuesNear(TChessboard& b, int square)
{
    if (!(b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !b.m_pContext || square < 0 || square >= 64)
        return 0;
    const int n = std::min<int>(b.m_pContext->Fields().m_guardedFigures.m_nCount, 8);
    int sum = 0;
    for (int i = 0; i < n; ++i) {
        const uint8_t p = b.m_dontLetFigureUnblockSquares[i];
        if (p >= 64 || SquareDistance(p, square) != 1 || !b.CanPieceReach(square, p))
            continue;
        sum += board_scratch::PieceValueOf(b.m_squares[p]);
    }
    return static_cast<uint16_t>(sum);
}

int CountUnguardedBlackOfficers(TChessboard& node)
{
    return node.m_nBlackQueens + node.m_nBlackRooks + node.m_nBlackBishops + node.m_nBlackKnights - CountSpecialHeuristicPieceTestsQ(node) -
           CountSpecialHeuristicPieceTestsR(node) - CountSpecialHeuristicPieceTestsB(node) - CountSpecialHeuristicPieceTestsN(node);
}
