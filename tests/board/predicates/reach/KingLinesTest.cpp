// Lines to the black king and the line reach counts on hand positions.

#include <gtest/gtest.h>

#include "board/predicates/figures/ReplyOrderingTests.h"
#include "board/predicates/reach/KingLines.h"
#include "support/BoardFixtures.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(KingLines, Screens)
{
    TChessboard file = BoardFromFen("k7/8/8/8/N7/8/8/R6K w");
    EXPECT_TRUE(IsSquareScreeningBlackKing(file, SquareOf("a4")));
    EXPECT_FALSE(IsSquareScreeningBlackKing(file, SquareOf("a3"))); // a4 stands between
    TChessboard pin = BoardFromFen("4k3/3n4/8/1B6/8/8/8/7K w");
    EXPECT_TRUE(IsSquareScreeningBlackKing(pin, SquareOf("d7")));
    EXPECT_FALSE(IsSquareScreeningBlackKing(pin, SquareOf("c6")));
    EXPECT_FALSE(IsSquareScreeningBlackKing(pin, SquareOf("c5"))); // no line to the king
    // A white rook on the diagonal aims at nothing.
    EXPECT_FALSE(IsSquareScreeningBlackKing(BoardFromFen("4k3/3n4/8/1R6/8/8/8/7K w"), SquareOf("d7")));
}

TEST(KingLines, DiagonalsAndMajorPieces)
{
    TChessboard b = BoardFromFen("4k3/8/8/8/3n4/8/1N6/R3K2Q w");
    EXPECT_EQ(FindWhitePieceOnDiagonals(b, SquareOf("e5")), SquareOf("b2")); // past the black knight
    EXPECT_EQ(FindWhitePieceOnDiagonals(b, SquareOf("h8")), SquareOf("b2"));
    EXPECT_EQ(FindWhitePieceOnDiagonals(BoardFromFen("4k3/8/8/8/8/8/8/4K3 w"), SquareOf("d4")), NO_SQUARE);
    EXPECT_EQ(GetWhiteMajorPieceSquare(b), SquareOf("h1"));
    EXPECT_EQ(GetWhiteMajorPieceSquare(BoardFromFen("4k3/8/8/8/8/8/8/R3K3 w")), SquareOf("a1"));
    EXPECT_EQ(GetWhiteMajorPieceSquare(BoardFromFen("4k3/8/8/8/8/8/8/N3K3 w")), NO_SQUARE);
}

TEST(KingLines, ReachCounts)
{
    TChessboard empty = BoardFromFen("7k/8/8/8/8/8/8/R6K w");
    EXPECT_EQ(CountFreeLineSquaresForWhite(empty, SquareOf("a1")), 6 + 7); // h1 holds the own king
    TChessboard pawn = BoardFromFen("7k/8/8/p7/8/8/8/R6K w");
    EXPECT_EQ(CountFreeLineSquaresForWhite(pawn, SquareOf("a1")), 6 + 4); // a2-a4 and the pawn
    EXPECT_EQ(CountFreeLineSquares(pawn, SquareOf("a1")), 7 + 3);        // Black's view: h1 counts, a5 not
    TChessboard diag = BoardFromFen("7k/8/8/8/8/2P5/8/b6K w");
    EXPECT_EQ(CountFreeDiagonalSquares(diag, SquareOf("a1")), 2);
    EXPECT_EQ(CountFreeDiagonalSquaresForWhite(diag, SquareOf("a1")), 1);
}

TEST(KingLines, HeavyPieceAtTwo)
{
    EXPECT_TRUE(CanWhiteHeavyPieceReachKingLineAtTwo(BoardFromFen("4k3/8/8/2R5/8/8/8/7K w")));
    EXPECT_FALSE(CanWhiteHeavyPieceReachKingLineAtTwo(BoardFromFen("4k3/2P5/8/2R5/8/8/8/7K w")));
    EXPECT_TRUE(CanWhiteHeavyPieceReachKingLineAtTwo(BoardFromFen("4k3/8/Q7/8/8/8/8/7K w"))); // along rank 6
    EXPECT_FALSE(CanWhiteHeavyPieceReachKingLineAtTwo(BoardFromFen("4k3/8/8/8/8/8/8/R6K w")));
}

namespace {

// The counts walked square by square, as a reader would count them.
int WalkedReach(const TChessboard& b, int square, bool bDiagonals, TPieceCode counted)
{
    static constexpr int kSteps[2][4][2] = {{{1, 0}, {-1, 0}, {0, 1}, {0, -1}}, {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}}};
    int n = 0;
    for (const auto& d : kSteps[bDiagonals ? 1 : 0])
        for (int f = (square & 7) + d[0], r = (square >> 3) + d[1]; f >= 0 && f < 8 && r >= 0 && r < 8; f += d[0], r += d[1]) {
            if (const TPieceCode c = b.m_squares[f + 8 * r]) {
                n += (c & counted) != 0;
                break;
            }
            ++n;
        }
    return n;
}

} // namespace

TEST(KingLines, ReachCountsMatchASquareWalkInRandomPlay)
{
    uint32_t seed = 40;
    int nodes = 0, looseMinors = 0;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 6, 60, seed++, [&](TChessboard& node) {
            ++nodes;
            for (int s = 0; s < 64; ++s) {
                ASSERT_EQ(CountFreeLineSquares(node, s), WalkedReach(node, s, false, COLOR_WHITE)) << s;
                ASSERT_EQ(CountFreeDiagonalSquares(node, s), WalkedReach(node, s, true, COLOR_WHITE)) << s;
                ASSERT_EQ(CountFreeLineSquaresForWhite(node, s), WalkedReach(node, s, false, COLOR_BLACK)) << s;
                ASSERT_EQ(CountFreeDiagonalSquaresForWhite(node, s), WalkedReach(node, s, true, COLOR_BLACK)) << s;
                ASSERT_EQ(CountFreeQueenSquares(node, s),
                          WalkedReach(node, s, false, COLOR_WHITE) + WalkedReach(node, s, true, COLOR_WHITE))
                    << s;
                bool bLooseMinor = true;
                ASSERT_EQ(CountFreeLineSquaresSeeingLooseMinor(node, s, bLooseMinor), WalkedReach(node, s, false, COLOR_WHITE)) << s;
                ASSERT_EQ(bLooseMinor, IsWhiteBishopOrKnightAttackOnLine(node, s)) << s;
                looseMinors += bLooseMinor;
            }
        });
    EXPECT_GT(nodes, 1000);
    EXPECT_GT(looseMinors, 100);
}
