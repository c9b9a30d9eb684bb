// The reply ordering's capture and fork tests on hand positions.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/figures/ReplyCaptureTests.h"
#include "board/predicates/figures/ReplyOrderingTests.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(ReplyCaptureTests, TheLastMovedManCanBeWon)
{
    struct TCase {
        const char* fen;
        const char* move;
        bool bWon;
    } cases[] = {
        // Black's knight took a bishop of its own worth: not reported,
        // though the pawn takes back.
        {"4k3/8/8/3n4/8/4B3/3P4/4K3 b - - 0 1", "d5e3", false},
        // White's knight took a bishop of its own worth, and a pawn takes
        // back: the colour rule is strict on this side only.
        {"4k3/8/5p2/4b3/8/3N4/8/4K3 w - - 0 1", "d3e5", true},
        {"4k3/8/8/8/2n5/8/3P4/4K3 b - - 0 1", "c4e3", true},  // a pawn takes the knight
        {"4k3/8/8/8/2n5/8/8/4K3 b - - 0 1", "c4b2", false},   // nothing takes it
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", "e8d7", false},    // a king cannot be won
        // White's rook beside the black king, defended by nothing: won.
        {"4k3/8/8/8/8/8/8/3RK3 w - - 0 1", "d1d7", true},
        // The same beside its own king: the black king cannot take.
        {"8/8/8/8/8/4k3/8/3RK3 w - - 0 1", "d1d2", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        TRootPosition root(c.fen);
        TChessboard* child = PlayMove(root.Root(), c.move);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Unchanged(*child, [&] { return CanLastMovedPieceBeWon(*child); }), c.bWon);
    }
}

TEST(ReplyCaptureTests, WhitesBestCaptureInAList)
{
    struct TCase {
        const char* fen;
        std::vector<const char*> moves;
        bool bKeepMinorClass;
        int rating;
    } cases[] = {
        {"4k3/8/8/3b4/8/8/8/R3K2Q w - - 0 1", {"h1d5", "a1a8"}, false, 2},  // heavy men about: a bishop is 2
        {"4k3/8/8/3b4/8/8/8/4K2B w - - 0 1", {"h1d5"}, false, 3},           // none: 3
        {"4k3/8/8/3b4/8/8/8/4K2B w - - 0 1", {"h1d5"}, true, 2},            // unless told to keep 2
        {"4k3/8/8/8/8/2p5/3b4/4K3 w - - 0 1", {"e1d2"}, false, 0},          // the pawn covers d2
        {"4k3/8/8/8/8/8/3b4/4K3 w - - 0 1", {"e1d2"}, false, 3},
        {"4k3/4r3/8/8/3b4/8/4N3/4K3 w - - 0 1", {"e2d4"}, false, 0},        // the knight is pinned
        {"4k3/4r3/8/8/3b4/8/4R3/4K3 w - - 0 1", {"e2e7", "e2e4"}, false, 3}, // along the pin: the rook
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", {"a1a8"}, false, 0},             // no capture at all
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        std::vector<TMove> moves;
        for (const char* m : c.moves)
            moves.push_back(MoveOf(m));
        EXPECT_EQ(RateWhiteCapturesInList(b, moves.data(), static_cast<int>(moves.size()), c.bKeepMinorClass), c.rating);
    }
}

TEST(ReplyCaptureTests, ForksAroundASquare)
{
    struct TCase {
        const char* fen;
        const char* square;
        int result;
    } cases[] = {
        {"k7/8/8/8/8/2r5/8/1N2K3 w - - 0 1", "d1", 3},   // the knight takes Black's only officer
        {"k7/r7/8/8/8/2r5/8/1N2K3 w - - 0 1", "d1", 2},  // one rook of two
        {"k7/r7/8/8/1p6/2r5/8/1N2K3 w - - 0 1", "d1", 0}, // the pawn takes back on c3
        {"4k3/R2r4/8/1B6/8/8/8/K7 w - - 0 1", "d4", 3},  // the rook takes d7; the king cannot take back
        {"4k3/R2r4/8/8/8/8/8/K7 w - - 0 1", "d4", 0},    // the king takes the rook back on d7
        {"4k3/3r4/8/8/8/8/8/K7 w - - 0 1", "d4", 0},     // no white man to take it
        {"4k3/8/8/8/8/8/R2p4/7K w - - 0 1", "d4", 1},   // a pawn only
        {"4k3/r2r4/8/8/8/8/R7/K7 w - - 0 1", "d4", 0},   // only Black's own rook looks at d7
        {"7k/8/8/4r3/8/7K/1B6/q7 w - - 0 1", "d4", 0},   // the queen behind the bishop takes back on e5
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        TRootPosition root(c.fen);
        TChessboard& b = root.Root();
        EXPECT_EQ(Unchanged(b, [&] { return TestKnightForkSquares(b, SquareOf(c.square)); }), c.result);
    }
}

