#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>

#include "board/node/BoardGeometry.h"
#include "support/BoardFixtures.h"
#include "support/TestMoves.h"
#include "board/movegen/AttackTests.h"

using test_support::BoardFromFen;
using test_support::SquareOf;

namespace {

bool ByBlack(const TChessboard& b, const char* sq) { return IsSquareAttackedByBlack(b, SquareOf(sq) & 7, SquareOf(sq) >> 3); }
bool ByWhite(const TChessboard& b, const char* sq) { return IsSquareAttackedByWhite(b, SquareOf(sq) & 7, SquareOf(sq) >> 3); }

} // namespace

TEST(KnightJumps, PaddedRowsStayOnTheirSquares)
{
    for (int s = 0; s < 64; ++s) {
        const geometry::TKnightJumps& j = g_KnightJumps[s];
        std::set<int> valid;
        for (int i = 0; i < 8; ++i) {
            int t = s + j.m_offsets[i];
            ASSERT_TRUE(t >= 0 && t < 64 && geometry::IsKnightJump(s, t)) << s << " " << t;
            valid.insert(t);
        }
        EXPECT_EQ(static_cast<int>(valid.size()), j.m_nJumps);
        EXPECT_TRUE(std::is_sorted(j.m_offsets, j.m_offsets + j.m_nJumps));
    }
    EXPECT_EQ(g_KnightJumps[SquareOf("b1")].m_nJumps, 3);
    EXPECT_EQ(g_KnightJumps[SquareOf("a1")].m_nJumps, 2);
    EXPECT_EQ(g_KnightJumps[SquareOf("d4")].m_nJumps, 8);
}

TEST(AttackTests, PawnsAndKnights)
{
    TChessboard b = BoardFromFen("4k3/8/3p4/8/8/8/3P4/1n2K3 w");
    EXPECT_TRUE(ByBlack(b, "c5"));
    EXPECT_TRUE(ByBlack(b, "e5"));
    EXPECT_FALSE(ByBlack(b, "d5"));
    EXPECT_TRUE(ByWhite(b, "c3"));
    EXPECT_FALSE(ByWhite(b, "c1")); // a white pawn never attacks rank 1 or 2
    // The knight on b1 reaches a3, c3 and d2 only.
    std::set<int> attacked;
    for (int s = 0; s < 64; ++s)
        if (IsSquareAttackedByBlackExceptKing(b, s & 7, s >> 3) && s != SquareOf("c5") && s != SquareOf("e5"))
            attacked.insert(s);
    EXPECT_EQ(attacked, (std::set<int>{SquareOf("a3"), SquareOf("c3"), SquareOf("d2")}));
}

TEST(AttackTests, TrackedAndScannedSlidersAgree)
{
    TChessboard b = BoardFromFen("4k3/8/8/3Q4/8/1R4R1/8/4K3 w");
    ASSERT_TRUE(b.m_bWhitePieceSquaresValid);
    TChessboard scanned = b;
    scanned.m_bWhitePieceSquaresValid = 0;
    for (int s = 0; s < 64; ++s)
        EXPECT_EQ(IsSquareAttackedByWhite(b, s & 7, s >> 3), IsSquareAttackedByWhite(scanned, s & 7, s >> 3)) << s;
    TChessboard third = BoardFromFen("4k3/8/8/3Q4/8/1R4R1/7R/4K3 w");
    EXPECT_FALSE(third.m_bWhitePieceSquaresValid);
    EXPECT_TRUE(ByWhite(third, "h8"));
    EXPECT_FALSE(ByWhite(third, "a7"));
    EXPECT_TRUE(ByWhite(third, "a8"));
}

