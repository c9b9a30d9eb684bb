// The mobility balance and the threat tests on black officers, on hand
// positions.

#include <gtest/gtest.h>

#include <vector>

#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/BlackOfficerThreats.h"
#include "board/predicates/figures/MobilityBalance.h"
#include "support/BoardFixtures.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"
#include "board/predicates/figures/NodePredicates.h"

using namespace test_support;

TEST(MobilityBalance, LineScoresAndDominance)
{
    TChessboard rook = BoardFromFen("7k/8/8/8/4K3/8/8/R7 w");
    EXPECT_EQ(ScoreWhiteStraightLines(rook, 0, 0), 14);
    // Next to the black king a square counts twice; the king's own square once.
    TChessboard near = BoardFromFen("7k/8/8/8/4K3/8/8/7R w");
    EXPECT_EQ(ScoreWhiteStraightLines(near, 7, 0), 7 + 6 + 1 + 1);

    EXPECT_TRUE(IsWhiteDominant(BoardFromFen("4k3/8/8/8/8/8/8/R2QK2R w")));
    EXPECT_FALSE(IsWhiteDominant(BoardFromFen("4k3/8/8/8/8/8/8/R3K3 w")));

    // The king behind a white pawn on its file adds nothing to Black's mobility.
    TChessboard blocked = BoardFromFen("4k3/4P3/8/8/8/8/8/K7 w");
    EXPECT_EQ(Unchanged(blocked, [&] { return ScoreBlackMobility(blocked); }), 0);
    TChessboard free = BoardFromFen("4k3/8/8/8/8/8/8/K7 w");
    EXPECT_EQ(ScoreBlackMobility(free), 5);
}

// White's pawns add to its mobility only in the black king's own box: two
// files either side, from two ranks below the king to one above.  With the
// kings alone the white king adds 7 minus their distance.
TEST(MobilityBalance, WhitePawnsCloseToTheBlackKing)
{
    const struct {
        const char* fen;
        int pawns;
    } cases[] = {
        {"7k/5P2/8/8/8/8/8/K7 w", 1},   // f7
        {"7k/4P3/8/8/8/8/8/K7 w", 0},   // e7: three files away
        {"7k/8/6P1/8/8/8/8/K7 w", 1},   // g6
        {"7k/8/8/6P1/8/8/8/K7 w", 0},   // g5: three ranks below
        {"8/8/8/4k3/1P6/2P5/4P3/7K w", 1}, // only c3: b4 three files away, e2 three ranks below
        {"8/8/8/4k3/6P1/8/8/7K w", 1},  // g4
        {"8/8/3P4/4k3/8/8/8/7K w", 1},  // d6: one rank above
        {"8/3P4/8/4k3/8/8/8/7K w", 0},  // d7: two above
    };
    for (const auto& c : cases) {
        const TChessboard b = BoardFromFen(c.fen);
        const int king = 7 - SquareDistance(b.WhiteKingSquare(), b.BlackKingSquare());
        EXPECT_EQ(ScoreWhiteMobility(b), king + c.pawns) << c.fen;
    }
}

