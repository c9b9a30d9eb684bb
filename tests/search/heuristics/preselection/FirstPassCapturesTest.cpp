#include <gtest/gtest.h>

#include "search/heuristics/preselection/FirstPassCaptures.h"
#include "search/runtime/SearchRoot.h"
#include "support/BoardFixtures.h"

namespace {

uint8_t Sq(const char* name) { return static_cast<uint8_t>(name[0] - 'a' + 8 * (name[1] - '1')); }

} // namespace

TEST(FirstPassCaptures, TrappedBlackMen)
{
    const struct {
        const char* fen;
        const char* square;
        int trapped;
    } cases[] = {
        // A bishop on the edge hemmed in by pawns, only while Black has a rook.
        {"r6k/6p1/7b/6P1/8/8/8/K7 w - - 0 1", "h6", 1},
        {"7k/6p1/7b/6P1/8/8/8/K7 w - - 0 1", "h6", 0},
        {"r6k/6p1/7b/8/8/8/8/K7 w - - 0 1", "h6", 0},
        // On the first rank beside the white king with a black pawn further along.
        {"r6k/8/8/8/8/8/2P1Pp2/K2b4 w - - 0 1", "d1", 2},
        // A rook walled in by an immobile pawn and a bishop among pawns, both
        // still defended without it; with the pawn free to move, not trapped.
        {"rbk5/p1p5/P7/8/8/8/8/K7 w - - 0 1", "a8", 1},
        {"rbk5/p1p5/8/8/8/8/8/K7 w - - 0 1", "a8", 0},
        // A rook with a knight beside it can get away.
        {"rnk5/p7/P7/8/8/8/8/K7 w - - 0 1", "a8", 0},
        // Other men are never trapped.
        {"qbk5/p1p5/P7/8/8/8/8/K7 w - - 0 1", "a8", 0},
    };
    for (const auto& c : cases) {
        const TChessboard board = test_support::BoardFromFen(c.fen, 15);
        EXPECT_EQ(IsBlackPieceTrapped(board, Sq(c.square)), c.trapped) << c.fen;
    }
}

TEST(FirstPassCaptures, PawnPathAndLinesBehindASquare)
{
    const TChessboard board = test_support::BoardFromFen("2r4k/8/8/8/8/1b6/8/K7 w - - 0 1", 15);
    EXPECT_TRUE(IsPawnPathAttackedByBlack(board, Sq("c5") & 7, Sq("c5") >> 3));
    EXPECT_FALSE(IsPawnPathAttackedByBlack(board, Sq("d5") & 7, Sq("d5") >> 3));
    // d5 lies on the bishop's diagonal through c4; the rook backs c-file squares.
    EXPECT_TRUE(IsLineThroughSquareBackedByBlack(board, TMove{Sq("a1"), Sq("e6"), 0, 0}, Sq("c4")));
    EXPECT_TRUE(IsLineThroughSquareBackedByBlack(board, TMove{Sq("a1"), Sq("c2"), 0, 0}, Sq("c6")));
    // The rook behind on a diagonal, the square itself, or an empty line to the edge: no.
    const TChessboard rook = test_support::BoardFromFen("7k/8/8/8/8/1r6/8/K7 w - - 0 1", 15);
    EXPECT_FALSE(IsLineThroughSquareBackedByBlack(rook, TMove{Sq("a1"), Sq("e6"), 0, 0}, Sq("c4")));
    EXPECT_FALSE(IsLineThroughSquareBackedByBlack(board, TMove{Sq("a1"), Sq("c4"), 0, 0}, Sq("c4")));
    EXPECT_FALSE(IsLineThroughSquareBackedByBlack(board, TMove{Sq("a1"), Sq("e2"), 0, 0}, Sq("c4")));
}

// An edge man that only knights can take (the king aside, and he only where
// White covers the square); off the edge the question is never asked.
TEST(FirstPassCaptures, EdgeSquareTakenOnlyByKnight)
{
    const struct {
        const char* fen;
        const char* square;
        bool expected;
    } cases[] = {
        {"7k/8/8/5n2/7B/8/8/K7 w - - 0 1", "h4", true},
        {"7k/8/8/4B3/8/3n4/8/K7 w - - 0 1", "e5", false},  // not on the edge
        {"7k/8/8/5n2/7B/8/8/K6r w - - 0 1", "h4", false},  // a rook takes too
        {"7k/8/8/8/7B/8/8/K7 w - - 0 1", "h4", false},     // nobody takes
        {"8/8/8/5nk1/7N/8/8/K6R w - - 0 1", "h4", true},   // beside the king, covered
        {"8/8/8/5nk1/7N/8/8/K7 w - - 0 1", "h4", false},   // beside the king, loose
    };
    for (const auto& c : cases) {
        const TChessboard board = test_support::BoardFromFen(c.fen, 15);
        EXPECT_EQ(IsEdgeSquareTakenOnlyByKnight(board, Sq(c.square)), c.expected) << c.fen;
    }
}

// Safe checking captures: taken back by a man other than the king, or beside
// the king with the capturer alone on the square, they do not count; with a
// target, only one on it or one that mates while still hitting it.
TEST(FirstPassCaptures, SafeCheckingCapture)
{
    const struct {
        const char* fen;
        const char* target;
        bool expected;
    } cases[] = {
        {"4k3/8/8/4r3/8/8/8/4R1K1 w - - 0 1", nullptr, true},
        {"4k3/8/8/4r3/8/8/8/4R1K1 w - - 0 1", "e5", true},
        {"4k3/8/8/4r3/8/8/8/4R1K1 w - - 0 1", "a3", false},   // no mate, lands elsewhere
        {"4k3/8/5p2/4r3/8/8/8/4R1K1 w - - 0 1", nullptr, false}, // f6 takes back
        {"8/8/4k3/4n3/8/8/8/4R1K1 w - - 0 1", nullptr, false},   // the king takes back
        {"8/8/4k3/4n3/3P4/8/8/4R1K1 w - - 0 1", nullptr, true},  // ... unless d4 covers e5
        {"r6k/6pp/8/8/8/8/8/R5K1 w - - 0 1", "b8", true},        // Rxa8 mates and hits b8
        {"r6k/6pp/8/8/8/8/8/R5K1 w - - 0 1", "c3", false},
        {"r6k/6p1/8/8/8/8/8/R5K1 w - - 0 1", "b8", false},       // Kh7: no mate
        {"4k3/8/8/4r3/8/8/8/R5K1 w - - 0 1", nullptr, false},    // Rxe5 would not check
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 15);
        const int target = c.target ? Sq(c.target) : -1;
        EXPECT_EQ(HasSafeCheckingCapture(position.Root(), target), c.expected) << c.fen << ' ' << (c.target ? c.target : "-");
    }
}
