#include <gtest/gtest.h>

#include <memory>

#include "board/movegen/BoardScratch.h"
#include "board/node/MaterialValue.h"
#include "support/BoardFixtures.h"
#include "support/TestMoves.h"
#include "board/nodetests/MaterialDrawTests.h"

using test_support::BoardFromFen;
using test_support::MoveOf;
using test_support::SquareOf;

// The count from the piece counters against the values of the men on the
// squares, promoted pieces included.
TEST(MaterialValue, CountersAgreeWithTheSquares)
{
    for (const char* fen : {"4k3/8/8/8/8/8/8/4K3 w", "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
                            "1q2k1q1/8/2n5/8/3B4/8/1PP5/QQ2K2R b", "4k3/pppppppp/8/8/8/8/8/1N2K1N1 w"}) {
        SCOPED_TRACE(fen);
        const TChessboard b = BoardFromFen(fen);
        int white = 0, black = 0;
        for (int s = 0; s < 64; ++s) {
            const TPieceCode man = b.m_squares[s];
            if (man == EMPTY || man == WHITE_KING || man == BLACK_KING)
                continue;
            (IsWhitePiece(man) ? white : black) += board_scratch::PieceValueOf(man);
        }
        EXPECT_EQ(material::WhiteValue(b), white);
        EXPECT_EQ(material::BlackValue(b), black);
        EXPECT_EQ(material::WhiteOfficerValue(b), white - b.m_nWhitePawns);
        EXPECT_EQ(material::BlackOfficerValue(b), black - b.m_nBlackPawns);
    }
}

TEST(MaterialDrawTests, PawnSquareRule)
{
    // The double step makes five moves enough from the second rank.
    TChessboard five = BoardFromFen("7k/8/8/8/8/8/P7/K7 w", 9);
    EXPECT_FALSE(TestWhitePawnSquareRule(five));
    TChessboard four = BoardFromFen("7k/8/8/8/8/8/P7/K7 w", 7);
    EXPECT_TRUE(TestWhitePawnSquareRule(four));
    TChessboard none = BoardFromFen("7k/8/8/8/8/8/8/K7 w", 7);
    EXPECT_TRUE(TestWhitePawnSquareRule(none));
}

TEST(MaterialDrawTests, KingAndPawnDraws)
{
    EXPECT_TRUE(IsKingAndPawnDraw(BoardFromFen("8/4k3/4P3/8/8/8/8/K7 b"))); // directly in front
    EXPECT_TRUE(IsKingAndPawnDraw(BoardFromFen("6k1/8/8/7P/8/8/8/K7 b")));  // rook pawn, king ahead
    EXPECT_FALSE(IsKingAndPawnDraw(BoardFromFen("8/8/8/8/8/4k3/4P3/4K3 b"))); // pawn on its second rank
    EXPECT_FALSE(IsKingAndPawnDraw(BoardFromFen("k7/8/8/4P3/8/8/8/4K3 b")));  // the king is too far
}

TEST(MaterialDrawTests, WrongBishop)
{
    EXPECT_TRUE(IsWrongBishopRookPawnDraw(BoardFromFen("1k6/8/8/8/8/P7/8/K3B3 b")));  // dark bishop, a-pawn
    EXPECT_FALSE(IsWrongBishopRookPawnDraw(BoardFromFen("1k6/8/8/8/8/P7/8/K4B2 b"))); // light bishop covers a8
    EXPECT_FALSE(IsWrongBishopRookPawnDraw(BoardFromFen("1k6/8/8/8/8/1P6/8/K3B3 b"))); // not a rook pawn
}

