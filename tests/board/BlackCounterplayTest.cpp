// Black's counterplay tests of the move preselection on hand positions.

#include <gtest/gtest.h>

#include "board/RootPosition.h"
#include "board/predicates/figures/BlackCounterplay.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(BlackCounterplay, SafePawnMove)
{
    struct TCase {
        const char* fen;
        bool safe;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 b", false},          // no black pawns
        {"2n1k3/3p4/8/1B6/8/8/8/6K1 b", false},    // pinned on a diagonal: no push
        {"3nk3/4p3/8/8/8/8/8/4R1K1 b", true},      // pinned along its file: the defended push
        {"4k3/p7/8/2N5/8/8/8/4K3 b", false},       // the push square is covered
        {"r3k3/p7/8/2N5/8/8/8/4K3 b", true},       // ... and defended through the lifted pawn
        {"4k3/p7/1P6/2N5/8/8/8/4K3 b", true},      // a capture
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(Unchanged(b, [&] { return HasBlackSafePawnMove(b); }), c.safe);
    }
}

TEST(BlackCounterplay, ContestSquare)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool contested;
    } cases[] = {
        // A square a black rook attacks stays attacked after a king move.
        {"r3k3/8/8/8/8/8/8/4K3 b", "a4", true},
        // The knight's steps reach no square White contests or Black holds.
        {"7k/8/8/8/8/8/8/n3K3 b", "a1", false},
        // It steps to b3, attacked by the rook on b1 and defended from b8.
        {"1r5k/8/8/8/8/8/8/nR2K3 b", "a1", true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        TChessboard& node = root.Root();
        EXPECT_EQ(Unchanged(node, [&] { return CanBlackContestSquare(node, SquareOf(c.square)); }), c.contested);
    }
}
