// The lone-queen check that holds a square, on hand positions.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "search/heuristics/positiontest/LoneQueenChecks.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(LoneQueenChecks, TheQueenChecksOnOrTowardsTheSquare)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool bHolds;
    } cases[] = {
        {"5k2/8/8/8/8/8/6PP/4K2Q w - - 0 1", "f1", true},    // Qf1+, its only check
        {"5k2/8/8/8/8/4n3/6PP/4K2Q w - - 0 1", "f1", false}, // the knight takes there
        {"7k/8/8/8/8/8/8/QQ2K3 w - - 0 1", "b8", false},     // two queens
        {"7k/8/8/8/8/8/8/R3K3 w - - 0 1", "a8", false},      // no queen
        {"7k/8/8/8/8/8/8/4K1Q1 w - - 0 1", "g7", false},     // Qg7+ the king takes
        {"7k/8/4N3/8/8/8/8/4K1Q1 w - - 0 1", "g7", true},    // unless the knight covers g7
        {"7k/8/8/8/8/8/3Q4/4K3 w - - 0 1", "a1", true},      // Qd4+ on the diagonal to a1
        {"7k/8/8/8/8/8/3Q4/4K3 w - - 0 1", "f1", false},     // no check on a line to f1
        // Two king steps from the king: Qd8+ or Qh6+ leave g7 or g8 free ...
        {"7k/8/8/8/8/8/3Q4/4K3 w - - 0 1", "f8", false},
        // ... until the knight takes g8 and Qh6+ g7.
        {"7k/4N3/8/8/8/8/3Q4/4K3 w - - 0 1", "f8", true},
        // The lines are judged on the board before the check: Qd3+ reaches
        // d8 only through the queen's own square.
        {"8/4P2k/8/3Q4/8/8/8/K7 w - - 0 1", "d8", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        TRootPosition root(c.fen);
        const int s = SquareOf(c.square);
        EXPECT_EQ(TestLoneQueenMove(root.Root(), s & 7, s >> 3), c.bHolds);
    }
}
