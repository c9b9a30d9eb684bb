// Moves that force Black's last-moved man back, or punish every other reply
// by a quick mate; the check finder gives its scratch slots back.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/MoveText.h"
#include "search/heuristics/common/ForcedReturns.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(ForcedReturns, TheReturnThatRepeatsStillCountsWithoutTheRepetitionRule)
{
    // After Bc3-b4 Bg7-f8 the check Bb4-c3 forces Bf8-g7 back into the
    // position of four plies up: the check finder refuses it, the general
    // finder takes a move.
    TSearchRoot root("7k/5Kb1/8/6N1/8/2B5/8/8 w - - 0 1", 9);
    TChessboard* node = PlayMove(root.Root(), "c3b4");
    ASSERT_NE(node, nullptr);
    node = PlayMove(*node, "g7f8");
    ASSERT_NE(node, nullptr);
    TMove check{}, move{};
    EXPECT_EQ(FindCheckForcingReturn(*node, &check), 0);
    EXPECT_TRUE(FindMoveForcingReturnOrMate(*node, &move));
}

TEST(ForcedReturns, TheCheckFinderGivesItsSlotsBack)
{
    TSearchRoot root("7k/5Kb1/8/6N1/8/Q7/8/8 w - - 0 1", 9);
    TChessboard* node = PlayMove(root.Root(), "a3a2");
    ASSERT_NE(node, nullptr);
    node = PlayMove(*node, "g7f8");
    ASSERT_NE(node, nullptr);
    TNodeStack& stack = *node->m_pContext;
    unsigned char before[2][sizeof(TChessboard)];
    std::memcpy(before[0], &stack.Slot(node->m_shPliesLeft), sizeof(TChessboard));
    std::memcpy(before[1], &stack.Slot(node->m_shPliesLeft - 1), sizeof(TChessboard));
    TMove check{};
    EXPECT_EQ(Unchanged(*node, [&] { return FindCheckForcingReturn(*node, &check); }), 1);
    EXPECT_EQ(MoveToCoordinates(check), "a2a1");
    EXPECT_EQ(std::memcmp(before[0], &stack.Slot(node->m_shPliesLeft), sizeof(TChessboard)), 0);
    EXPECT_EQ(std::memcmp(before[1], &stack.Slot(node->m_shPliesLeft - 1), sizeof(TChessboard)), 0);
}

TEST(ForcedReturns, AMoveWithACaptureReplyFails)
{
    // Qd8+ is answered by Rxd8.
    TSearchRoot root("r6k/8/8/8/8/8/8/3QK3 w - - 0 1", 9);
    TChessboard& node = root.Root();
    EXPECT_FALSE(Unchanged(node, [&] { return TestWhiteMoveWithForcedReturns(node, Sq("d1"), Sq("d8"), -1); }));
    EXPECT_FALSE(TestWhiteMoveWithForcedReturns(node, 255, Sq("d8"), -1));
}
