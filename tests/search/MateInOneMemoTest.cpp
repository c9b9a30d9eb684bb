// The per-thread memo of the leaves' mate-in-one answers must give what
// FindMateInOne gives, also where the same squares come with another line.

#include <gtest/gtest.h>

#include <cstring>

#include "search/main/MateInOneMemo.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortSolvers.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

// The same squares twice: after c7-c5, where bxc6 e.p. uncovers the rook's
// mate along the fifth rank, and after a knight move, where no mate exists.
TEST(MateInOneMemo, AnEnPassantMateIsNotLentToTheSameSquares)
{
    TSearchRoot afterPawn("1RB4n/2p5/8/kP5R/8/1K6/8/8 b - - 0 1", 2);
    TSearchRoot afterKnight("1RB5/8/6n1/kPp4R/8/1K6/8/8 b - - 0 1", 2);
    TChessboard* withCapture = PlayMove(afterPawn.Root(), "c7c5");
    TChessboard* without = PlayMove(afterKnight.Root(), "g6h8");
    ASSERT_NE(withCapture, nullptr);
    ASSERT_NE(without, nullptr);
    ASSERT_EQ(std::memcmp(withCapture->m_squares, without->m_squares, sizeof without->m_squares), 0);
    ASSERT_TRUE(FindMateInOne(*withCapture));
    ASSERT_FALSE(FindMateInOne(*without));
    for (int round = 0; round < 2; ++round) {
        EXPECT_TRUE(FindMateInOneMemoized(*withCapture)) << round;
        EXPECT_FALSE(FindMateInOneMemoized(*without)) << round;
    }
    for (int round = 0; round < 2; ++round) {
        EXPECT_FALSE(FindMateInOneMemoized(*without)) << round;
        EXPECT_TRUE(FindMateInOneMemoized(*withCapture)) << round;
    }
}

// Every White node of random games, asked of the memo twice (the second
// answer comes from it where the squares decide) and of FindMateInOne.
TEST(MateInOneMemo, GivesTheAnswersOfFindMateInOneInRandomPlay)
{
    std::vector<std::string> starts = RandomPlayStartPositions();
    // Positions with mates near: back ranks, a boxed king, promotions.
    starts.insert(starts.end(), {
        "6k1/5ppp/8/8/8/8/5PPP/3R2K1 w - - 0 1",
        "7k/6pp/8/8/8/8/1Q4PP/1R4K1 w - - 0 1",
        "k7/2P5/1K6/8/8/8/8/7R w - - 0 1",
        "5rk1/5ppp/8/6N1/8/8/B7/K3R3 w - - 0 1",
    });
    uint32_t seed = 2711;
    int asked = 0, mates = 0;
    for (const std::string& fen : starts) {
        PlayRandomGames(
            fen, 6, 40, seed++,
            [&](TChessboard& node) {
                if (!node.IsWhiteToMove())
                    return;
                const uint16_t plies = node.m_shPliesLeft;
                node.m_shPliesLeft = 1;
                const bool bExpected = FindMateInOne(node);
                EXPECT_EQ(FindMateInOneMemoized(node), bExpected) << fen;
                EXPECT_EQ(FindMateInOneMemoized(node), bExpected) << fen;
                node.m_shPliesLeft = plies;
                ++asked;
                mates += bExpected;
            },
            []() -> std::unique_ptr<TNodeStack> { return TSearchContext::Allocate(nullptr); });
    }
    EXPECT_GT(asked, 1000);
    EXPECT_GT(mates, 10);
}
