// Pins that Black's reply puts on a white man, and the defence of a square
// by White's men other than the king.

#include <gtest/gtest.h>

#include "search/heuristics/replyordering/PinGrading.h"
#include "search/heuristics/replyordering/ReplyScoring.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using namespace pin_grading;

TEST(PinGrading, GradesTheReplyThatPins)
{
    struct TCase {
        const char* what;
        const char* fen;
        TMove reply;
        int grade;
        int gradeA;
    };
    const TCase cases[] = {
        {"bishop pinned three squares from its king, not held", "1k6/8/7r/8/4B3/8/8/4K3 b - - 0 1", PackMove(47, 44), 2, 2},
        {"a rook between moves along the line", "1k6/8/7r/8/4R3/8/8/4K3 b - - 0 1", PackMove(47, 44), 0, 0},
        {"nothing between", "k7/8/8/8/8/8/7r/4K3 b - - 0 1", PackMove(15, 12), 0, 0},
        {"held by a knight", "1k6/8/7r/8/4B3/8/3N4/4K3 b - - 0 1", PackMove(47, 44), 1, 1},
        {"held by a rook that can move to cover it", "1k6/8/7r/8/4B3/8/8/R3K3 b - - 0 1", PackMove(47, 44), 1, 1},
        {"the rook's way to cover it shut", "1k6/8/7r/8/4B3/8/P7/R3K3 b - - 0 1", PackMove(47, 44), 2, 2},
        // A pawn pinned on the diagonal with the square below it empty.
        {"pawn pinned on the diagonal", "k6b/8/8/8/8/2P5/8/K7 b - - 0 1", PackMove(63, 36), -1, 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 6);
        TChessboard& child = CopyToChildSlot(position.Root());
        TMove reply = c.reply;
        ASSERT_EQ(child.MakeBlackMove(reply, false), 1);
        if (c.grade < 0)
            EXPECT_NE(GradeReplyPin(child), 0);
        else
            EXPECT_EQ(GradeReplyPin(child), c.grade);
        EXPECT_EQ(GradeReplyPinA(child), c.gradeA);
    }
}

TEST(PinGrading, DefenceByWhiteMen)
{
    // The queen does not defend her own square; she defends the squares she sees.
    TSearchRoot queen("k7/8/8/8/3Q4/8/8/K7 w - - 0 1", 5);
    EXPECT_FALSE(IsSquareDefendedByWhitePiece(queen.Root(), 27));
    EXPECT_TRUE(IsSquareDefendedByWhitePiece(queen.Root(), 63));
    EXPECT_FALSE(IsSquareDefendedByWhitePiece(queen.Root(), 46));
    // The king's own cover does not count; a pawn's and a knight's do.
    TSearchRoot men("k7/8/8/8/8/8/1P6/K1N5 w - - 0 1", 5);
    EXPECT_FALSE(IsSquareDefendedByWhitePiece(men.Root(), 1));
    EXPECT_TRUE(IsSquareDefendedByWhitePiece(men.Root(), 16));
    EXPECT_TRUE(IsSquareDefendedByWhitePiece(men.Root(), 19));
    // The same answers when the tracked squares are not trusted.
    queen.Root().m_bWhitePieceSquaresValid = 0;
    EXPECT_FALSE(IsSquareDefendedByWhitePiece(queen.Root(), 27));
    EXPECT_TRUE(IsSquareDefendedByWhitePiece(queen.Root(), 63));
}

// The reply's pin term: a white pawn between the pinner and White's king
// counts only when it would otherwise have promoted safely.
TEST(PinGrading, APinnedPawnCountsWhenItCouldHavePromoted)
{
    struct TCase {
        const char* what;
        const char* fen;
        TMove reply;
        bool counts; // -2 or -1 by the grade, else 0
    };
    const TCase cases[] = {
        {"pawn on the seventh with its queening square free", "8/K2P4/8/8/8/7r/8/7k b - - 0 1", PackMove(23, 55), true},
        {"a black knight covers the queening square", "8/K2P4/4n3/8/8/7r/8/7k b - - 0 1", PackMove(23, 55), false},
        {"White takes the pinner for nothing", "8/K2P4/5N2/8/8/7r/8/7k b - - 0 1", PackMove(23, 55), false},
        {"a pawn far from promotion", "8/8/8/8/K2P4/8/7r/7k b - - 0 1", PackMove(15, 31), false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 6);
        TChessboard& node = position.Root();
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = c.reply;
        ASSERT_EQ(child.MakeBlackMove(reply, false), 1);
        const int grade = GradeReplyPin(child);
        ASSERT_NE(grade, 0);
        EXPECT_EQ(reply_ordering::PinGradeTerm(node, child, reply.m_to, grade), c.counts ? (grade >= 2 ? -2 : -1) : 0);
    }
}

// The same term on other men between: a pawn the black king stops, a pawn
// that runs through, and a pinned bishop.
TEST(PinGrading, TheTermByTheManBetween)
{
    struct TCase {
        const char* what;
        const char* fen;
        const char* reply;
        int term;
    };
    const TCase cases[] = {
        {"c6 runs to c8", "7k/8/2P5/8/8/8/q7/7K b - - 0 1", "a2a8", -2},
        {"the black king holds c7", "3k4/8/2P5/8/8/8/q7/7K b - - 0 1", "a2a8", 0},
        {"a bishop pinned", "1k6/8/7r/8/4B3/8/8/4K3 b - - 0 1", "h6e6", -5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.what);
        TSearchRoot position(c.fen, 6);
        TChessboard& node = position.Root();
        TChessboard& child = CopyToChildSlot(node);
        TMove reply = test_support::MoveOf(c.reply);
        ASSERT_EQ(child.MakeBlackMove(reply, false), 1);
        EXPECT_EQ(reply_ordering::PinGradeTerm(node, child, reply.m_to, GradeReplyPin(child)), c.term);
    }
}
