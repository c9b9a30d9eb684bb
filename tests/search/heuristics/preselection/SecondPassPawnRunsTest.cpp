#include <gtest/gtest.h>

#include "search/heuristics/preselection/SecondPassPawnRuns.h"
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
    // A black knight stops the run only when it gets onto the pawn's way
    // in time: from c8 it takes a7, from h8 it never gets near.
    EXPECT_FALSE(Runs("2n5/8/P7/8/8/8/8/K6k b - - 0 1", 4, "a6"));
    EXPECT_TRUE(Runs("7n/8/P7/8/8/8/8/K6k b - - 0 1", 4, "a6"));
    // Two black minor pieces with a bishop: never.
    EXPECT_FALSE(Runs("8/8/8/8/P7/8/5bn1/K6k b - - 0 1", 2, "a4"));
}

TEST(SecondPassPawnRuns, BlackPawnsRacingAgainstWhitePawns)
{
    const struct {
        const char* fen;
        const char* from;
        const char* to;
        bool bFacing;
    } facing[] = {
        {"7k/8/8/4P3/8/8/4p3/K7 w - - 0 1", "e5", "e6", true},   // e2 runs down the file behind
        {"7k/8/8/4P3/8/4N3/4p3/K7 w - - 0 1", "e5", "e6", false}, // a man between them
        {"7k/8/8/8/4P3/4p3/8/K7 w - - 0 1", "e4", "e5", true},    // right below: nothing to be empty
        {"7k/8/8/4P3/8/8/4p3/K7 w - - 0 1", "e5", "d6", false},   // the pawn leaves the file
        {"k7/8/P7/8/8/7p/8/4K3 w - - 0 1", "a6", "a7", true},     // the edge file's mirrored square h3
        {"k7/8/P7/8/8/8/7p/4K3 w - - 0 1", "a6", "a7", false},
    };
    for (const auto& c : facing) {
        TSearchRoot position(c.fen, 12);
        EXPECT_EQ(IsPasserFacingBlackPawn(position.Root(), SquareOf(c.from), SquareOf(c.to)), c.bFacing)
            << c.fen << " " << c.from << c.to;
    }

    const struct {
        const char* fen;
        const char* pawn;
        bool bWins;
    } races[] = {
        {"8/8/8/8/8/7p/7k/K7 w - - 0 1", "h3", true},        // no white pawn
        {"7k/P7/8/8/8/7p/8/4K3 w - - 0 1", "h3", false},     // a7 queens first
        {"7k/8/P7/8/8/7p/8/4K3 w - - 0 1", "h3", false},     // a6 as early, and h3 faces it
        {"8/8/8/1k6/8/7p/1P6/4K3 w - - 0 1", "h3", true},    // b2 too slow
    };
    for (const auto& c : races) {
        TSearchRoot position(c.fen, 12);
        EXPECT_EQ(DoesBlackPawnWinRace(position.Root(), SquareOf(c.pawn)), c.bWins) << c.fen;
    }
}