TEST(MaterialDrawTests, BishopColours)
{
    TChessboard same = BoardFromFen("4k3/8/8/8/8/4B3/8/2B1K3 w");
    EXPECT_TRUE(AreWhiteBishopsOnSameColor(same));
    EXPECT_FALSE(AreWhiteBishopsOnDifferentColors(same));
    TChessboard both = BoardFromFen("4k3/8/8/8/8/8/8/2BBK3 w");
    EXPECT_FALSE(AreWhiteBishopsOnSameColor(both));
    EXPECT_TRUE(AreWhiteBishopsOnDifferentColors(both));
    both.m_bWhitePieceSquaresValid = 0;
    EXPECT_TRUE(AreWhiteBishopsOnDifferentColors(both));
}

TEST(MaterialDrawTests, IrrelevantMinorPiece)
{
    // A bishop between the black king and a white rook on the file stays.
    TChessboard masking = BoardFromFen("4k3/8/8/4B3/8/8/8/3KR3 b");
    uint8_t square = 0;
    EXPECT_EQ(RemoveIrrelevantWhiteMinorPiece(masking, square), 0);
    EXPECT_EQ(masking.m_nWhiteBishops, 1);
    TChessboard diagonal = BoardFromFen("4k3/8/2B5/8/8/8/8/3K4 b");
    EXPECT_EQ(RemoveIrrelevantWhiteMinorPiece(diagonal, square), WHITE_BISHOP);
    EXPECT_EQ(square, SquareOf("c6"));
    EXPECT_EQ(diagonal.m_nWhiteBishops, 0);
    EXPECT_EQ(diagonal.m_squares[SquareOf("c6")], EMPTY);
    diagonal.SetSquare(square, WHITE_BISHOP);
    EXPECT_EQ(diagonal.m_nWhiteBishops, 1);
    // A knight masking a bishop stays; masking a rook on a diagonal it goes.
    TChessboard knight = BoardFromFen("4k3/3N4/8/8/B7/8/8/3K4 b");
    EXPECT_EQ(RemoveIrrelevantWhiteMinorPiece(knight, square), 0);
    TChessboard rook = BoardFromFen("4k3/3N4/8/8/R7/8/8/3K4 b");
    EXPECT_EQ(RemoveIrrelevantWhiteMinorPiece(rook, square), WHITE_KNIGHT);
}

TEST(MaterialDrawTests, RecomputedTrackedSquares)
{
    TChessboard b = BoardFromFen("4k3/8/8/8/8/8/8/R3K3 w");
    b.m_whiteRookSquares[1] = 42;
    b.m_bWhitePieceSquaresValid = 0;
    RecomputeTrackedWhitePieceSquares(b);
    EXPECT_TRUE(b.m_bWhitePieceSquaresValid);
    EXPECT_EQ(b.m_whiteRookSquares[0], 0);
    EXPECT_EQ(b.m_whiteRookSquares[1], 42); // one rook leaves the second entry alone
}

