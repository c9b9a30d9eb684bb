#include <gtest/gtest.h>

#include "search/heuristics/preselection/PreselectionPawnEndings.h"
#include "search/runtime/SearchRoot.h"

TEST(PreselectionPawnEndings, PawnRaces)
{
    // A black knight: no race.
    TSearchRoot knight("K7/8/8/4k3/7p/2P5/n7/8 w - - 0 1", 9);
    EXPECT_EQ(ClassifyPawnRace(knight.Root()), 0);
    // With 9 plies the c3 pawn is in time: a race both ways.
    TSearchRoot race("K7/8/8/4k3/7p/2P5/8/8 w - - 0 1", 9);
    EXPECT_EQ(ClassifyPawnRace(race.Root()), -1);
    // With 7 plies it is not: Black's running pawn decides.
    TSearchRoot late("K7/8/8/4k3/7p/2P5/8/8 w - - 0 1", 7);
    EXPECT_EQ(ClassifyPawnRace(late.Root()), 1);
    // No running black pawn.
    TSearchRoot none("K7/8/8/4k3/7p/2P5/7P/8 w - - 0 1", 7);
    EXPECT_EQ(ClassifyPawnRace(none.Root()), 0);
    // Three white pawns, none close to the cornered king (two files aside,
    // two ranks below): its one free square b8 is counted strictly, so the
    // free d6 pawn and the h3 pawn race.
    TSearchRoot strict("k7/pp6/3P4/1P1P4/8/7p/8/K7 w - - 0 1", 13);
    EXPECT_EQ(ClassifyPawnRace(strict.Root()), -1);
}

TEST(PreselectionPawnEndings, CaptureOfTheLastOfficer)
{
    // A rook and a bishop are not the material of the test.
    TSearchRoot two("K7/8/8/4k3/7p/8/1n6/RB6 w - - 0 1", 9);
    EXPECT_FALSE(CanCaptureLastBlackOfficer(two.Root()));
    // The rook takes the knight; the h-pawn then runs.
    TSearchRoot rook("K7/8/8/4k3/7p/8/8/Rn6 w - - 0 1", 7);
    EXPECT_TRUE(CanCaptureLastBlackOfficer(rook.Root()));
}
