// The free squares two steps from the black king, counted with White's
// attacks on the whole ring at once, against the ring walked square by
// square with the one-square attack test.  (The square behind the lifted
// king has a fixture of its own beside the relaxation tests.)

#include <gtest/gtest.h>

#include "board/movegen/AttackTests.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"

using namespace test_support;

namespace {

int CountRingSquareBySquare(const TChessboard& node)
{
    TChessboard lifted = node;
    const int bk = node.BlackKingSquare();
    lifted.m_squares[bk] = EMPTY;
    int n = 0;
    for (int s = 0; s < 64; ++s)
        if (SquareDistance(s, bk) == 2 && !IsBlackPiece(lifted.m_squares[s]) && !IsSquareAttackedByWhite(lifted, s & 7, s >> 3))
            ++n;
    return n;
}

} // namespace

TEST(KingRingCount, EverySquareAsTheOneSquareTestAnswersIt)
{
    int nodes = 0, nonZero = 0, partial = 0;
    auto check = [&](TChessboard& node) {
        ++nodes;
        const int expected = CountRingSquareBySquare(node);
        const int counted = Unchanged(node, [&] { return CountFreeSquaresTwoFromBlackKing(node); });
        ASSERT_EQ(counted, expected) << "black king on " << node.BlackKingSquare();
        // The sliders found from the board rather than from their tracked squares.
        TChessboard untracked = node;
        untracked.m_bWhitePieceSquaresValid = 0;
        ASSERT_EQ(CountFreeSquaresTwoFromBlackKing(untracked), CountRingSquareBySquare(untracked));
        nonZero += expected > 0;
        partial += expected > 0 && expected < 16;
    };
    uint32_t seed = 4711;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 3, 40, seed++, check);
    for (const std::string& fen : CorpusFens())
        PlayRandomGames(fen, 1, 8, seed++, check);
    EXPECT_GT(nodes, 1000);
    // The ring is neither always empty nor always whole.
    EXPECT_GT(nonZero, nodes / 4);
    EXPECT_GT(partial, nodes / 4);
}
