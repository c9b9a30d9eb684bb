// A white pawn that runs free and has the moves left to promote.

#include <gtest/gtest.h>

#include "board/HeuristicQueries.h"
#include "board/predicates/PawnFreeRunner.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(PawnFreeRunner, PromotesInTimeByTheMovesLeft)
{
    struct TCase {
        const char* fen;
        int plies;
        bool inTime;
    } cases[] = {
        {"8/8/4P3/8/8/8/8/K6k w - - 0 1", 1, false},  // one move left, two needed
        {"8/8/4P3/8/8/8/8/K6k w - - 0 1", 3, true},
        {"8/8/8/8/8/8/1P6/K6k w - - 0 1", 9, false},  // b2 needs six moves
        {"8/8/8/8/8/8/1P6/K6k w - - 0 1", 11, true},
        {"8/8/4P3/8/8/8/n7/K6k w - - 0 1", 41, false}, // a black knight stops every runner
        {"4k3/8/4P3/8/8/8/8/K7 w - - 0 1", 41, false}, // the king is in the pawn's square
        {"8/8/8/8/8/8/8/K6k w - - 0 1", 41, false},    // no pawn
        {"8/8/3pP3/8/8/8/P7/K6k w - - 0 1", 41, true}, // the blocked e-pawn does not stop the a-pawn
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen, c.plies);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return CanWhitePawnPromoteInTime(root.Root()); }), c.inTime) << c.plies;
    }
}
