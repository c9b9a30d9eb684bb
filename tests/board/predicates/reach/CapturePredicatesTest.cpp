#include <gtest/gtest.h>

#include "board/node/LineFromRoot.h"
#include "board/texts/RootPosition.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "board/predicates/reach/CapturePredicates.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(CapturePredicates, PawnCapturesWithPinsChecksAndEnPassant)
{
    TRootPosition p("7k/8/8/3p4/4P3/8/8/K7 w - - 0 1");
    EXPECT_TRUE(CanWhitePawnCaptureOnSquareExt(p.Root(), Sq("d5")));
    EXPECT_TRUE(CanWhitePawnCaptureOnSquareExt(p.Root(), Sq("f5"))); // the square need not be taken
    EXPECT_FALSE(CanWhitePawnCaptureOnSquareExt(p.Root(), Sq("e5")));
    EXPECT_FALSE(CanWhitePawnCaptureOnSquareExt(p.Root(), Sq("d2")));

    // Pinned along the diagonal it captures on: allowed; along a file: not.
    TRootPosition diagonal("7k/8/8/3b4/4P3/5K2/8/8 w - - 0 1");
    EXPECT_TRUE(CanWhitePawnCaptureOnSquareExt(diagonal.Root(), Sq("d5")));
    TRootPosition file("4r2k/8/8/3p4/4P3/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(CanWhitePawnCaptureOnSquareExt(file.Root(), Sq("d5")));

    // En passant only right after the double step.
    TRootPosition ep("7k/8/8/3Pp3/8/8/8/K7 w - e6 0 1");
    EXPECT_TRUE(CanWhitePawnCaptureOnSquareExt(ep.Root(), Sq("e5")));
    TRootPosition late("7k/8/8/3Pp3/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(CanWhitePawnCaptureOnSquareExt(late.Root(), Sq("e5")));
}

TEST(CapturePredicates, ProtectedBlackSquares)
{
    // e5 protected by the f6 pawn, no white man takes it: safe.
    TRootPosition p("7k/8/5p2/4n3/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(IsBlackProtectedSquareSafeFromCapture(p.Root(), 4, 4));
    // A queen behind it does not protect.
    TRootPosition queen("7k/8/5q2/4n3/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(IsBlackProtectedSquareSafeFromCapture(queen.Root(), 4, 4));
    // A bishop below protects even while pinned; a white knight that takes spoils it.
    TRootPosition bishop("8/8/8/4n3/3b4/2k5/8/K5B1 w - - 0 1");
    EXPECT_TRUE(IsBlackProtectedSquareSafeFromCapture(bishop.Root(), 4, 4));
    TRootPosition knight("7k/8/5p2/4n3/8/3N4/8/K7 w - - 0 1");
    EXPECT_FALSE(IsBlackProtectedSquareSafeFromCapture(knight.Root(), 4, 4));
}

TEST(CapturePredicates, WhitePawnRectangle)
{
    TRootPosition one("7k/8/8/8/8/8/P7/K7 w - - 0 1");
    EXPECT_FALSE(HasWhitePawnInRect(one.Root(), 2, 0, 7, 7));
    EXPECT_TRUE(HasWhitePawnInRect(one.Root(), 0, 1, 0, 1));
    TRootPosition two("7k/8/8/8/8/8/P6P/K7 w - - 0 1");
    EXPECT_TRUE(HasWhitePawnInRect(two.Root(), 2, 0, 7, 7));
    TRootPosition none("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(HasWhitePawnInRect(none.Root(), 0, 0, 7, 7));
}

TEST(CapturePredicates, SmallLookUps)
{
    TRootPosition p("7k/8/8/3q4/2b5/8/P7/K7 w - - 0 1");
    TChessboard& b = p.Root();
    EXPECT_TRUE(HasBlackBishopDiagonallyAdjacent(b, 1, 2));  // b3: the c4 bishop
    EXPECT_FALSE(HasBlackBishopDiagonallyAdjacent(b, 4, 5)); // e6: only the queen
    EXPECT_TRUE(IsWhitePawnBelowInert(b.m_squares, 0, 2));   // a2 under a3
    EXPECT_FALSE(IsWhitePawnBelowInert(b.m_squares, 1, 2));
    EXPECT_FALSE(HasBlackPawnInFileRange(b.m_squares, 0, 1, 7));
    EXPECT_EQ(&FindRootNode(b), &b);
    // Two black queens: never the single queen.
    TRootPosition two("7k/8/8/3q4/3q4/8/8/K7 w - - 0 1");
    EXPECT_FALSE(IsSingleBlackQueenOnLastMoveDiagonal(two.Root()));
}

TEST(CapturePredicates, WhitePiecesAttackedFromASquare)
{
    // The black rook on e5 sees the white knight on b5 and the white rook on e2.
    TRootPosition p("7k/8/8/1N2r3/8/8/4R3/K7 w - - 0 1");
    uint8_t out[8];
    ASSERT_EQ(ListWhitePiecesAttackedFromSquare(p.Root(), Sq("e5"), out), 2);
    EXPECT_EQ(out[0], Sq("b5")); // left before down
    EXPECT_EQ(out[1], Sq("e2"));
    // A white rook pinned on the e-file protects along it only: off-line
    // targets carry the mark 64.
    TRootPosition pinned("4r2k/8/8/8/1N2R3/8/8/4K3 w - - 0 1");
    ASSERT_EQ(ListWhitePiecesAttackedFromSquare(pinned.Root(), Sq("e4"), out), 2);
    EXPECT_EQ(out[0], Sq("b4") + 64);
    EXPECT_EQ(out[1], Sq("e1"));
}
