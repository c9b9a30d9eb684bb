// A white pawn that runs free and has the moves left to promote.

#include <gtest/gtest.h>

#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/pawns/PawnFreeRunner.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

bool FreeRunner(const char* fen, const char* pawn)
{
    TRootPosition position(fen, 13);
    const int s = SquareOf(pawn);
    return IsWhitePawnFreeRunner(position.Root(), s & 7, s >> 3);
}

} // namespace

TEST(PawnFreeRunner, FreeRunners)
{
    EXPECT_FALSE(FreeRunner("7k/8/8/8/3P4/8/8/K7 w - - 0 1", "d4")); // the king is in the square
    EXPECT_FALSE(FreeRunner("8/8/8/8/3P3k/8/8/K7 w - - 0 1", "d4"));
    EXPECT_TRUE(FreeRunner("8/8/8/3P4/8/8/7k/K7 w - - 0 1", "d5"));
    EXPECT_FALSE(FreeRunner("8/8/8/3P4/8/8/n6k/K7 w - - 0 1", "d5"));       // any knight
    EXPECT_TRUE(FreeRunner("3R4/8/8/3P4/8/8/7k/K7 w - - 0 1", "d5"));       // a rook in front
    EXPECT_FALSE(FreeRunner("8/3P4/8/3P4/8/8/7k/K7 w - - 0 1", "d5"));      // a pawn in front
    EXPECT_FALSE(FreeRunner("8/4p3/8/3P4/8/8/7k/K7 w - - 0 1", "d5"));      // a black pawn beside the way
    EXPECT_FALSE(FreeRunner("8/8/5b2/3P4/8/8/7k/K7 w - - 0 1", "d5"));      // the bishop reaches d7
}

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