TEST(ReplyCaptureTests, WhitesSingleStrongestMan)
{
    struct TCase {
        const char* fen;
        const char* square; // nullptr: none
    } cases[] = {
        {"4k3/8/8/8/8/8/R7/2Q1K3 w - - 0 1", "c1"}, {"4k3/8/8/8/8/8/Q7/2Q1K3 w - - 0 1", nullptr},
        {"4k3/8/8/8/8/8/B7/2R1K3 w - - 0 1", "c1"}, {"4k3/8/8/8/8/8/R7/2R1K3 w - - 0 1", nullptr},
        {"4k3/8/8/8/8/8/8/2N1K3 w - - 0 1", "c1"},  {"4k3/8/8/8/8/8/B7/2N1K3 w - - 0 1", nullptr},
        {"4k3/8/8/8/8/8/P7/4K3 w - - 0 1", nullptr},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        EXPECT_EQ(FindSinglePieceSquare(root.Root()), c.square ? SquareOf(c.square) : 255);
        EXPECT_EQ(FindSinglePieceSquare(BoardFromFen(c.fen)), c.square ? SquareOf(c.square) : 255);
    }
}

// A white man pinned beside White's king that Black's last mover attacks a
// second time, with nothing to hold it: its value, and in the B form only
// with a black queen among the attackers, or a bishop for a man an odd
// number of squares from the king, a rook for an even number.
TEST(ReplyCaptureTests, PinnedManBesideTheWhiteKing)
{
    struct TCase {
        const char* what;
        const char* fen;
        const char* reply;
        int rate, rateB;
    } const cases[] = {
        {"knight on f2 pinned by the d4 bishop, the rook comes to f8", "k3r3/8/8/8/3b4/8/5N2/6K1 b - - 0 1", "e8f8", 3, 3},
        {"attacked once only", "k3r3/8/8/8/8/8/5N2/6K1 b - - 0 1", "e8f8", 0, 0},
        {"a white rook defends it", "k3r3/8/8/8/3b4/8/5N2/5RK1 b - - 0 1", "e8f8", 0, 0},
        {"not pinned", "k3r3/8/8/8/8/8/5N2/6K1 b - - 0 1", "e8e2", 0, 0},
        {"the rook beside the king pinned by a queen, a bishop attacks",
         "k7/8/8/8/8/3b4/8/q4RK1 b - - 0 1", "d3e2", 0, 0},
        {"pinned on the rank by the queen, the rook comes to f8", "k3r3/8/8/8/8/8/8/q4NK1 b - - 0 1", "e8f8", 3, 3},
        {"beside the king on its rank (odd), only rooks attack", "k3r3/8/8/8/8/8/8/r4NK1 b - - 0 1", "e8f8", 3, 0},
        {"the same with a bishop among the attackers", "k3r3/8/8/8/8/8/6b1/r4NK1 b - - 0 1", "e8f8", 3, 3},
        {"above the king (even), pinned by a rook", "k7/8/8/8/8/6r1/6N1/2r3K1 b - - 0 1", "c1c2", 3, 3},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TRootPosition root(c.fen);
        TChessboard* child = PlayMove(root.Root(), c.reply);
        ASSERT_TRUE(child);
        EXPECT_EQ(RateWhiteKingNeighbours(*child), c.rate);
        EXPECT_EQ(RateWhiteKingNeighboursB(*child), c.rateB);
    }
}

TEST(ReplyCaptureTests, LastMoveTookWhatWhiteCouldLeastSpare)
{
    struct TCase {
        const char* what;
        const char* fen;
        const char* reply;
        bool expected;
    } const cases[] = {
        {"the last rook, a knight left", "k7/8/8/8/7K/1N6/8/R3r3 b - - 0 1", "e1a1", true},
        {"the last knight, a pawn left", "k7/8/8/8/7K/8/7P/N3r3 b - - 0 1", "e1a1", true},
        {"a knight while a bishop remains", "k7/8/8/8/7K/1B6/7P/N3r3 b - - 0 1", "e1a1", false},
        {"a pawn, nothing left", "k7/8/8/8/7K/8/4P2P/4r3 b - - 0 1", "e1e2", false},
        {"White keeps a rook", "k7/8/8/8/7K/1R6/8/R3r3 b - - 0 1", "e1a1", false},
        {"no capture", "k7/8/8/8/7K/8/8/4r3 b - - 0 1", "e1e2", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TRootPosition root(c.fen);
        TChessboard* child = PlayMove(root.Root(), c.reply);
        ASSERT_TRUE(child);
        EXPECT_EQ(DidLastMoveCapturePiece(*child), c.expected);
    }
}
