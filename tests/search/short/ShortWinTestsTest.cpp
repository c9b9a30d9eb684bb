// The short win tests against the oracle: a mate within the depth is always
// found, and without white pawns (no promotions) every win is a mate.

#include <gtest/gtest.h>

#include <cstring>

#include "search/ShortTestSupport.h"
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
                const bool promotionTwo = HasMateOrSafeQueenPromotionInTwo(node);
                const bool promotionOne = HasMateOrSafeQueenPromotionInOne(node);
                EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
                const int moves = (r + 1) / 2;
                const bool mateInTwo = OracleMatesWithin(node, std::min(moves, 2));
                const bool mateInThree = OracleMatesWithin(node, moves);
                EXPECT_TRUE(!mateInTwo || two) << fen;
                EXPECT_TRUE(!mateInTwo || promotionTwo) << fen;
                EXPECT_TRUE(!promotionOne || promotionTwo) << fen;
                EXPECT_TRUE(!mateInThree || three) << fen;
                if (node.m_nWhitePawns == 0) {
                    // Without promotions every level proves mates only; the
                    // last level of IsWhiteWinWithinTwo looks two moves deep.
                    EXPECT_EQ(two, mateInThree) << fen << " plies " << r;
                    EXPECT_EQ(three, mateInThree) << fen << " plies " << r;
                    EXPECT_EQ(promotionTwo, mateInTwo) << fen << " plies " << r;
                    EXPECT_EQ(promotionOne, OracleMatesWithin(node, 1)) << fen << " plies " << r;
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

// The queen promotion of the mate-or-promotion tests: safe when no black man
// can take the new queen, the black king only where White does not cover
// the square with the king lifted off; an unsafe one is a quiet move, and
// with one ply left wins nothing.
TEST(ShortWinTests, MateOrSafeQueenPromotionJudgesTheNewQueen)
{
    struct TCase {
        const char* fen;
        int plies;
        bool one, two;
    } cases[] = {
        {"7k/P7/8/8/8/8/8/K7 w - - 0 1", 1, true, true},      // a8=Q+, far from the king
        {"1k6/P7/8/8/8/8/8/K7 w - - 0 1", 1, false, false},   // Kxa8
        {"1k6/P7/8/8/8/8/8/K7 w - - 0 1", 3, false, false},   // Kxa8, and nothing is left
        {"1k6/P7/8/8/8/8/8/R3K3 w - - 0 1", 1, true, true},   // the rook covers a8
        {"1k5r/P7/8/8/8/8/8/4K3 w - - 0 1", 1, false, false}, // the rook takes the queen
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 1, false, false},  // Kf7 and Rh1# need three plies
        {"7k/8/5K2/8/8/8/8/6R1 w - - 0 1", 3, false, true},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, c.plies);
        EXPECT_EQ(HasMateOrSafeQueenPromotionInOne(position.Root()), c.one) << c.fen << " plies " << c.plies;
        EXPECT_EQ(HasMateOrSafeQueenPromotionInTwo(position.Root()), c.two) << c.fen << " plies " << c.plies;
    }
}
