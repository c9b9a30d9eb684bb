#include <gtest/gtest.h>

#include "search/heuristics/SecondPassPawnRuns.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

namespace {

bool Runs(const char* fen, int fromRank, const char* to)
{
    TSearchRoot position(fen, 12); // Black to move after the pawn move
    const int s = SquareOf(to);
    return CanPawnRunToPromotion(position.Root(), fromRank, s & 7, s >> 3);
}

} // namespace

TEST(SecondPassPawnRuns, PawnRuns)
{
    // A double step counts from the rank behind: the king six steps from
    // d8 is outside the square of the pawn on d4, inside that of d3.
    EXPECT_TRUE(Runs("8/8/8/8/3P4/8/7k/K7 b - - 0 1", 1, "d4"));
    EXPECT_FALSE(Runs("8/8/8/8/8/3P4/7k/K7 b - - 0 1", 1, "d3"));
    // A black pawn on the b-file stops an a-pawn; one on the h-file does not.
    EXPECT_FALSE(Runs("8/8/1p6/8/P7/8/8/K6k b - - 0 1", 2, "a4"));
    EXPECT_TRUE(Runs("8/8/7p/8/P7/8/8/K6k b - - 0 1", 2, "a4"));
    // Two black minor pieces with a bishop: never.
    EXPECT_FALSE(Runs("8/8/8/8/P7/8/5bn1/K6k b - - 0 1", 2, "a4"));
}
