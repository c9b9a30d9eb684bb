#include <gtest/gtest.h>

#include "search/heuristics/preselection/FirstPassReach.h"
#include "search/runtime/SearchRoot.h"
#include "support/BoardFixtures.h"
#include "support/TestMoves.h"

namespace {

uint8_t Sq(const char* name) { return static_cast<uint8_t>(name[0] - 'a' + 8 * (name[1] - '1')); }

} // namespace

TEST(FirstPassReach, BlackMenThatCanGuardTheirKing)
{
    const struct {
        const char* fen;
        const char* square;
        bool bGuards;
    } cases[] = {
        // A knight four lines away each way: no.
        {"7k/8/8/8/3n4/8/8/K7 w - - 0 1", "d4", false},
        {"7k/8/5n2/8/8/8/8/K7 w - - 0 1", "f6", true},
        // A rook on the king's file two squares away with the square between empty.
        {"7k/8/7r/8/8/8/8/K7 w - - 0 1", "h6", true},
        // A bishop whose diagonal towards the king is blocked at once.
        {"7k/8/5p2/4b3/8/8/8/K7 w - - 0 1", "e5", false},
        {"7k/8/8/4b3/8/8/8/K7 w - - 0 1", "e5", true},
        // Pawns and empty squares never guard.
        {"7k/6p1/8/8/8/8/8/K7 w - - 0 1", "g7", false},
    };
    for (const auto& c : cases) {
        const TChessboard board = test_support::BoardFromFen(c.fen, 15);
        EXPECT_EQ(CanBlackPieceGuardKing(board, Sq(c.square) & 7, Sq(c.square) >> 3), c.bGuards) << c.fen;
    }
}

TEST(FirstPassReach, DetoursAndEarlierMoves)
{
    const TChessboard board = test_support::BoardFromFen("4k3/8/8/8/8/8/8/K1Q5 w - - 0 1", 15);
    // e6 on the king's file: from a4 the way over c6 (a diagonal of the king
    // and of a4) and along the sixth rank is open; from c4 there is no such
    // square; d5 is on neither of the king's lines.
    EXPECT_TRUE(HasDiagonalDetourToSquare(board, Sq("e6"), Sq("a4")));
    EXPECT_FALSE(HasDiagonalDetourToSquare(board, Sq("e6"), Sq("c4")));
    EXPECT_FALSE(HasDiagonalDetourToSquare(board, Sq("d5"), Sq("c1")));

    // A knight's move: only its pin decides; a blocked rook move could not be made.
    const TChessboard earlier = test_support::BoardFromFen("4r2k/8/8/8/8/8/4N3/R3K3 w - - 0 1", 15);
    EXPECT_FALSE(WasMovePossibleTwoPliesAgo(earlier, TMove{Sq("e2"), Sq("c3"), 0, 0}));
    EXPECT_TRUE(WasMovePossibleTwoPliesAgo(earlier, TMove{Sq("a1"), Sq("a8"), 0, 0}));
    EXPECT_FALSE(WasMovePossibleTwoPliesAgo(earlier, TMove{Sq("a1"), Sq("f1"), 0, 0}));
    const TChessboard free = test_support::BoardFromFen("7k/8/8/8/8/8/4N3/R3K3 w - - 0 1", 15);
    EXPECT_TRUE(WasMovePossibleTwoPliesAgo(free, TMove{Sq("e2"), Sq("c3"), 0, 0}));
}

TEST(FirstPassReach, EveryBlackReplyLoses)
{
    const struct {
        const char* fen;
        bool bLose;
    } cases[] = {
        // The king's only step walks into a mate in two.
        {"k7/8/1K6/8/8/8/8/2Q5 b - - 0 1", true},
        // A rook check holds it off.
        {"k6r/8/1K6/8/8/8/8/2Q5 b - - 0 1", false},
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 10);
        EXPECT_EQ(DoAllBlackRepliesLose(position.Root()), c.bLose) << c.fen;
    }
}

TEST(FirstPassReach, PawnBesideTheKingAndMobileBlackPawns)
{
    // Kg7 beside the f7 pawn: f8 is attacked only by the black king, which
    // cannot go there.
    TSearchRoot beside("8/4kP2/6K1/8/8/8/8/8 w - - 0 1", 13);
    TChessboard* child = test_support::PlayMove(beside.Root(), "g6g7");
    ASSERT_NE(child, nullptr);
    EXPECT_TRUE(CanPawnBesideKingPromote(*child));
    // The king stood beside f8 already.
    TSearchRoot already("6K1/4kP2/8/8/8/8/8/8 w - - 0 1", 13);
    child = test_support::PlayMove(already.Root(), "g8g7");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(CanPawnBesideKingPromote(*child));

    TSearchRoot free("k7/1p6/8/8/8/8/8/K6R b - - 0 1", 12);
    EXPECT_TRUE(HasMobileBlackPawnNearKing(free.Root()));
    TSearchRoot blocked("k7/1p6/1P6/8/8/8/8/K6R b - - 0 1", 12);
    EXPECT_FALSE(HasMobileBlackPawnNearKing(blocked.Root()));
}
