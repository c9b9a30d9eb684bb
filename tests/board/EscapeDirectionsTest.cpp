// The escape counts of a black rook and queen next to their square, on
// small fixtures.

#include <gtest/gtest.h>

#include <cstring>

#include "board/RootPosition.h"
#include "board/predicates/EscapeDirections.h"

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
    TRootPosition p("7k/8/8/2N5/1P1r4/8/8/K7 b - - 0 1", 2);
    EXPECT_EQ(GetCheapestWhiteAttackerOfSquare(p.Root(), 2, 4), WHITE_PAWN);
    EXPECT_EQ(GetCheapestWhiteAttackerOfSquare(p.Root(), 4, 3), WHITE_KNIGHT);
    EXPECT_EQ(GetCheapestWhiteAttackerOfSquare(p.Root(), 7, 4), 0);
}
