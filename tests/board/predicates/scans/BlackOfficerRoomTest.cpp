// Room of a black officer: two open steps for a line piece, one free jump
// for a knight, pins against the black king respected.

#include <gtest/gtest.h>

#include "board/predicates/scans/BlackOfficerRoom.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(BlackOfficerRoom, Cases)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool room;
    } cases[] = {
        // A cornered rook: one open neighbour and the square beyond it.
        {"rn5k/8/8/8/8/8/8/K7 b", "a8", true},
        // ... beyond and beside the first step held by black men.
        {"rn5k/1p6/p7/8/8/8/8/K7 b", "a8", false},
        // A rook pinned on its file: only the file steps count (the pinner
        // taken, then a square behind it, which its own pawn holds).
        {"4k3/4r3/4R3/4p3/8/8/8/6K1 b", "e7", false},
        {"4k3/4r3/8/8/8/8/8/4R1K1 b", "e7", true},
        {"4k3/4r3/4B3/4p3/8/8/8/6K1 b", "e7", true},
        // A bishop boxed in by its own pawns.
        {"4k3/8/8/2p1p3/3b4/2p1p3/8/4K3 b", "d4", false},
        {"4k3/8/8/2p5/3b4/2p1p3/8/4K3 b", "d4", true},
        // Knights: every jump onto black men, or pinned.
        {"n3k3/2p5/1p6/8/8/8/8/4K3 b", "a8", false},
        {"n3k3/8/1p6/8/8/8/8/4K3 b", "a8", true},
        {"4k3/4n3/8/8/8/8/8/4R1K1 b", "e7", false},
        // A queen whose only open neighbour leads nowhere.
        {"qk6/1p6/pp6/8/8/8/8/4K3 b", "a8", false},
        {"qk6/1p6/p7/8/8/8/8/4K3 b", "a8", true},
        // Empty squares and white men.
        {"4k3/8/8/8/8/8/8/R3K3 b", "d4", false},
        {"4k3/8/8/8/8/8/8/R3K3 b", "a1", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        TChessboard b = BoardFromFen(c.fen);
        const int s = SquareOf(c.square);
        EXPECT_EQ(Unchanged(b, [&] { return HasBlackOfficerRoom(b, s & 7, s >> 3); }), c.room);
    }
}