TEST(PromotionCounts, TrackedSquaresAfterWhitePromotions)
{
    TChessboard b = BoardFromFen("4k3/8/8/8/8/8/8/1NN1K3 w");
    ASSERT_TRUE(b.m_bWhitePieceSquaresValid);
    ++b.m_nWhitePawns; // the pawn that promotes
    b.UpdatePieceCountsForPromotion(MoveOf("a7a8n"));
    EXPECT_EQ(b.m_nWhiteKnights, 3);
    EXPECT_EQ(b.m_nWhitePawns, 0);
    EXPECT_FALSE(b.m_bWhitePieceSquaresValid); // a third knight

    TChessboard q = BoardFromFen("4k3/8/8/8/8/8/8/3QK3 w");
    ++q.m_nWhitePawns;
    q.UpdatePieceCountsForPromotion(MoveOf("a7a8q"));
    EXPECT_FALSE(q.m_bWhitePieceSquaresValid); // a second queen

    TChessboard r = BoardFromFen("4k3/8/8/8/8/8/8/R3K3 w");
    ++r.m_nWhitePawns;
    r.UpdatePieceCountsForPromotion(MoveOf("h7h8r"));
    EXPECT_TRUE(r.m_bWhitePieceSquaresValid);
    EXPECT_EQ(r.m_whiteRookSquares[1], SquareOf("h8"));

    // A second bishop keeps the tracking when its file differs in parity
    // from the first one's, whatever the colours of the two squares.
    struct TBishopCase {
        const char* fen;
        const char* promotion;
        bool bValid;
    };
    const TBishopCase bishops[] = {
        {"4k3/8/8/8/8/8/8/2B1K3 w", "a7b8b", true},  // c1, b8: both dark, files of other parity
        {"4k3/8/8/8/8/8/8/B3K3 w", "b7c8b", false},  // a1 dark, c8 light, files of one parity
        {"4k3/8/8/8/8/8/8/2B1K3 w", "b7a8b", false}, // c1, a8: other colours, files of one parity
        {"4k3/8/8/8/8/8/2B5/4K3 w", "c7d8b", true},  // c2 light, d8 dark, files of other parity
    };
    for (const TBishopCase& c : bishops) {
        TChessboard b = BoardFromFen(c.fen);
        ASSERT_TRUE(b.m_bWhitePieceSquaresValid) << c.fen;
        ++b.m_nWhitePawns;
        const TMove move = MoveOf(c.promotion);
        b.UpdatePieceCountsForPromotion(move);
        EXPECT_EQ(b.m_nWhiteBishops, 2) << c.promotion;
        EXPECT_EQ(static_cast<bool>(b.m_bWhitePieceSquaresValid), c.bValid) << c.fen << " " << c.promotion;
        if (c.bValid) {
            EXPECT_EQ(b.m_whiteBishopSquares[1], move.m_to) << c.promotion;
            // The colour tests read the tracked squares, not the flag.
            EXPECT_EQ(AreWhiteBishopsOnDifferentColors(b), SquareColor(b.m_whiteBishopSquares[0]) != SquareColor(move.m_to));
        }
    }
}

TEST(PromotionCounts, BlackPromotions)
{
    TChessboard b = BoardFromFen("4k3/8/8/8/8/8/p7/4K3 b");
    b.UpdateBlackPieceCountsForPromotion(MoveOf("a2a1r"));
    EXPECT_EQ(b.m_nBlackPawns, 0);
    EXPECT_EQ(b.m_nBlackRooks, 1);
}

TEST(InterpositionLists, MenThatCanStepOntoASquare)
{
    TChessboard b = BoardFromFen("4k3/8/8/8/8/8/4P3/1N2K1R1 w");
    TAttackerSquare out[32];
    int n = b.ListWhitePiecesForInterposition(4, 3, out); // e4: the pawn's double step
    ASSERT_EQ(n, 1);
    EXPECT_EQ(out[0].m_file + 8 * out[0].m_rank, SquareOf("e2"));
    n = b.ListWhitePiecesForInterposition(2, 2, out); // c3: the knight
    ASSERT_EQ(n, 1);
    EXPECT_EQ(out[0].m_file + 8 * out[0].m_rank, SquareOf("b1"));
    n = b.ListWhitePiecesForInterposition(6, 5, out); // g6: the rook
    ASSERT_EQ(n, 1);
    b.m_bWhitePieceSquaresValid = 0;
    EXPECT_EQ(b.ListWhitePiecesForInterposition(6, 5, out), 1);

    TChessboard black = BoardFromFen("4k3/3p4/8/8/8/2n5/8/4K3 b");
    n = black.ListBlackPiecesForInterposition(3, 4, out); // d5: the pawn's double step, then the knight
    ASSERT_EQ(n, 2);
    EXPECT_EQ(out[0].m_file + 8 * out[0].m_rank, SquareOf("d7"));
    EXPECT_EQ(out[1].m_file + 8 * out[1].m_rank, SquareOf("c3"));
    EXPECT_EQ(black.ListBlackPiecesForInterposition(3, 3, out), 0); // d4: nobody
    n = black.ListBlackPiecesForInterposition(1, 4, out); // b5: the knight
    EXPECT_EQ(n, 1);
}