TEST(BlackOfficerThreats, HangingOfficers)
{
    struct TCase {
        const char* fen;
        uint32_t heuristics;
        const char* hanging;
    } cases[] = {
        {"4k3/8/8/3q4/8/4N3/8/4K3 w", 0, "d5"},     // a knight attacks the queen
        {"8/8/8/8/2kr4/8/8/3RK3 w", 0, nullptr},    // the king beside the rook defends it
        {"8/8/8/1k6/3r4/8/8/3RK3 w", 0, "d4"},      // the king two squares away
        {"4k3/8/8/3b4/8/4N3/8/4K3 w", 0, "d5"},
        {"4k3/8/8/3b4/8/4N3/8/4K3 w", SH_SWEEPINGWHITEROOK, nullptr},
        // Doubled rooks count as two attackers, the rear one too, so the king
        // beside the rook does not save it; with the sweeping rook as well.
        {"8/8/4k3/3r4/8/8/3R4/3R3K w", 0, "d5"},
        {"8/8/4k3/3r4/8/8/3R4/3R3K w", SH_SWEEPINGWHITEROOK, "d5"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        b.m_specialHeuristics = c.heuristics;
        const uint8_t hanging = c.hanging ? SquareOf(c.hanging) : NO_SQUARE;
        EXPECT_EQ(Unchanged(b, [&] { return FindHangingBlackPiece(b); }), hanging);
    }
    TChessboard enPrise = BoardFromFen("4k3/8/8/3r4/8/8/3R4/4K3 w");
    EXPECT_TRUE(IsBlackOfficerEnPrise(enPrise, true));
    EXPECT_TRUE(IsBlackOfficerEnPrise(enPrise, false));
    // Defended twice (the rook behind it and the knight): safe when defenders count.
    TChessboard twice = BoardFromFen("3rk3/8/1n6/3r4/8/8/3R4/4K3 w");
    EXPECT_FALSE(IsBlackOfficerEnPrise(twice, true));
    EXPECT_TRUE(IsBlackOfficerEnPrise(twice, false));
    TChessboard untouched = BoardFromFen("4k3/8/8/3r4/8/8/8/R3K3 w");
    EXPECT_FALSE(IsBlackOfficerEnPrise(untouched, true));
    EXPECT_FALSE(IsBlackOfficerEnPrise(untouched, false));
}

// The winnable officers of each side come as a list of the most valuable
// kind that has any: a winnable queen hides winnable rooks, and a safe queen
// leaves the rooks' list.
TEST(BlackOfficerThreats, WinnableOfficersOfTheMostValuableKind)
{
    struct TCase {
        const char* fen;
        std::vector<const char*> black; // officers White wins
        std::vector<const char*> white; // officers Black wins
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w", {}, {}},
        {"4k3/8/2r5/6r1/8/2R5/6R1/4K3 w", {"g5", "c6"}, {"g2", "c3"}},      // both rooks of each side, from a1
        {"4k3/8/1q4r1/8/2N5/6R1/8/4K3 w", {"b6"}, {"g3"}},                   // the knight wins the queen; the rook waits
        {"3qk3/8/6r1/8/8/6R1/8/3QK3 w", {"g6"}, {"g3"}},                     // queens guarded: the rooks' list
        {"7k/8/n7/1B2r3/2b5/4N3/8/7K w", {"c4"}, {"b5"}},                    // bishops before knights
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TChessboard b = BoardFromFen(c.fen);
        for (const bool bBlack : {true, false}) {
            uint8_t out[65];
            Unchanged(b, [&] {
                bBlack ? ListWinnableBlackOfficers(b, out) : ListWinnableWhiteOfficers(b, out);
                return 0;
            });
            const std::vector<const char*>& want = bBlack ? c.black : c.white;
            ASSERT_EQ(out[64], want.size()) << (bBlack ? "black" : "white");
            for (size_t i = 0; i < want.size(); ++i)
                EXPECT_EQ(out[i], SquareOf(want[i]));
        }
        EXPECT_EQ(FindHangingBlackPiece(b), c.black.empty() ? NO_SQUARE : SquareOf(c.black[0]));
        EXPECT_EQ(FindCapturableWhitePiece(b), c.white.empty() ? NO_SQUARE : SquareOf(c.white[0]));
    }
}

TEST(BlackOfficerThreats, MovedFigureActivity)
{
    // The rook goes to c4 with one free direction; a white pawn on b3 takes it there.
    for (bool bPawn : {true, false}) {
        TRootPosition root(bPawn ? "2r1k3/8/8/8/1p1p4/1P6/2N5/4K3 b - - 0 1" : "2r1k3/8/8/8/1p1p4/8/2N5/4K3 b - - 0 1");
        TChessboard* child = PlayMove(root.Root(), "c8c4");
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(IsMovedBlackFigureActive(*child, MoveOf("c8c4")), !bPawn);
    }
    // A bishop with two long free diagonals is never counted active.
    TRootPosition open("4k3/8/8/2b5/8/8/8/4KQ2 b - - 0 1");
    TChessboard* child = PlayMove(open.Root(), "c5d4");
    ASSERT_NE(child, nullptr);
    EXPECT_FALSE(IsMovedBlackFigureActive(*child, MoveOf("c5d4")));
}