TEST(AttackTests, XRayThroughWhitePieces)
{
    TChessboard one = BoardFromFen("4k3/8/8/8/R1N4q/8/8/4K3 w");
    EXPECT_TRUE(IsSquareAttackedByWhiteXRay(one, SquareOf("d4") & 7, SquareOf("d4") >> 3));
    TChessboard two = BoardFromFen("4k3/8/8/8/RNN4q/8/8/4K3 w");
    ASSERT_TRUE(two.m_bWhitePieceSquaresValid);
    EXPECT_FALSE(IsSquareAttackedByWhiteXRay(two, 3, 3));
    two.m_bWhitePieceSquaresValid = 0;
    EXPECT_TRUE(IsSquareAttackedByWhiteXRay(two, 3, 3));
    TChessboard pawn = BoardFromFen("4k3/8/8/8/R1P4q/8/8/4K3 w");
    EXPECT_FALSE(IsSquareAttackedByWhiteXRay(pawn, 3, 3));
    TChessboard black = BoardFromFen("4k3/8/8/8/R1n4q/8/8/4K3 w");
    EXPECT_FALSE(IsSquareAttackedByWhiteXRay(black, 3, 3));
}

TEST(AttackTests, Pins)
{
    TChessboard rook = BoardFromFen("4q1k1/8/8/8/8/8/4R3/4K3 w");
    EXPECT_FALSE(IsPinnedOnLineToWhiteKing(rook, 4, 1)); // it moves along the file
    EXPECT_TRUE(IsPinnedToWhiteKing(rook, 4, 1));
    TChessboard knight = BoardFromFen("4q1k1/8/8/8/8/8/4N3/4K3 w");
    EXPECT_TRUE(IsPinnedOnLineToWhiteKing(knight, 4, 1));
    TChessboard bishop = BoardFromFen("6k1/8/8/b7/8/8/3B4/4K3 w");
    EXPECT_FALSE(IsPinnedOnLineToWhiteKing(bishop, 3, 1));
    EXPECT_TRUE(IsPinnedToWhiteKing(bishop, 3, 1));

    TChessboard pinner = BoardFromFen("4k3/4n3/8/8/4R3/8/8/4K3 w");
    EXPECT_EQ(GetBlackPiecePinnedBy(pinner, SquareOf("e4")), SquareOf("e7"));
    TChessboard checker = BoardFromFen("4k3/8/8/8/4R3/8/8/K7 w");
    EXPECT_EQ(GetBlackPiecePinnedBy(checker, SquareOf("e4")), 0);
    TChessboard whiteBetween = BoardFromFen("4k3/4N3/8/8/4R3/8/8/K7 w");
    EXPECT_EQ(GetBlackPiecePinnedBy(whiteBetween, SquareOf("e4")), 0);
}

TEST(AttackTests, KingFlight)
{
    // The square behind the king on the checking rook's line is attacked.
    TChessboard b = BoardFromFen("4k3/8/8/8/8/8/5PPP/r5K1 w");
    EXPECT_FALSE(HasWhiteKingFlightSquare(b));
    EXPECT_EQ(b.m_squares[SquareOf("g1")], WHITE_KING);
    TChessboard free = BoardFromFen("4k3/8/8/8/8/8/5PP1/r5K1 w");
    EXPECT_TRUE(HasWhiteKingFlightSquare(free));
}

TEST(AttackTests, WhitePiecesReachingASquare)
{
    TChessboard battery = BoardFromFen("4k3/8/8/4p3/8/8/4Q3/4R1K1 w");
    uint8_t out[32];
    int n = GetWhitePiecesReachingSquare(battery, 4, 4, out);
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0], SquareOf("e2"));
    EXPECT_EQ(out[1], SquareOf("e1") | 0x80);
    EXPECT_EQ(GetWhitePiecesReachingSquare2(battery, 4, 4, out), 1);

    TChessboard pinned = BoardFromFen("4k3/b7/8/3p4/8/4N3/8/6K1 w");
    n = GetWhitePiecesReachingSquare(pinned, 3, 4, out);
    ASSERT_EQ(n, 1);
    EXPECT_EQ(out[0], SquareOf("e3") | 0x40);
}
