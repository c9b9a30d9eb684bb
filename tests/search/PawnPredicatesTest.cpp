// Pawn predicates of the position test.

#include <gtest/gtest.h>

#include "search/heuristics/PositionTest.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(PawnPredicates, PromotionAgainstABareKing)
{
    const struct {
        const char* fen;
        int plies;
        bool bPromotes;
        const char* why;
    } cases[] = {
        {"7k/8/8/8/8/8/P7/K1QN4 w - - 0 1", 11, true, "six moves from the second rank"},
        {"7k/8/8/8/8/8/P7/K1QN4 w - - 0 1", 9, false, "five are not enough"},
        {"7k/8/8/8/8/8/P7/K1Q5 w - - 0 1", 11, false, "one officer only"},
        {"7k/6p1/8/8/8/8/P7/K1QN4 w - - 0 1", 11, false, "the black king is not bare"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, c.plies);
        EXPECT_EQ(CanPawnPromoteAgainstBareKing(root.Root()), c.bPromotes) << c.why;
    }
}

TEST(PawnPredicates, BlackPawnPathBlocked)
{
    const struct {
        const char* fen;
        const char* pawn;
        bool bBlocked;
        const char* why;
    } cases[] = {
        {"7k/4p3/8/4N3/8/4b3/8/K7 w - - 0 1", "e7", true, "the knight on the file does not stop the walk, the bishop does"},
        {"7k/4p3/8/8/8/8/8/K7 w - - 0 1", "e7", false, "an open file"},
        {"7k/4p3/8/8/4K3/8/8/8 w - - 0 1", "e7", true, "the white king stops it"},
        {"7k/4p3/3N4/8/4b3/8/8/K7 w - - 0 1", "e7", false, "it can take the knight on d6 and run down the d-file"},
        {"7k/4p3/3N4/3b4/4b3/8/8/K7 w - - 0 1", "e7", true, "the d-file is blocked below the knight too"},
        {"7k/4p3/8/8/8/4b3/8/K7 w - - 0 1", "e1", false, "on the first rank"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 9);
        const int s = SquareOf(c.pawn);
        EXPECT_EQ(IsBlackPawnPathBlocked(root.Root(), s & 7, s >> 3), c.bBlocked) << c.why;
    }
}
