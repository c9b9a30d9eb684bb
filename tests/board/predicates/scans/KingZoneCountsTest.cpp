// Counts around the kings and the narrow move lists of single men, on
// small fixtures.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <set>
#include <string>

#include "board/texts/MoveText.h"
#include "board/texts/RootPosition.h"
#include "board/movegen/BlackDiscoveringMoves.h"
#include "board/predicates/reach/DiscoveringMoves.h"
#include "board/predicates/scans/KingZoneCounts.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/predicates/scans/KingZone.h"

using test_support::SquareOf;

namespace {

std::set<std::string> Texts(const TMove* moves, int n)
{
    std::set<std::string> texts;
    for (int i = 0; i < n; ++i)
        texts.insert(MoveToCoordinates(moves[i]));
    return texts;
}

} // namespace

TEST(KingZoneCounts, CountsAndPaths)
{
    {
        TRootPosition p("7k/8/8/8/8/8/8/K7 w - - 0 1", 1);
        TChessboard& b = p.Root();
        EXPECT_EQ(CountBlackPiecesNearBlackKing(b), 0) << "the king itself never counts";
        EXPECT_EQ(CountWhiteKingFlightSquares(b), 3) << "a king in the corner has three neighbours";
    }
    {
        // The rook on the first rank: with the king lifted b1 is attacked too.
        TRootPosition p("7k/8/8/8/8/8/8/1K5r w - - 0 1", 1);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_EQ(CountWhiteKingFlightSquares(b), 3);
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
    {
        // Knight checks from a square an even distance from the king only.
        TRootPosition p("7k/8/8/8/8/8/8/4K3 b - - 0 1", 2);
        TChessboard& b = p.Root();
        TMove moves[8];
        const int n = ListBlackKnightChecks(b, SquareFile(SquareOf("e5")), SquareRank(SquareOf("e5")), moves);
        EXPECT_EQ(Texts(moves, n), (std::set<std::string>{"e5d3", "e5f3"}));
        EXPECT_EQ(ListBlackKnightChecks(b, SquareFile(SquareOf("e4")), SquareRank(SquareOf("e4")), moves), 0);
    }
    {
        // The black king on e8: a blocked white pawn on e4 (a black man
        // ahead) costs 8 and puts e3 out of reach; a knight there costs 1.
        TRootPosition blocked("4k3/8/8/4n3/4P3/8/8/K7 w - - 0 1", 1);
        EXPECT_EQ(GetBlackKingPathCost(blocked.Root(), 4, 2), 9);
        EXPECT_FALSE(IsSquareInBlackKingReach(blocked.Root(), 4, 2));
        TRootPosition open("4k3/8/8/8/4N3/8/8/K7 w - - 0 1", 1);
        EXPECT_EQ(GetBlackKingPathCost(open.Root(), 4, 2), 1);
        EXPECT_TRUE(IsSquareInBlackKingReach(open.Root(), 4, 2));
        EXPECT_EQ(GetBlackKingPathCost(open.Root(), 5, 6), 0);
        EXPECT_FALSE(IsSquareInBlackKingReach(open.Root(), 0, 0));
    }
    {
        // The first-rank square: the king steps there unless Black holds
        // it; another man reaches it; the ignored man does not count.
        TRootPosition p("7k/8/8/8/8/8/8/R3K1r1 w - - 0 1", 1);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_FALSE(CanWhiteReachFirstRankSquare(b, 5, SquareOf("a1")));
        EXPECT_TRUE(CanWhiteReachFirstRankSquare(b, 3, SquareOf("h5")));
        EXPECT_TRUE(CanWhiteReachFirstRankSquare(b, 1, SquareOf("h5")));
        EXPECT_FALSE(CanWhiteReachFirstRankSquare(b, 1, SquareOf("a1")));
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0);
    }
}

TEST(KingZoneCounts, NarrowMoveLists)
{
    TMove moves[16];
    {
        // Promotions of e7: the push and the capture on f8 of a rook.
        TRootPosition p("k4r2/4P3/8/8/8/8/8/K7 w - - 0 1", 1);
        EXPECT_EQ(Texts(moves, GenerateWhitePawnQueenPromotions(p.Root(), moves, SquareOf("e7"))),
                  (std::set<std::string>{"e7e8q", "e7f8q"}));
        // In check from the rook on a1... the push does not meet it.
        TRootPosition check("k4r2/4P3/8/8/8/8/8/r3K3 w - - 0 1", 1);
        EXPECT_EQ(GenerateWhitePawnQueenPromotions(check.Root(), moves, SquareOf("e7")), 0);
    }
    {
        // The black king on the white king's rank leaves it; castling with
        // the rank open towards the white king uncovers the rook.
        TRootPosition p("K3k2r/8/8/8/8/8/8/8 b k - 0 1", 2);
        const std::set<std::string> king = Texts(moves, GenerateBlackKingDiscoveringMoves(p.Root(), 4, 7, moves));
        EXPECT_EQ(king, (std::set<std::string>{"e8d7", "e8e7", "e8f7", "e8g8"}));
    }
    {
        // A pawn on the white king's file pushes nothing; off the king's
        // diagonals it captures with the four promotions.
        TRootPosition file("7k/8/8/8/8/8/4p3/3RK3 b - - 0 1", 2);
        EXPECT_EQ(Texts(moves, GenerateBlackPawnDiscoveringMoves(file.Root(), 4, 1, moves)),
                  (std::set<std::string>{"e2d1b", "e2d1n", "e2d1q", "e2d1r"}));
        TRootPosition diag("7k/8/8/8/8/2p5/8/K3R3 b - - 0 1", 2);
        EXPECT_EQ(Texts(moves, GenerateBlackPawnDiscoveringMoves(diag.Root(), 2, 2, moves)),
                  (std::set<std::string>{"c3c2"}));
    }
}

// The box counts around the black king against a plain count by king
// distance, on the nodes of random games: every black man but the king
// within two; White's men other than pawns (the king included) within one
// and two; Black's men other than pawns and the king within two.
TEST(KingZoneCounts, BoxCountsMatchKingDistanceOnRandomPlay)
{
    uint32_t seed = 4101;
    int nodes = 0;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 3, 60, seed++, [&](TChessboard& b) {
            const int k = b.BlackKingSquare();
            int black = 0, white1 = 0, white2 = 0, blackPieces = 0;
            for (int s = 0; s < 64; ++s) {
                const TPieceCode c = b.m_squares[s];
                const int d = std::max(std::abs((s & 7) - (k & 7)), std::abs((s >> 3) - (k >> 3)));
                if (c == EMPTY || s == k || d > 2)
                    continue;
                const bool bPawn = c == WHITE_PAWN || c == BLACK_PAWN;
                if (c & COLOR_BLACK) {
                    ++black;
                    blackPieces += bPawn ? 0 : 1;
                } else if (!bPawn) {
                    ++white2;
                    white1 += d <= 1 ? 1 : 0;
                }
            }
            ++nodes;
            EXPECT_EQ(CountBlackPiecesNearBlackKing(b), black) << fen;
            EXPECT_EQ(CountBlackPiecesWithin2OfBlackKing(b), blackPieces) << fen;
            EXPECT_EQ(CountWhitePiecesWithin1OfBlackKing(b), white1) << fen;
            EXPECT_EQ(CountWhitePiecesWithin2OfBlackKing(b), white2) << fen;
        });
    }
    EXPECT_GT(nodes, 300);
}
