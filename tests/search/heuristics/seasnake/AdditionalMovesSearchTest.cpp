// The mate search with additional moves: with no man followed it claims only
// real mates, it finds the corpus's mates, and its small-budget edge cases.

#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "search/ShortTestSupport.h"
#include "search/heuristics/seasnake/AdditionalMovesSearch.h"
#include "search/runtime/SearchRoot.h"

using namespace test_support;

TEST(AdditionalMovesSearch, FindsTheCorpusMatesAndClaimsOnlyRealOnes)
{
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves > 3)
            continue;
        TSearchRoot position(e.m_fen, 2 * e.m_nMoves - 1);
        EXPECT_TRUE(FindMateWithAdditionalMoves(position.Root(), 7, 0xFF, 0xFF)) << e.m_fen;
    }
    std::mt19937 random(104);
    int found = 0;
    for (int i = 0; i < 400; ++i) {
        const std::string fen = short_test::RandomCrowdedPosition(random, 1 + i % 3, i % 2 == 0, i % 3 == 0);
        TSearchRoot position(fen, 5);
        const TChessboard before = position.Root();
        const bool bMate = FindMateWithAdditionalMovesStep(position.Root(), 5, 0xFF, 0xFF);
        EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof before), 0);
        if (bMate) {
            EXPECT_TRUE(OracleMatesWithin(position.Root(), 3)) << fen;
            ++found;
        }
    }
    EXPECT_GT(found, 5);
}

TEST(AdditionalMovesSearch, SmallBudgets)
{
    // A mate in one: true at once, whatever the budget.
    TSearchRoot one("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 5);
    EXPECT_TRUE(FindMateWithAdditionalMovesStep(one.Root(), 1, 0xFF, 0xFF));
    // A mate in two with a budget of one ply, or on a node of one ply: false.
    TSearchRoot two("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 5);
    EXPECT_FALSE(FindMateWithAdditionalMovesStep(two.Root(), 1, 0xFF, 0xFF));
    EXPECT_TRUE(FindMateWithAdditionalMovesStep(two.Root(), 3, 0xFF, 0xFF));
    TSearchRoot last("7k/8/5K2/8/8/8/8/R7 w - - 0 1", 1);
    EXPECT_FALSE(FindMateWithAdditionalMoves(last.Root(), 7, 0xFF, 0xFF));
}

TEST(AdditionalMovesSearch, MateThreatAtAnAncestorKeepsTheLine)
{
    // Black to move at the ancestor: after a pass Ra8# would follow.
    TSearchRoot position("7k/8/6K1/8/8/8/8/R7 b - - 0 1", 6);
    TChessboard& ancestor = position.Root();
    TChessboard& child = CopyToChildSlot(ancestor);
    TMove kh8g8 = PackMove(63, 62);
    ASSERT_EQ(child.MakeBlackMove(kh8g8, false), BLACK_MOVE_MADE);
    const TChessboard before = child;
    EXPECT_TRUE(HasMateThreatAtAncestor(child, ancestor));
    EXPECT_EQ(std::memcmp(before.m_squares, child.m_squares, 64), 0);
    EXPECT_EQ(child.m_lastMove, before.m_lastMove);
}
