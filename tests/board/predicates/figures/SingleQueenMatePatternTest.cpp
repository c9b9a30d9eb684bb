// The single-queen-mate pattern without the depth condition: a first rank of
// boxed-in black men with the white king locked under a guarded pawn, and a
// white queen on the board or one to come.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/figures/SingleQueenMatePattern.h"

TEST(SingleQueenMatePattern, QueenPawnPromotionAndKingWithOnePawn)
{
    struct TCase {
        const char* fen;
        int plies;
        bool bPattern;
        const char* why;
    };
    // Ka1 under the a2 pawn that the b1 bishop guards; b1-h1 bishops and
    // rooks boxed in by each other and the pawns on a2, c2, e2 and g2.
    const TCase cases[] = {
        {"7k/8/8/3Q4/8/8/p1p1p1p1/Kbrbrbrb w - - 0 1", 1, true, "one queen, one ply left"},
        {"7k/8/8/3Q4/8/8/p1p1p1p1/Kbrbrbrb b - - 0 1", 4, true, "one queen, Black to move"},
        {"7k/8/8/3Q4/3Q4/8/p1p1p1p1/Kbrbrbrb w - - 0 1", 1, false, "two queens"},
        {"7k/8/8/3Q4/8/8/p1p3p1/Kbrbrbrb w - - 0 1", 1, false, "the e1 rook can move"},
        {"8/6P1/3k4/8/8/2P5/p1p1p1p1/Kbrbrbrb w - - 0 1", 5, true, "g7-g8 promotes safely"},
        {"8/6Pk/8/8/8/2P5/p1p1p1p1/Kbrbrbrb w - - 0 1", 5, false, "the black king guards g8, two pawns"},
        {"8/6Pk/8/8/8/8/p1p1p1p1/Kbrbrbrb w - - 0 1", 5, true, "king and one pawn"},
        {"8/6Pk/8/8/8/8/p1p1p1p1/Kbrbrbrb b - - 0 1", 4, true, "king and one pawn, Black to move"},
        {"8/6P1/3k4/8/8/2P5/p1p1p1p1/Kbrbrbrb b - - 0 1", 4, false, "Black to move, two pawns"},
        // The b2 pawn checks the locked king: with no promotion at hand the
        // king and one pawn still go to the final test.
        {"8/6Pk/8/8/8/8/ppp1p1p1/Kbrbrbrb w - - 0 1", 5, true, "king and one pawn, in check"},
    };
    for (const TCase& c : cases) {
        TRootPosition root(c.fen, c.plies);
        TChessboard& node = root.Root();
        const TChessboard before = node;
        EXPECT_EQ(IsSingleQueenMatePositionAtAnyDepth(node), c.bPattern) << c.why;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.why;
    }
}

// In check the seventh-rank pawn may take the checker only where the new
// queen is safe by itself: the partner pawn's retake counts out of check.
TEST(SingleQueenMatePattern, TakingTheCheckerNeedsASafeSquare)
{
    // Rf8 checks Kf1; the a8 rook guards f8, g7 (or e7) would take back.
    TRootPosition inCheck("r4r2/4P1P1/8/7k/8/8/8/5K2 w - - 0 1", 5);
    EXPECT_FALSE(HasWhitePromotionRun(inCheck.Root(), TKingBesidePawn::SettlesThePawn));
    // Out of check the capture of the same rook counts through the partner.
    TRootPosition free("r4r2/4P1P1/8/7k/8/8/8/6K1 w - - 0 1", 5);
    EXPECT_TRUE(HasWhitePromotionRun(free.Root(), TKingBesidePawn::SettlesThePawn));
}
