#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/RelocationProbes.h"
#include "support/RandomPlay.h"

TEST(RelocationProbes, ProblemMoveSetComparesPromotionKinds)
{
    TSearchRoot position("7k/P7/8/8/8/8/8/K7 w - - 0 1");
    TSearchProblem problem;
    position.Root().m_pProblem = &problem;
    const TMove queen {48, 56, 12, 0}, knight {48, 56, 16, 0};
    EXPECT_TRUE(IsMoveInProblemMoveSet(position.Root(), knight)); // empty set: every move
    problem.m_setRestrictedMoves.insert(queen);
    EXPECT_TRUE(IsMoveInProblemMoveSet(position.Root(), TMove {48, 56, 12 | 0x40, 9}));
    EXPECT_FALSE(IsMoveInProblemMoveSet(position.Root(), knight));
}

TEST(RelocationProbes, MateAfterRelocationAndNodeUnchanged)
{
    // The rook moved from a2 to a7: with the king on g6 covering g7 and h7,
    // Ra8 mates at once.
    TSearchRoot position("7k/8/6K1/8/8/8/R7/8 w - - 0 1", 3);
    TChessboard& root = position.Root();
    const TChessboard before = root;
    EXPECT_TRUE(IsShortMateAfterRelocation(root, 0, 1, 0, 6));
    EXPECT_EQ(std::memcmp(&before, &root, sizeof root), 0);
    // With the king on a1 the rook left on a2 mates in no two moves.
    TSearchRoot far("7k/8/8/8/8/8/R7/K7 w - - 0 1", 3);
    EXPECT_FALSE(IsShortMateAfterRelocation(far.Root(), 0, 1, 0, 1));
}

TEST(RelocationProbes, RandomNodesAreLeftByteIdentical)
{
    int tested = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(
            fen, 2, 30, 9,
            [&](TChessboard& node) {
                for (int s = 0; s < 64; s += 7) {
                    if (node.m_squares[s] == EMPTY || (node.m_squares[s] & KIND_MASK) == KIND_KING)
                        continue;
                    const TChessboard before = node;
                    IsShortMateAfterRelocation(node, s & 7, s >> 3, (s + 9) & 7, ((s + 9) & 63) >> 3);
                    ASSERT_EQ(std::memcmp(&before, &node, sizeof node), 0);
                    ++tested;
                }
            },
            []() -> std::unique_ptr<TNodeStack> { return TSearchContext::Allocate(nullptr); });
    }
    EXPECT_GT(tested, 50);
}
