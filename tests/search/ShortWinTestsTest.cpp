// The short win tests against the oracle: a mate within the depth is always
// found, and without white pawns (no promotions) every win is a mate.

#include <gtest/gtest.h>

#include <cstring>

#include "ShortTestSupport.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/ShortWinTests.h"
#include "support/RandomPlay.h"

using namespace test_support;

TEST(ShortWinTests, AgreeWithTheOracleInRandomPlay)
{
    uint32_t seed = 1622;
    int nodes = 0, wins = 0;
    for (const std::string& fen : RandomPlayStartPositions()) {
        PlayRandomGames(fen, 3, 60, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove())
                return;
            const uint16_t plies = node.m_shPliesLeft;
            for (uint16_t r : {1, 3, 5}) {
                node.m_shPliesLeft = r;
                const TChessboard before = node;
                const bool three = IsWhiteWinWithinThree(node);
                const bool two = IsWhiteWinWithinTwo(node);
                EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
                const int moves = (r + 1) / 2;
                const bool mateInTwo = OracleMatesWithin(node, std::min(moves, 2));
                const bool mateInThree = OracleMatesWithin(node, moves);
                EXPECT_TRUE(!mateInTwo || two) << fen;
                EXPECT_TRUE(!mateInThree || three) << fen;
                if (node.m_nWhitePawns == 0) {
                    // Without promotions the stand-in last level proves mates only.
                    EXPECT_EQ(two, mateInTwo) << fen << " plies " << r;
                    EXPECT_EQ(three, mateInThree) << fen << " plies " << r;
                }
                wins += three;
                ++nodes;
            }
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 300);
    EXPECT_GT(wins, 0);
}

TEST(ShortWinTests, SafeQueenPromotionWinsEvenOnTheLastPly)
{
    // White: Kc1, Pa7; Black: Ka1.  The new queen on a8 cannot be taken.
    TSearchRoot safe("8/P7/8/8/8/8/8/k1K5 w - - 0 1", 1);
    EXPECT_TRUE(IsWhiteWinWithinTwo(safe.Root()));
    EXPECT_TRUE(IsWhiteWinWithinThree(safe.Root()));
    // Black's rook on h8 takes the new queen: no win with one ply.
    TSearchRoot taken("7r/P7/8/8/8/8/8/k1K5 w - - 0 1", 1);
    EXPECT_FALSE(IsWhiteWinWithinTwo(taken.Root()));
}
