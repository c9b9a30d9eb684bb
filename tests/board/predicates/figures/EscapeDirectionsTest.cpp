// The escape counts of a black rook and queen next to their square, on
// small fixtures.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/figures/EscapeDirections.h"

namespace {

constexpr uint16_t kBackDown = 0xFF00; // file step 0, rank step -1

int Sq(const char* name)
{
    return (name[0] - 'a') + 8 * (name[1] - '1');
}

} // namespace

TEST(EscapeDirections, RookAndQueenCounts)
{
    const struct {
        const char* fen;
        const char* square;
        int rook, queen;
    } cases[] = {
        // Open lines left and right; the black pawn on d6 closes the file.
        // The queen also has the four diagonals, never the file back.
        {"7k/8/3p4/8/3r4/8/8/K7 b - - 0 1", "d5", 2, 6},
        // On the rim: nothing off the board; the queen has two diagonals.
        {"7k/8/8/8/7r/8/8/K7 b - - 0 1", "h5", 2, 3},
        // A white knight beside the square, protected by a pawn: the rook
        // counts it at once, the queen not (the pawn takes there); covered
        // squares along a ray are passed until an uncovered one.
        {"7k/8/8/2N5/1P1r4/8/8/K7 b - - 0 1", "d5", 3, 4},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 2);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_EQ(CountBlackRookEscapeDirections(b, Sq(c.square), kBackDown), c.rook) << c.fen;
        EXPECT_EQ(CountBlackQueenEscapeDirections(b, Sq(c.square), kBackDown), c.queen) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
    // The man on the square is the one Black takes there: once the queen has
    // taken the bishop on d4 and gone on to f6, the bishop no longer guards
    // f6, and White's cheapest taker there is the queen, so the way counts.
    TRootPosition taken("k7/6p1/8/8/2qB4/8/8/K3RQ2 b - - 0 1", 2);
    EXPECT_EQ(CountBlackQueenEscapeDirections(taken.Root(), Sq("d4"), uint16_t{0x00FF}), 4); // back: file step -1
    TRootPosition p("7k/8/8/2N5/1P1r4/8/8/K7 b - - 0 1", 2);
    EXPECT_EQ(GetCheapestWhiteAttackerOfSquare(p.Root(), 2, 4), WHITE_PAWN);
    EXPECT_EQ(GetCheapestWhiteAttackerOfSquare(p.Root(), 4, 3), WHITE_KNIGHT);
    EXPECT_EQ(GetCheapestWhiteAttackerOfSquare(p.Root(), 7, 4), 0);
}

// The safe-move counts of a black rook and queen on their own square: a
// safe first square counts when the man can go on from there, a white man
// worth taking counts at once, otherwise the way beyond decides.
TEST(EscapeDirections, RookAndQueenSafeMoves)
{
    const struct {
        const char* fen;
        const char* square;
        int count;
    } cases[] = {
        // Every orthogonal neighbour holds a black man.
        {"7k/8/8/3p4/2prp3/3p4/8/K7 b - - 0 1", "d4", 0},
        // A loose white queen beside the rook; the a-file is covered by her
        // up to a2, and a3 beyond is free.
        {"7k/8/8/8/8/8/8/rQ5K b - - 0 1", "a1", 2},
        // A protected queen is still worth the rook.
        {"rk6/Q7/1P6/8/8/8/8/7K b - - 0 1", "a8", 1},
        // The queen takes hers, and on the diagonal passes the covered b7
        // to the free c6.
        {"qk6/Q7/1P6/8/8/8/8/6K1 b - - 0 1", "a8", 2},
        // b1 is covered by the knight; the loose bishop beyond stands on a
        // safe square, so the queen may take it (the escape count would stop
        // there).
        {"7k/8/8/8/8/8/1p1N4/q1B4K b - - 0 1", "a1", 2},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 2);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        const int s = Sq(c.square);
        const int count = b.m_squares[s] == BLACK_QUEEN ? CountBlackQueenSafeMoves(b, s) : CountBlackRookSafeMoves(b, s);
        EXPECT_EQ(count, c.count) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
}
