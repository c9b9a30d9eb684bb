// Scores of White's moves against the rook defence, and the capture balance
// of key squares, on hand positions.

#include <gtest/gtest.h>

#include "board/predicates/reach/MoveScoring.h"
#include "support/BoardFixtures.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(MoveScoring, AgainstTheRookDefence)
{
    // Qh6 mates; Qe5 checks from a square the rook takes (score kept); Qe4
    // is quiet (score kept); Kg8 is refused and sorts last.
    TRootPosition root("7k/5K2/8/1r6/8/4Q3/8/8 w - - 0 1");
    TMove moves[4] = {MoveOf("e3e4"), MoveOf("f7g8"), MoveOf("e3e5"), MoveOf("e3h6")};
    moves[0].m_score = 5;
    moves[2].m_score = 3;
    EXPECT_EQ(ScoreWhiteMovesAgainstRookDefence(root.Root(), moves, 4), 3);
    const TMove order[4] = {MoveOf("e3h6"), MoveOf("e3e5"), MoveOf("e3e4"), MoveOf("f7g8")};
    const int scores[4] = {-128, 3, 5, 127};
    for (int i = 0; i < 4; ++i) {
        EXPECT_EQ(moves[i], order[i]) << i;
        EXPECT_EQ(static_cast<int8_t>(moves[i].m_score), scores[i]) << i;
    }

    // Taking the rook with a queen that stays: -64; a check from a square
    // Black cannot reach: -32.
    TRootPosition capture("7k/5K2/1r6/8/8/4Q3/8/8 w - - 0 1");
    TMove two[2] = {MoveOf("e3e8"), MoveOf("e3b6")};
    EXPECT_EQ(ScoreWhiteMovesAgainstRookDefence(capture.Root(), two, 2), 2);
    EXPECT_EQ(two[0], MoveOf("e3b6"));
    EXPECT_EQ(static_cast<int8_t>(two[0].m_score), -64);
    EXPECT_EQ(static_cast<int8_t>(two[1].m_score), -32);
}

TEST(MoveScoring, CaptureBalanceOfKeySquares)
{
    struct TCase {
        const char* fen;
        std::vector<const char*> squares;
        int balance;
    } cases[] = {
        // White wins a knight (2), Black attacks the queen (4).
        {"3rk3/8/8/8/n2Q4/8/8/4K3 w", {"a4", "d4"}, -2},
        // Only Black attacks a rook.
        {"4k2r/8/8/8/7R/8/8/4K3 w", {"h4"}, -3},
        // White wins the queen (4), Black attacks a knight (2).
        {"4k3/8/8/q7/3p4/2N5/8/4K3 w", {"a5", "c3"}, 4},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        uint8_t squares[4], flags[4] = {};
        for (size_t i = 0; i < c.squares.size(); ++i)
            squares[i] = static_cast<uint8_t>(SquareOf(c.squares[i]));
        EXPECT_EQ(ScoreCapturesOfKeySquares(b, static_cast<uint8_t>(c.squares.size()), squares, flags, 0), c.balance);
    }
}
