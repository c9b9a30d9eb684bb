// Small read-only questions of the move preselection on hand positions.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/scans/PreselectionPredicates.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(PreselectionPredicates, WhiteOfficerAttackingSquare)
{
    struct TCase {
        const char* fen;
        const char* target;
        const char* attacker; // "" for none
    } cases[] = {
        {"4r2k/8/8/8/8/8/4N3/4K3 w", "d4", "e2"}, // a pinned knight still counts
        {"7k/8/8/8/8/2PK4/8/8 w", "d4", ""},      // never the king or a pawn
        {"7k/8/8/8/8/8/8/3R2K1 w", "d4", "d1"},
        {"7k/8/8/8/8/3P4/8/3R2K1 w", "d4", ""},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.target);
        TChessboard b = BoardFromFen(c.fen);
        const int t = SquareOf(c.target);
        uint8_t out[2] = {255, 255};
        const bool found = Unchanged(b, [&] { return FindWhiteOfficerAttackingSquare(b, t & 7, t >> 3, out); });
        ASSERT_EQ(found, *c.attacker != 0);
        if (found) {
            EXPECT_EQ(out[0] + 8 * out[1], SquareOf(c.attacker));
        }
    }
}

TEST(PreselectionPredicates, SmallCounts)
{
    // A rook on the king's rank looks through White's tracked minor piece,
    // not through a second one.
    EXPECT_EQ(CountWhiteRooksCuttingOffBlackKing(BoardFromFen("8/8/8/R2B3k/8/8/8/K7 w")), 1);
    EXPECT_EQ(CountWhiteRooksCuttingOffBlackKing(BoardFromFen("8/8/8/R2N3k/8/8/B7/K7 w")), 0);
    // Beside the king a rook counts only when defended.
    EXPECT_EQ(CountWhiteRooksCuttingOffBlackKing(BoardFromFen("8/8/8/6Rk/8/8/8/K7 w")), 0);
    EXPECT_EQ(CountWhiteRooksCuttingOffBlackKing(BoardFromFen("8/8/8/6Rk/8/8/8/K5R1 w")), 2);

    // With the king on the a-file only the a- and b-files are looked at.
    EXPECT_FALSE(HasWhitePawnReadyToPromoteNearBlackKing(BoardFromFen("8/2P5/k7/8/8/8/8/K7 w")));
    EXPECT_TRUE(HasWhitePawnReadyToPromoteNearBlackKing(BoardFromFen("8/1P6/k7/8/8/8/8/K7 w")));
    EXPECT_FALSE(HasWhitePawnReadyToPromoteNearBlackKing(BoardFromFen("1n6/1P6/k7/8/8/8/8/K7 w")));

    // A man that moves along the pin line, or a pawn, is not pinned for it.
    EXPECT_EQ(FindBlackPiecePinnedByWhitePiece(BoardFromFen("4k3/4r3/8/8/8/8/8/4R1K1 w"), SquareOf("e1")), 0);
    EXPECT_EQ(FindBlackPiecePinnedByWhitePiece(BoardFromFen("4k3/4p3/8/8/8/8/8/4R1K1 w"), SquareOf("e1")), 0);
    EXPECT_EQ(FindBlackPiecePinnedByWhitePiece(BoardFromFen("4k3/4n3/8/8/8/8/8/4R1K1 w"), SquareOf("e1")), SquareOf("e7"));
    EXPECT_EQ(FindBlackPiecePinnedByWhitePiece(BoardFromFen("4k3/4n3/8/8/8/8/8/4B1K1 w"), SquareOf("e1")), 0);
    EXPECT_EQ(FindBlackPiecePinnedByWhitePiece(BoardFromFen("4k3/4n3/8/8/8/8/8/4R1K1 w"), 255), 0);
}

TEST(PreselectionPredicates, LastMoveExposedToBlackQueen)
{
    struct TCase {
        const char* fen;
        const char* move;
        bool exposed;
    } cases[] = {
        {"k6q/6N1/8/8/8/8/8/B3K3 w", "g7e6", true},  // opens the queen's diagonal onto a1
        {"k6q/6N1/8/8/8/8/8/4K3 w", "g7e6", false},  // nothing behind
        {"k6q/6N1/8/8/8/8/8/4K3 w", "g7e8", true},   // the queen reaches the target
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        TChessboard* node = PlayMove(root.Root(), c.move);
        ASSERT_NE(node, nullptr);
        EXPECT_EQ(Unchanged(*node, [&] { return IsLastMoveExposedToBlackQueen(*node); }), c.exposed);
    }
}
