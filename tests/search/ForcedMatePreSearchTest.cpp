// The approach test of the long forced-mate lines: a rook or queen that
// steps next to the black king and mates within eleven plies.

#include "search/forcedmate/ForcedMatePreSearch.h"

#include <gtest/gtest.h>

#include <cstring>

#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"

using namespace test_support;

// Each case at eleven plies: what the test answers, every "true" a mate the
// oracle confirms within six moves, and the node left as it was.  Nine plies
// never run the test.
TEST(ForcedMatePreSearch, ApproachMatesOnlyWhereTheOracleMates)
{
    struct TCase {
        const char* fen;
        bool expected;
    } cases[] = {
        {"6k1/8/6K1/8/8/8/8/R7 w - - 0 1", true},   // Ra8 mates at once
        {"6k1/8/8/8/8/8/8/5R1K w - - 0 1", false},  // Rf8+ is taken; no mate near
        {"7k/8/6K1/8/8/8/8/1R6 w - - 0 1", true},   // Rb8 mates
        {"7k/8/6K1/8/8/8/8/6R1 w - - 0 1", false},  // already on the king's lines
        {"k7/8/1K6/8/8/8/8/7Q w - - 0 1", true},    // Qh8 or Qa1 mates
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, 11);
        TChessboard& node = position.Root();
        const TChessboard before = node;
        const bool mated = QuickMateByRookOrQueenNearKing(node);
        EXPECT_EQ(mated, c.expected) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.fen;
        if (mated)
            EXPECT_TRUE(OracleMatesWithin(node, 6)) << c.fen;
        TSearchRoot shorter(c.fen, 9);
        EXPECT_FALSE(QuickMateByRookOrQueenNearKing(shorter.Root())) << c.fen;
    }
}

// The men on the way to the king: none within two king steps; a black man
// or a white pawn counts two, another man one; the king's lines reach as
// far as three steps or past fewer than three obstacles.
TEST(ForcedMatePreSearch, ObstaclesTowardTheBlackKing)
{
    TSearchRoot position("7k/6p1/5P2/4N3/8/8/8/K7 w - - 0 1", 11);
    const TChessboard& node = position.Root();
    EXPECT_EQ(CountObstaclesTowardBlackKing(node, 5, 5), 0);      // f6, two steps away
    EXPECT_EQ(CountObstaclesTowardBlackKing(node, 2, 2), 2 + 1); // c3: e5 knight, f6 pawn; g7 is next to the king
    EXPECT_EQ(CountObstaclesTowardBlackKing(node, 7, 0), 0);      // h1: the h-file is empty
    EXPECT_TRUE(IsSquareNearBlackKingLines(node, 6, 0));          // g1: no obstacle
    EXPECT_FALSE(IsSquareNearBlackKingLines(node, 2, 2));         // c3: off the king's files and ranks
    EXPECT_TRUE(IsSquareNearBlackKingLines(node, 7, 5));          // h6: two steps
}
