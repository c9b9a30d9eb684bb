// Black officer mobility and the white king harassment probe.

#include <gtest/gtest.h>

#include "board/predicates/figures/ScratchPlyChecks.h"
#include "search/heuristics/seasnake/OfficerMobility.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(OfficerMobility, CountsAndTheRecordedSquare)
{
    {
        // Only the king and a pawn: nothing, and nothing written.
        TSearchRoot position("7k/7p/8/8/8/8/8/K7 b - - 0 1", 10);
        SolveStateOf(position.Root()).m_sqMobileBlackOfficer = 99;
        EXPECT_EQ(CountMobileBlackOfficers(position.Root()), 0);
        EXPECT_EQ(CountMobileBlackOfficersUpTo(position.Root(), 1, true), 0);
        EXPECT_EQ(CountSafelyMobileBlackOfficers(position.Root()), 0);
        EXPECT_EQ(SolveStateOf(position.Root()).m_sqMobileBlackOfficer, 99);
    }
    {
        // Two mobile officers: the "has one" test records the first in
        // square order, the count the second.
        TSearchRoot position("n6k/8/8/8/8/8/8/K6r b - - 0 1", 10);
        EXPECT_TRUE(Unchanged(position.Root(), [&] { return HasMobileBlackOfficer(position.Root()); }));
        EXPECT_EQ(SolveStateOf(position.Root()).m_sqMobileBlackOfficer, Sq("h1"));
        EXPECT_EQ(Unchanged(position.Root(), [&] { return CountMobileBlackOfficers(position.Root()); }), 2);
        EXPECT_EQ(SolveStateOf(position.Root()).m_sqMobileBlackOfficer, Sq("a8"));
    }
    {
        // White to move in check passes: the checking rook counts at once,
        // the knight by its moves, and the knight is recorded last.
        TSearchRoot root("7k/6n1/8/8/8/8/8/r2K4 w - - 0 1", 9);
        TChessboard& node = root.Root();
        EXPECT_EQ(CountMobileBlackOfficers(node), 2);
        EXPECT_EQ(SolveStateOf(node).m_sqMobileBlackOfficer, Sq("g7"));
    }
}

TEST(OfficerMobility, SafeMovesAndChecks)
{
    {
        // White in check from the rook; Kxa2 takes the very man asked about.
        TSearchRoot position("7k/8/8/2Q5/8/8/r7/K7 w - - 0 1", 9);
        EXPECT_EQ(CountSafeMovesOfBlackPieceAfterWhite(position.Root(), Sq("a2")), 0);
    }
    {
        TSearchRoot position("7k/8/8/8/8/8/8/K5r1 b - - 0 1", 10);
        EXPECT_GT(Unchanged(position.Root(), [&] { return CountSafeMovesOfBlackPiece(position.Root(), Sq("g1")); }), 0);
        EXPECT_EQ(CountSafeMovesOfBlackPiece(position.Root(), Sq("d4")), 0);
    }
    {
        // Black in check cannot keep checking.
        TSearchRoot position("7k/8/8/8/8/8/8/K6R b - - 0 1", 10);
        EXPECT_FALSE(CanBlackKeepCheckingWhiteKing(position.Root()));
    }
}
