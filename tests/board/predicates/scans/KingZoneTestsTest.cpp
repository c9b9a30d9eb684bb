// The static zone and control tests of the move preselection: hand cases,
// and White's attack test without the king against the moves of White's men.

#include <gtest/gtest.h>

#include "board/predicates/scans/KingZoneTests.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(KingZoneTests, WhitePieceReachesBlackKingZone)
{
    struct TCase {
        const char* fen;
        const char* piece;
        bool reaches;
    } cases[] = {
        // Knights: three files and two ranks away, but not three and three.
        {"8/8/8/4k3/8/1N6/8/K7 w", "b3", true},
        {"8/8/8/4k3/8/8/1N6/K7 w", "b2", false},
        // A rook below the king: the walk counts a man next to the king...
        {"4k3/4p3/8/4R3/8/8/8/K7 w", "e5", true},
        // ... but stops at one further away.
        {"4k3/8/4p3/8/4R3/8/8/K7 w", "e4", false},
        // A rook beside the king's rank walks along its own rank.
        {"3k4/R7/8/8/8/8/8/K7 w", "a7", true},
        {"3k4/Rp6/8/8/8/8/8/K7 w", "a7", false},
        // A bishop on the king's rank two files away; three is too far.
        {"2B1k3/8/8/8/8/8/8/K7 w", "c8", true},
        {"1B2k3/8/8/8/8/8/8/K7 w", "b8", false},
        // A long diagonal passing next to the king, open or blocked.
        {"8/8/8/8/8/4k3/8/B6K w", "a1", true},
        {"8/8/8/8/8/2p1k3/8/B6K w", "a1", false},
        // A queen: blocked on the king's file and too far for its rule, or
        // on a diagonal that passes next to the king.
        {"4k3/8/8/8/4p3/8/8/4Q2K w", "e1", false},
        {"4k3/8/8/4p3/6Q1/8/8/7K w", "g4", true},
        // Kings, pawns and empty squares never reach.
        {"8/8/8/8/4k3/8/3P4/3K4 w", "d1", false},
        {"8/8/8/8/4k3/8/3P4/3K4 w", "d2", false},
        {"8/8/8/8/4k3/8/3P4/3K4 w", "d3", false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.piece);
        TChessboard b = BoardFromFen(c.fen);
        const int s = SquareOf(c.piece);
        EXPECT_EQ(Unchanged(b, [&] { return DoesWhitePieceReachBlackKingZone(b, s & 7, s >> 3); }), c.reaches);
    }
}

TEST(KingZoneTests, KnightAgainstBlackPawn)
{
    struct TCase {
        const char *knight, *pawn;
        bool result;
    } cases[] = {
        {"d3", "d4", true},  // same file, below the pawn
        {"d5", "d4", true},  // same file, one above, pawn off the low ranks
        {"d3", "d2", false}, // ... but not with the pawn on the second rank
        {"d6", "d4", true},
        {"d7", "d4", false},
        {"c1", "d4", true},  // one file off, far enough below
        {"c7", "d4", false},
        {"b2", "d4", true},  // two files off
        {"b7", "d4", false},
        {"a4", "d4", false}, // three files off: never
        {"g4", "d4", false},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(TestKnightAgainstBlackPawn(SquareOf(c.knight), SquareOf(c.pawn)), c.result) << c.knight << " " << c.pawn;
}

TEST(KingZoneTests, WhiteHoldsSquareInArea)
{
    struct TCase {
        const char* fen;
        int first, last, lastRank;
        bool holds;
    } cases[] = {
        // An empty area, and files off the board, hold nothing.
        {"7k/8/8/8/8/8/8/4K3 w", 0, 7, -1, false},
        {"7k/8/8/8/8/8/8/4K3 w", 9, 12, 3, false},
        // A square next to the white king only, safe from Black: held.
        {"7k/8/8/8/8/8/8/4K3 w", 3, 3, 0, true},
        // ... unless a black rook covers it.
        {"3r3k/8/8/8/8/8/8/4K3 w", 3, 3, 0, false},
        // A square far from both kings needs a white man's attack.
        {"7k/8/8/8/8/8/8/4K3 w", 0, 0, 0, false},
        {"7k/8/8/8/8/8/8/R3K3 w", 0, 0, 1, true},
        // Next to the black king White needs two men, one of them direct.
        {"K5R1/8/8/8/8/8/8/7k w", 6, 6, 0, false},
        {"K5R1/8/8/8/8/8/4N3/7k w", 6, 6, 0, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(Unchanged(b, [&] { return DoesWhiteHoldSquareInArea(b, c.first, c.last, c.lastRank); }), c.holds)
            << c.first << ".." << c.last << " up to rank " << c.lastRank;
    }
}

TEST(KingZoneTests, WhiteAttackWithoutKingMatchesTheMovesOfTheMen)
{
    TChessboard b = BoardFromFen("7k/8/8/8/8/8/8/4K3 w");
    EXPECT_FALSE(IsSquareAttackedByWhiteOtherThanKing(b, 3, 1));
    uint32_t seed = 178;
    for (const std::string& fen : RandomPlayStartPositions()) {
        SCOPED_TRACE(fen);
        PlayRandomGames(fen, 8, 60, seed++, [&](TChessboard& node) {
            for (int s = 0; s < 64; ++s) {
                if (s == node.WhiteKingSquare() || s == node.BlackKingSquare())
                    continue;
                const bool attacked = Unchanged(node, [&] { return IsSquareAttackedByWhiteOtherThanKing(node, s & 7, s >> 3); });
                ASSERT_EQ(attacked, AttackedByMoves(node, s, true, false)) << "square " << s;
            }
        });
    }
}
