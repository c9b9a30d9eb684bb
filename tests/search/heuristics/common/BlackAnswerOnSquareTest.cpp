// Whether Black can bring a man onto a square without being mated in one,
// with Black to move, after a White pass, and with White in check.

#include <gtest/gtest.h>

#include "search/heuristics/common/BlackAnswerOnSquare.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(BlackAnswerOnSquare, BlackAnswersOnASquare)
{
    struct TCase {
        const char* fen;
        int plies;
        const char* square;
        bool answers;
    } cases[] = {
        // ...Ra8 is met by Rxa8 mate; ...Re2 leaves Ra8+ answered by Re8.
        {"6k1/5ppp/8/8/8/8/r7/R5K1 b - - 0 1", 8, "a8", false},
        {"6k1/5ppp/8/8/8/8/r7/R5K1 b - - 0 1", 8, "e2", true},
        // White to move: the same after a White pass.
        {"6k1/5ppp/8/8/8/8/r7/R5K1 w - - 0 1", 7, "a8", false},
        {"6k1/5ppp/8/8/8/8/r7/R5K1 w - - 0 1", 7, "e2", true},
        // One ply: after the pass Black's move is the last, so no mate can
        // follow it; a square no black man reaches is still not answered.
        {"6k1/5ppp/8/8/8/8/r7/R5K1 w - - 0 1", 1, "a8", true},
        {"6k1/5ppp/8/8/8/8/r7/R5K1 w - - 0 1", 1, "b8", false},
        // White in check: any black man that attacks the square will do.
        {"6k1/5ppp/8/8/8/8/r7/R5Kq w - - 0 1", 7, "a8", true},
        {"6k1/5ppp/8/8/8/8/r7/R5Kq w - - 0 1", 7, "b8", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.square);
        TSearchRoot root(c.fen, c.plies);
        const int s = SquareOf(c.square);
        EXPECT_EQ(Unchanged(root.Root(), [&] { return CanBlackAnswerOnSquare(root.Root(), s & 7, s >> 3); }), c.answers);
    }
}
