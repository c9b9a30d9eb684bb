// The small node scans on hand positions and short lines of play.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>

#include "board/predicates/scans/SmallNodeScans.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/MateCorpus.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "board/movegen/AttackTests.h"

using namespace test_support;

TEST(SmallNodeScans, LinesAndPins)
{
    // A rook behind e5 on the far side from the king, a pawn between them.
    const int e5 = SquareOf("e5");
    EXPECT_TRUE(IsSquareBackedByWhiteRook(BoardFromFen("4k3/8/8/8/8/4P3/8/4R1K1 w"), e5 & 7, e5 >> 3));
    EXPECT_FALSE(IsSquareBackedByWhiteRook(BoardFromFen("4k3/8/4p3/8/8/4P3/8/4R1K1 w"), e5 & 7, e5 >> 3));
    EXPECT_FALSE(IsSquareBackedByWhiteRook(BoardFromFen("4k3/8/8/8/8/4P3/8/6K1 w"), e5 & 7, e5 >> 3));

    TChessboard filePin = BoardFromFen("4k3/4n3/8/8/8/8/8/4R1K1 w");
    EXPECT_EQ(FindPinnedBlackPieceOnRank(filePin, SquareOf("a7")), SquareOf("e7"));
    EXPECT_EQ(FindPinnedBlackPieceOnRank(filePin, SquareOf("e3")), 0);
    TChessboard rankPin = BoardFromFen("R2nk3/8/8/8/8/8/8/6K1 w");
    EXPECT_EQ(FindPinnedBlackPieceOnRank(rankPin, SquareOf("b8")), 0);

    EXPECT_FALSE(CanWhiteUnmaskCheck(BoardFromFen("4k3/8/8/8/4Q3/8/8/4R1K1 w")));
    EXPECT_TRUE(CanWhiteUnmaskCheck(BoardFromFen("4k3/8/8/8/4N3/8/8/4R1K1 w")));
    EXPECT_TRUE(CanWhiteUnmaskCheck(BoardFromFen("4k3/8/8/8/4B3/8/8/4R1K1 w")));
    EXPECT_FALSE(CanWhiteUnmaskCheck(BoardFromFen("4k3/8/8/8/4R3/8/8/4R1K1 w")));

    EXPECT_TRUE(IsSquareOnWhiteMajorLine(BoardFromFen("4k3/8/8/8/8/8/8/R2N2K1 w"), 5, 0)); // one man between
    EXPECT_FALSE(IsSquareOnWhiteMajorLine(BoardFromFen("4k3/8/8/8/8/8/8/RN1N2K1 w"), 5, 0));
    EXPECT_FALSE(IsSquareOnWhiteMajorLine(BoardFromFen("4k3/8/8/8/8/8/8/R5K1 w"), 3, 3));
}

TEST(SmallNodeScans, BlackMenAgainstWhiteMen)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool captures, hitsNearKing;
    } cases[] = {
        {"4k3/8/8/3p4/2n5/8/8/4K3 b", "d5", false, false}, // its own knight in front
        {"4k3/8/8/3p4/2N5/8/8/4K3 b", "d5", true, false},
        {"3rk3/8/8/3P4/8/3N4/8/4K3 b", "d8", true, false}, // past the pawn; both far from e8
        {"3rk3/8/8/8/8/8/8/3K4 b", "d8", false, false},   // only the king on the file
        {"4k3/8/3N4/1n6/8/8/8/4K3 b", "b5", true, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(CanBlackPieceCaptureWhitePiece(b, SquareOf(c.square)), c.captures);
        EXPECT_EQ(CanBlackPieceHitWhitePieceNearKing(b, SquareOf(c.square)), c.hitsNearKing);
    }
    EXPECT_TRUE(IsSquareNearWhiteKing(BoardFromFen("8/8/8/4k3/8/4K3/8/8 b"), 4, 4)); // kings two apart
    EXPECT_FALSE(IsSquareNearWhiteKing(BoardFromFen("8/4k3/8/8/8/4K3/8/8 b"), 4, 6));
    EXPECT_TRUE(IsPointInsideRectangle(3, 3, 5, 1, 1, 5));
    EXPECT_FALSE(IsPointInsideRectangle(1, 3, 1, 1, 5, 5));
}

TEST(SmallNodeScans, LineOfPlay)
{
    TRootPosition root("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    std::vector<bool> reversal;
    TChessboard* node = &root.Root();
    for (const char* move : {"a1a2", "e8d8", "a2a1"}) {
        node = PlayMove(*node, move);
        ASSERT_NE(node, nullptr);
        reversal.push_back(IsLastMoveReversal(*node));
    }
    EXPECT_EQ(reversal, (std::vector<bool>{false, false, true}));
    EXPECT_FALSE(DoesLastMoveTouchRootBlackKingSquare(*node));
    EXPECT_TRUE(DoesLastMoveTouchRootBlackKingSquare(*node->m_pParent));

    // An officer just promoted does not count yet; at the root one does.
    TRootPosition promotion("4k3/8/8/8/8/8/p7/4K3 b - - 0 1");
    TChessboard* promoted = PlayMove(promotion.Root(), "a2a1q");
    ASSERT_NE(promoted, nullptr);
    EXPECT_FALSE(HasEstablishedBlackOfficer(*promoted));
    TRootPosition officer("4k3/8/8/8/8/8/8/q3K3 w - - 0 1");
    EXPECT_TRUE(HasEstablishedBlackOfficer(officer.Root()));
}

TEST(SmallNodeScans, RecaptureLikeForLike)
{
    struct TCase {
        const char* fen;
        const char* move;
        bool like;
    } cases[] = {
        {"3r4/8/4k3/8/3B4/7R/1B6/7K b - - 0 1", "d8d4", true},   // a bishop for the bishop
        {"3r4/8/4k3/8/3B4/1N5R/8/7K b - - 0 1", "d8d4", false},  // only a knight takes back
        {"7r/8/k7/8/7B/2R5/5B2/K7 b - - 0 1", "h8h4", false},     // the bishop was far from the king
        {"3r4/8/4k3/8/3B4/8/8/3Q3K b - - 0 1", "d8d4", true},   // the queen shares the bishop's lines
        {"4k3/8/8/8/8/8/8/R3K3 b - - 0 1", "e8d8", false},       // no capture
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition root(c.fen);
        TChessboard* child = PlayMove(root.Root(), c.move);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(Unchanged(*child, [&] { return CanWhiteRecaptureLikeForLike(*child); }), c.like);
    }
}

// The queen-covered neighbour against its definition square by square: a
// neighbour no black man reaches, reached by two white men or more of which
// one is the queen itself (not pinned, not behind another man).
TEST(SmallNodeScans, QueenCoveredNeighbourAgainstItsDefinition)
{
    auto definition = [](const TChessboard& b, int file, int rank) {
        if (!b.m_nWhiteQueens)
            return false;
        for (int t = 0; t < 64; ++t) {
            if (std::max(std::abs((t & 7) - file), std::abs((t >> 3) - rank)) != 1)
                continue;
            uint8_t black, reach[32];
            const int n = GetWhitePiecesReachingSquare(b, t & 7, t >> 3, reach);
            const bool bQueenAmong = std::count(reach, reach + n, b.m_whiteQueenSquare) > 0;
            if (n >= 2 && bQueenAmong && !b.FindBlackPieceReachingSquare(t & 7, t >> 3, &black))
                return true;
        }
        return false;
    };
    int queenNodes = 0, covered = 0;
    auto check = [&](TChessboard& node) {
        if (!node.m_nWhiteQueens)
            return;
        ++queenNodes;
        for (int s = 0; s < 64; ++s) {
            const bool expected = definition(node, s & 7, s >> 3);
            covered += expected;
            EXPECT_EQ(HasQueenCoveredSquareNextTo(node, s & 7, s >> 3), expected) << s;
        }
    };
    uint32_t seed = 311;
    for (const std::string& fen : RandomPlayStartPositions())
        PlayRandomGames(fen, 3, 40, seed++, check);
    for (const std::string& fen : CorpusFens())
        PlayRandomGames(fen, 1, 12, seed++, check);
    EXPECT_GT(queenNodes, 100);
    EXPECT_GT(covered, 100);
}
