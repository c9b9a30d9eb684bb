// Hand-checked cases of the board predicates: the positions where a rule
// has an exception, an order or a boundary that the random positions of the
// twin tests rarely meet.

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "board/predicates/reach/CheckAnswers.h"
#include "board/predicates/reach/ShiftServices.h"
#include "board/nodetests/BoardPredicates.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/movegen/PinAwareMobility.h"
#include "board/texts/RootPosition.h"
#include "board/node/SpecialHeuristics.h"
#include "support/BoardFixtures.h"
#include "support/TestMoves.h"
#include "board/checks/CheckingMoveExistence.h"
#include "board/checks/CheckingMoves.h"
#include "board/checks/SingleMoveChecks.h"
#include "board/checks/SinglePieceChecks.h"
#include "board/nodetests/FlightSquares.h"
#include "board/nodetests/NodePawnTests.h"
#include "board/nodetests/SmallPositionTests.h"
#include "board/nodetests/SquareReach.h"
#include "board/nodetests/WinningWhitePieces.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/ForcedExchange.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/predicates/pawns/PawnRelease.h"
#include "board/predicates/pawns/SecondRankPawnMove.h"
#include "board/makers/BlackKingNeighbourhood.h"
#include "board/makers/ReachPrimitives.h"
#include "board/movegen/RayTests.h"
#include "board/makers/QuickWhiteMoves.h"
#include "board/movegen/WhitePawnCaptures.h"
#include "board/movegen/AttackTests.h"
#include "board/movegen/LegalMoveFilters.h"

using namespace test_support;

namespace {

int S(const char* name)
{
    return SquareOf(name);
}

int F(const char* name)
{
    return S(name) & 7;
}

int R(const char* name)
{
    return S(name) >> 3;
}

std::vector<int> List(const uint8_t* out, int n)
{
    return std::vector<int>(out, out + n);
}

} // namespace

TEST(SquareAttackers, OwnKingSquareAndPawnRanks)
{
    TChessboard b = BoardFromFen("4k3/8/8/8/8/8/8/4K3 w");
    uint8_t out = 0;
    ASSERT_TRUE(b.FindBlackAttackerIncludingKing(F("e8"), R("e8"), &out));
    EXPECT_EQ(out, S("e8"));
    ASSERT_TRUE(b.FindWhiteAttackerIncludingKingMarkPinned(F("e1"), R("e1"), &out));
    EXPECT_EQ(out, S("e1"));

    // Black pawns on the seventh rank attack the sixth; none attacks ranks 7 and 8.
    TChessboard p = BoardFromFen("4k3/pppppppp/8/8/8/8/PPPPPPPP/4K3 w");
    EXPECT_TRUE(p.FindBlackPieceAttackingSquare(F("d6"), R("d6"), &out));
    EXPECT_FALSE(p.FindBlackPieceAttackingSquare(F("d7"), R("d7"), &out));
    EXPECT_FALSE(p.FindWhitePieceAttackingSquare(F("d2"), R("d2"), &out));
    EXPECT_TRUE(p.FindWhitePieceAttackingSquare(F("d3"), R("d3"), &out));
    // A pawn directly in front of the square does not attack it.
    TChessboard front = BoardFromFen("4k3/8/8/3p4/8/8/8/4K3 w");
    EXPECT_FALSE(front.FindBlackPieceAttackingSquare(F("d4"), R("d4"), &out));
}

TEST(SquareAttackers, PinnedMenAndBatteries)
{
    // Rook d6 pinned by Rh6 against Ka6; queen d8 behind it.
    TChessboard b = BoardFromFen("3q4/8/k2r3R/8/8/8/8/4K3 w");
    uint8_t out[32];
    EXPECT_FALSE(b.FindBlackPieceAttackingSquare(F("d4"), R("d4"), out));
    EXPECT_EQ(b.ListBlackPiecesAttackingSquareDirect(F("d4"), R("d4"), out), 0);
    int n = b.ListBlackPiecesAttackingSquare(F("d4"), R("d4"), out);
    EXPECT_EQ(List(out, n), std::vector<int>({S("d8") + 128}));
    n = b.ListBlackPiecesAttackingSquareExt(F("d4"), R("d4"), out);
    EXPECT_EQ(List(out, n), std::vector<int>({S("d6") + 64, S("d8") + 128}));
    ASSERT_TRUE(b.FindBlackPieceAttackingSquareMarkPinned(F("d4"), R("d4"), out));
    EXPECT_EQ(out[0], S("d6") + 64);
    // Along its pin line the rook is free.
    EXPECT_TRUE(b.FindBlackPieceAttackingSquare(F("h6"), R("h6"), out));
    EXPECT_EQ(out[0], S("d6"));

    // Pawn c5, bishop b6, queen a7 against d4.
    TChessboard c = BoardFromFen("4k3/q7/1b6/2p5/8/8/8/4K3 w");
    n = c.ListBlackPiecesAttackingSquareDeep(F("d4"), R("d4"), out);
    EXPECT_EQ(List(out, n), std::vector<int>({S("c5"), S("b6") + 128, S("a7") + 128}));
    n = c.ListBlackPiecesAttackingSquareDirect(F("d4"), R("d4"), out);
    EXPECT_EQ(List(out, n), std::vector<int>({S("c5")}));
}

TEST(SquareAttackers, ScanOrder)
{
    uint8_t out[32];
    TChessboard knights = BoardFromFen("k7/8/2n1n3/1n3n2/8/1n3n2/2n1n3/7K w");
    int n = knights.ListBlackPiecesAttackingSquareDirect(F("d4"), R("d4"), out);
    EXPECT_EQ(List(out, n), std::vector<int>({S("c2"), S("e2"), S("b3"), S("f3"), S("b5"), S("f5"), S("c6"), S("e6")}));

    TChessboard bishops = BoardFromFen("k7/8/8/2b1b3/8/2b1b3/8/7K w");
    n = bishops.ListBlackPiecesAttackingSquareDirect(F("d4"), R("d4"), out);
    EXPECT_EQ(List(out, n), std::vector<int>({S("e5"), S("c5"), S("e3"), S("c3")}));
    TChessboard white = BoardFromFen("k7/8/8/2B1B3/8/2B1B3/8/7K w");
    white.m_bWhitePieceSquaresValid = 0;
    n = white.ListWhitePiecesAttackingSquareDirect(F("d4"), R("d4"), out);
    EXPECT_EQ(List(out, n), std::vector<int>({S("e5"), S("e3"), S("c5"), S("c3")}));
    TChessboard rooks = BoardFromFen("k7/8/8/3r4/2r1r3/3r4/8/7K w");
    n = rooks.ListBlackPiecesAttackingSquareDirect(F("d4"), R("d4"), out);
    EXPECT_EQ(List(out, n), std::vector<int>({S("d3"), S("d5"), S("c4"), S("e4")}));

    // White knights come from the tracked slots while they are valid.
    TChessboard tracked = BoardFromFen("k7/8/4N3/8/8/8/2N5/7K w");
    tracked.m_whiteKnightSquares[0] = static_cast<uint8_t>(S("e6"));
    tracked.m_whiteKnightSquares[1] = static_cast<uint8_t>(S("c2"));
    ASSERT_TRUE(tracked.FindWhitePieceAttackingSquare(F("d4"), R("d4"), out));
    EXPECT_EQ(out[0], S("e6"));
    tracked.m_bWhitePieceSquaresValid = 0;
    ASSERT_TRUE(tracked.FindWhitePieceAttackingSquare(F("d4"), R("d4"), out));
    EXPECT_EQ(out[0], S("c2"));
}

TEST(RayTests, Cases)
{
    TChessboard b = BoardFromFen("k7/8/8/8/3R1r1Q/8/8/B6K w");
    EXPECT_FALSE(b.IsWhiteRookLineAttackedFrom(F("d4"), R("d4"), 1, 0));
    EXPECT_TRUE(b.IsWhiteRookLineAttackedFrom(F("h1"), R("h1"), 0, 1));
    TChessboard empty = BoardFromFen("k7/8/8/8/8/8/8/7K w");
    EXPECT_EQ(empty.FindWhiteBishopLineAttackerFrom(0, 0, 1, 1), 255);
    EXPECT_EQ(b.FindWhiteBishopLineAttackerFrom(F("d4"), R("d4"), -1, -1), S("a1"));

    TChessboard knights = BoardFromFen("7k/5p2/6p1/8/8/8/8/K7 w");
    EXPECT_TRUE(AreKnightSquaresAllBlack(knights, F("h8"), R("h8"), 0));
    TChessboard king = BoardFromFen("8/5p2/6k1/8/8/8/8/K7 w");
    EXPECT_FALSE(AreKnightSquaresAllBlack(king, F("h8"), R("h8"), 0));
    EXPECT_TRUE(AreKnightSquaresAllBlack(king, F("h8"), R("h8"), 1));

    TChessboard values = BoardFromFen("k7/8/8/6N1/8/2n5/1b6/7K w");
    uint8_t list1[] = {static_cast<uint8_t>(S("d5") + 128), static_cast<uint8_t>(S("c3"))};
    EXPECT_EQ(PickLeastValuablePieceSquare(values, 2, list1), S("c3"));
    uint8_t list2[] = {static_cast<uint8_t>(S("e5") + 64)};
    EXPECT_EQ(PickLeastValuablePieceSquare(values, 1, list2), 255);
    uint8_t list3[] = {static_cast<uint8_t>(S("b2")), static_cast<uint8_t>(S("g5"))};
    EXPECT_EQ(PickLeastValuablePieceSquare(values, 2, list3), S("b2"));
    EXPECT_EQ(PickLeastValuablePieceSquare(values, 0, list3), 255);
    // A man flagged as pinned counts toward a target on a free line from it,
    // itself on an open line of its king; the rear of a battery never.
    TChessboard pinned = BoardFromFen("k7/8/8/8/8/8/1N6/K7 w");
    uint8_t list4[] = {static_cast<uint8_t>(S("b2") + 64)};
    EXPECT_EQ(SelectCheapestPiece(pinned, 1, list4, S("d4")), S("b2"));
    EXPECT_EQ(SelectCheapestPiece(pinned, 1, list4, S("c4")), 255);
    uint8_t list5[] = {static_cast<uint8_t>(S("b2") + 128)};
    EXPECT_EQ(SelectCheapestPiece(pinned, 1, list5, S("d4")), 255);

    TChessboard rook = BoardFromFen("k7/8/8/8/8/8/P7/Rn5K w");
    EXPECT_EQ(CountOrthogonalNeighboursNotOwn(rook, S("a1")), 1);
    EXPECT_EQ(CountDiagonalNeighboursNotOwn(rook, S("a1")), 1);

    TChessboard lines = BoardFromFen("k7/8/8/8/8/8/r3K3/8 w");
    EXPECT_FALSE(IsSquareAttackedByBlack(lines, F("f2"), R("f2")));
    EXPECT_TRUE(lines.IsSquareAttackedByBlackWithout(F("f2"), R("f2"), S("e2")));
    EXPECT_TRUE(lines.IsSquareAttackedByBlackPieceWithout(F("f2"), R("f2"), S("e2")));
}

TEST(EnPassantLines, Cases)
{
    struct TCase {
        const char* fen;
        const char* move;
        bool exposes, illegal;
    };
    const TCase cases[] = {
        {"7k/8/8/K2Pp2r/8/8/8/8 w - e6 0 1", "d5e6", true, true},
        {"7k/8/8/K2PpNr1/8/8/8/8 w - e6 0 1", "d5e6", false, false},
        {"7k/6b1/8/3Pp3/8/2K5/8/8 w - e6 0 1", "d5e6", true, true},
        {"3r3k/8/8/3Pp3/8/8/8/3K4 w - e6 0 1", "d5e6", false, true},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TRootPosition p(c.fen);
        TMove m = MoveOf(c.move);
        EXPECT_EQ(p.Root().DoesWhiteEnPassantExposeKing(m), c.exposes);
        EXPECT_EQ(p.Root().IsWhiteEnPassantIllegal(m), c.illegal);
    }
    // Black's mirror: the rank opens to a white rook.
    TRootPosition black("8/8/8/8/R2pP1k1/8/8/K7 b - e3 0 1");
    EXPECT_TRUE(black.Root().IsBlackEnPassantIllegal(MoveOf("d4e3")));

    struct TDiscovery {
        const char* fen;
        const char* move;
        bool discovers;
    };
    const TDiscovery discoveries[] = {
        {"8/8/8/R3pP1k/8/8/8/K7 w - e6 0 1", "f5e6", true},
        {"8/6k1/8/3pP3/8/2B5/8/K7 w - d6 0 1", "e5d6", true},
        {"8/6k1/8/3pP3/5p2/2B5/8/K7 w - d6 0 1", "e5d6", true},
        {"8/6k1/5p2/3pP3/8/2B5/8/K7 w - d6 0 1", "e5d6", false},
        {"7k/8/8/3pP3/8/8/8/K7 w - d6 0 1", "e5d6", false},
        // The pawn landing on the king's diagonal shuts it, between or beyond.
        {"8/2k5/8/3pP3/8/6B1/8/K7 w - d6 0 1", "e5d6", false},
        {"8/2B5/8/3pP3/8/6k1/8/K7 w - d6 0 1", "e5d6", false},
        // The taken pawn's square opens a diagonal only up to a man between it and the king.
        {"8/5k2/8/3pP3/8/1B6/8/K7 w - d6 0 1", "e5d6", true},
        {"8/5k2/4n3/3pP3/8/1B6/8/K7 w - d6 0 1", "e5d6", false},
    };
    for (const TDiscovery& d : discoveries) {
        SCOPED_TRACE(d.fen);
        TRootPosition p(d.fen);
        TChessboard& n = p.Root();
        unsigned char before[sizeof(TChessboard)];
        std::memcpy(before, &n, sizeof n);
        EXPECT_EQ(n.DoesWhiteEnPassantDiscoverCheck(MoveOf(d.move)), d.discovers);
        const TMove m = MoveOf(d.move);
        EXPECT_EQ(n.DoesWhiteEnPassantDiscoverCheck(m.m_from & 7, m.m_from >> 3), d.discovers);
        EXPECT_EQ(std::memcmp(before, &n, sizeof n), 0);
    }
    // Black's mirror: the knight on c2 shuts the diagonal from the white king to e4.
    TRootPosition shut("7k/8/6b1/8/3pP3/8/2N5/1K6 b - e3 0 1");
    EXPECT_FALSE(shut.Root().DoesBlackEnPassantDiscoverCheck(F("d4"), R("d4")));
    TRootPosition open("7k/8/6b1/8/3pP3/8/8/1K6 b - e3 0 1");
    EXPECT_TRUE(open.Root().DoesBlackEnPassantDiscoverCheck(F("d4"), R("d4")));
}

TEST(WhitePawnCaptures, Cases)
{
    // A pawn attacks empty and own squares alike; ranks 1 and 2 never.
    TChessboard b = BoardFromFen("k7/8/8/8/8/1P1P4/P7/7K w");
    EXPECT_TRUE(b.CanWhitePawnCaptureOn(F("c4"), R("c4")));
    EXPECT_EQ(b.FindWhitePawnCapturingOn(F("c4"), R("c4")), 64);
    EXPECT_EQ(b.FindWhitePawnCapturingOn(F("a4"), R("a4")), S("b3"));
    EXPECT_TRUE(b.CanWhitePawnCaptureOn(F("b3"), R("b3")));
    EXPECT_FALSE(b.CanWhitePawnCaptureOn(F("b2"), R("b2")));
    EXPECT_EQ(b.FindWhitePawnCapturingOn(F("b1"), R("b1")), 255);
    EXPECT_EQ(b.FindWhitePawnCapturingOn(F("e4"), R("e4")), S("d3"));

    // A pawn pinned on a diagonal takes along it, not off it.
    TChessboard pinned = BoardFromFen("k7/8/8/4b3/8/2P5/1K6/8 w");
    EXPECT_TRUE(pinned.CanWhitePawnCaptureOn(F("d4"), R("d4")));
    EXPECT_FALSE(pinned.CanWhitePawnCaptureOn(F("b4"), R("b4")));
    // An a-file pawn beside its king on the rank cannot be pinned along it.
    TChessboard edge = BoardFromFen("k7/8/8/8/8/8/PK5r/8 w");
    EXPECT_TRUE(edge.CanWhitePawnCaptureOn(F("b3"), R("b3")));

    // Only bishops, and only the first man of each diagonal.
    TChessboard bishops = BoardFromFen("k7/8/8/8/8/2Q5/1B6/7K w");
    EXPECT_FALSE(bishops.CanWhiteBishopCaptureOn(F("d4"), R("d4")));
    EXPECT_TRUE(bishops.CanWhiteBishopCaptureOn(F("c3"), R("c3")));
    EXPECT_TRUE(bishops.CanWhiteBishopCaptureOn(F("a1"), R("a1")));

    TChessboard mobile = BoardFromFen("k7/8/8/3p4/3P4/1p6/PP6/K6r w");
    EXPECT_EQ(CountWhitePawnsWithLegalMove(mobile), 1); // b2 is blocked, a2 takes b3, d4 is blocked
}

TEST(FlightSquares, WhiteKing)
{
    TChessboard b = BoardFromFen("7k/8/8/8/8/8/8/r5K1 w");
    EXPECT_EQ(CountWhiteKingFreeSquares(b), 4); // f2, g2, h2 and h1 behind the king
    EXPECT_TRUE(HasWhiteKingSafeSquare(b));
    TChessboard boxed = BoardFromFen("7k/8/8/8/8/8/5PPP/r5K1 w");
    EXPECT_EQ(CountWhiteKingFreeSquares(boxed), 1); // h1
    EXPECT_FALSE(HasWhiteKingFlightSquare(boxed));
}

// A check that only a man stepping between can meet: the king boxed in,
// the checker out of reach.  A man pinned against the king cannot step off
// the pin line.
TEST(CheckAnswers, AManSteppingBetween)
{
    const struct {
        const char* fen;
        bool bAnswered;
    } cases[] = {
        {"3R4/8/7k/8/8/8/PP6/K6r w", true},     // Rd8-d1
        {"7k/8/8/8/8/8/PP6/K6r w", false},      // mated
        {"1r5k/8/8/8/8/2N5/P7/K6r w", true},    // Nc3-b1 or -d1
        {"1r5k/8/8/4b3/8/2N5/P7/K6r w", false}, // the knight is pinned by Be5
    };
    for (const auto& c : cases) {
        TChessboard b = BoardFromFen(c.fen);
        ASSERT_NE(b.m_whiteKingChecker, NO_CHECK) << c.fen;
        EXPECT_EQ(CanWhiteAnswerCheck(b), c.bAnswered) << c.fen;
    }
}

// The man on d1 moves as a queen; the lines to c1, c2, d2 and e1 are shut by
// White's own men, f3 ends the diagonal after e2, next to the black king.
TEST(CheckAnswers, AQueensSafeLine)
{
    const struct {
        const char* fen;
        bool bSafe;
    } cases[] = {
        {"8/8/8/8/8/4kP2/2PNq3/2BQK3 w", true},  // the black queen is taken, defended or not
        {"8/8/8/8/8/4kP2/2PN4/2BQK3 w", true},   // e2: the king guards it beside the queen
        {"8/8/8/8/8/4kP2/2PN4/2BRK3 w", false},  // a rook does not guard e2: the king alone
    };
    for (const auto& c : cases) {
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(HasWhiteQueenSafeLine(b, S("d1")), c.bSafe) << c.fen;
    }
}

TEST(FlightSquares, BlackKing)
{
    TChessboard corner = BoardFromFen("R6k/8/6K1/8/8/8/8/8 w");
    EXPECT_FALSE(HasKingFlightSquare(corner, F("h8"), R("h8")));
    TChessboard loose = BoardFromFen("6Nk/8/6K1/8/8/8/8/8 w");
    EXPECT_TRUE(HasKingFlightSquare(loose, F("h8"), R("h8")));

    // A rook behind the king on its rank: counted with the king in place only.
    TChessboard rank = BoardFromFen("8/8/8/R2k4/8/8/8/K7 w");
    EXPECT_EQ(CountBlackKingFlightSquares(rank), 7);
    EXPECT_EQ(CountBlackKingFlightSquaresAround(rank, F("d5"), R("d5")), 6);
    TChessboard a1 = BoardFromFen("7K/8/8/8/8/8/8/k7 w");
    EXPECT_EQ(CountBlackKingFlightSquares(a1), 3);
    TChessboard guarded = BoardFromFen("8/8/8/8/8/8/1Q6/k1K5 w");
    EXPECT_EQ(CountBlackKingFlightSquares(guarded), 0);
    TChessboard hanging = BoardFromFen("8/8/8/8/8/8/1Q6/k6K w");
    EXPECT_EQ(CountBlackKingFlightSquares(hanging), 1);

    EXPECT_EQ(FindDiagonalNeighbourNextToBlackKing(a1, S("c1")), S("b2"));
    EXPECT_EQ(FindDiagonalNeighbourNextToBlackKing(a1, S("h8")), 255);
    EXPECT_EQ(FindDiagonalNeighbourNextToBlackKing(a1, S("b1")), S("a2"));
}

TEST(FlightSquares, PressureOnTheBlackKing)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool bears;
    };
    const TCase cases[] = {
        {"4k3/8/4P3/8/8/8/8/K7 w", "e6", true},
        {"4k3/8/8/4P3/8/8/8/K7 w", "e5", false},
        {"8/8/4k3/8/8/1N6/8/K7 w", "b3", false},
        {"8/8/4k3/8/8/2N5/8/K7 w", "c3", true},
        {"4k3/R7/8/8/8/8/8/K7 w", "a7", true},
        {"4k3/r7/8/8/8/8/8/K7 w", "a7", true},
        {"4k3/Rp6/8/8/8/8/8/K7 w", "a7", false},
        {"4k3/8/8/8/B7/8/8/K7 w", "a4", true},
        {"4k3/8/8/8/B7/1p6/8/K7 w", "a4", true},
        {"4k3/8/8/1p6/B7/8/8/K7 w", "a4", false},
        {"4k3/8/8/8/8/8/8/K6Q w", "h1", false},
        {"4k3/8/8/8/8/8/8/K3Q3 w", "e1", true},
    };
    for (const TCase& c : cases) {
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(DoesPieceBearOnBlackKing(b, F(c.square), R(c.square)), c.bears) << c.fen;
    }

    TChessboard rook = BoardFromFen("1k6/8/8/8/8/8/8/R6K w");
    EXPECT_EQ(RateRookSquareAgainstBlackKing(rook, S("c8")), 2);
    EXPECT_EQ(RateRookSquareAgainstBlackKing(rook, S("a1")), 1);
    TChessboard blocked = BoardFromFen("1k6/8/8/8/P7/8/8/R6K w");
    EXPECT_EQ(RateRookSquareAgainstBlackKing(blocked, S("a1")), 0);

    // Black to move: a defended rook beside the king confines it; an undefended one does not.
    TRootPosition defended("8/8/8/8/8/8/8/kRK5 b - - 0 1");
    EXPECT_TRUE(DoesWhiteRookConfineBlackKing(defended.Root()));
    TRootPosition loose("8/8/8/8/8/8/8/kR5K b - - 0 1");
    EXPECT_FALSE(DoesWhiteRookConfineBlackKing(loose.Root()));
}

TEST(BlackKingNeighbourhood, Cases)
{
    EXPECT_FALSE(HasBlackKingFewOwnNeighboursInPawnEnding(BoardFromFen("7k/7p/8/8/8/8/P7/K7 w")));
    EXPECT_TRUE(HasBlackKingFewOwnNeighboursInPawnEnding(BoardFromFen("6k1/7p/8/8/8/8/P7/K7 w")));
    EXPECT_FALSE(HasBlackKingFewOwnNeighboursInPawnEnding(BoardFromFen("6k1/8/8/8/8/8/P7/K6R w")));
    EXPECT_FALSE(HasBlackKingFewOwnNeighboursInPawnEnding(BoardFromFen("6k1/8/8/8/8/8/8/K7 w")));
    EXPECT_FALSE(HasBlackKingFewOwnNeighbours(BoardFromFen("6k1/5pp1/8/8/8/8/8/K7 w")));
    EXPECT_TRUE(HasBlackKingFewOwnNeighbours(BoardFromFen("8/8/3ppp2/4k3/8/8/8/K7 w")));

    EXPECT_FALSE(IsBlackKingCornerPocketFree(BoardFromFen("8/8/8/k7/8/8/8/K7 w")));
    EXPECT_TRUE(IsBlackKingCornerPocketFree(BoardFromFen("k7/8/8/8/8/8/8/K7 w")));
    EXPECT_FALSE(IsBlackKingCornerPocketFree(BoardFromFen("k7/8/8/8/8/8/8/K6B w")));
    EXPECT_FALSE(IsBlackKingCornerPocketFree(BoardFromFen("k7/1p6/8/8/8/8/8/K7 w")));

    TRootPosition quiet("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(CountFlightSquaresAfterForcedExchange(quiet.Root()), 255);
    EXPECT_EQ(FindForcedExchange(quiet.Root()), nullptr);
    // The rook takes the lone queen, which attacks it, and the e6 pawn takes
    // back; the a-pawn keeps White's mating material.
    TRootPosition exchange("7k/8/4p3/3q4/8/8/P7/3R2K1 w - - 0 3");
    const TChessboard* after = FindForcedExchange(exchange.Root());
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_squares[SquareOf("d5")], BLACK_PAWN);
    EXPECT_EQ(after->m_nWhiteRooks + after->m_nBlackQueens, 0);
    EXPECT_EQ(CountFlightSquaresAfterForcedExchange(exchange.Root()), 3);

    // Every neighbour on the board holds a black man: three in the corner,
    // five on the edge, eight inside; one empty or white square is enough.
    for (const auto& [fen, bBlocked] : std::vector<std::pair<const char*, bool>>{
             {"6rk/6pp/8/8/8/8/8/K7 w", true},
             {"6rk/6p1/8/8/8/8/8/K7 w", false},
             {"3rkb2/3ppp2/8/8/8/8/8/K7 w", true},
             {"8/8/3pnp2/3pkp2/3pBp2/8/8/K7 w", false},
             {"8/8/3pnp2/3pkp2/3ppp2/8/8/K7 w", true}}) {
        TChessboard board = BoardFromFen(fen);
        EXPECT_EQ(IsBlackKingSurroundedByOwnPieces(board), bBlocked) << fen;
    }

    EXPECT_TRUE(IsBlackKingCrowdedIn(BoardFromFen("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w")));
    EXPECT_FALSE(IsBlackKingCrowdedIn(BoardFromFen("4k3/pppppppp/8/8/8/8/8/4K3 w"))); // eight men only
    EXPECT_FALSE(IsBlackKingCrowdedIn(BoardFromFen("r6r/pppppppp/8/8/4k3/8/8/4K3 w")));

    // No check and no man near the king but the pawn on f5, which reaches g6.
    TRootPosition control("7k/8/8/5P2/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(control.Root().CountWhiteControlNearBlackKing(0, 0), 1);
    // The score starts from the checks Black cannot answer by taking the
    // checking man: with the knight on b6 guarding a8, Ra8+ no longer counts
    // (the knight stands far from the king's box, Rh1+ counts in both).
    TRootPosition twoChecks("7k/8/8/8/8/8/8/R1K5 w - - 0 1");
    TRootPosition oneGuarded("7k/8/1n6/8/8/8/8/R1K5 w - - 0 1");
    EXPECT_EQ(twoChecks.Root().CountWhiteControlNearBlackKing(0, 0),
              oneGuarded.Root().CountWhiteControlNearBlackKing(0, 0) + 1);
}

TEST(QuickWhiteMove, Refusals)
{
    // One-colour play, mode 1: White moves onto light squares only.
    {
        TRootPosition p("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1");
        p.Root().m_moveFlags = 1;
        TChessboard& child = CopyToChildSlot(p.Root());
        TMove dark = MoveOf("e1d2");
        EXPECT_FALSE(child.MakeWhiteMoveQuick(dark));
        TChessboard& again = CopyToChildSlot(p.Root());
        TMove doubleStep = MoveOf("e2e4");
        EXPECT_FALSE(again.MakeWhiteMoveQuick(doubleStep));
        TChessboard& light = CopyToChildSlot(p.Root());
        TMove f1 = MoveOf("e1f1");
        EXPECT_TRUE(light.MakeWhiteMoveQuick(f1));
    }
    // Taking Black's last man: one bishop or two of one colour are refused.
    struct TCase {
        const char* fen;
        const char* move;
        bool made;
    };
    const TCase bare[] = {
        {"4k3/8/8/3n4/8/1B6/8/4K3 w - - 0 1", "b3d5", false},
        {"4k3/8/8/3n4/8/1B6/B7/4K3 w - - 0 1", "b3d5", false},
        {"4k3/8/8/3n4/8/1B6/8/2B1K3 w - - 0 1", "b3d5", true},
    };
    for (const TCase& c : bare) {
        TRootPosition p(c.fen);
        TChessboard& child = CopyToChildSlot(p.Root());
        TMove m = MoveOf(c.move);
        EXPECT_EQ(child.MakeWhiteMoveQuick(m), c.made) << c.fen;
        if (c.made) {
            EXPECT_TRUE(child.m_nodeFlags & NF_BLACK_BARE_KING);
        }
    }
    // En passant that empties the fifth rank between the king and a rook.
    {
        TRootPosition p("7k/8/8/K2Pp2r/8/8/8/8 w - e6 0 1");
        TChessboard& child = CopyToChildSlot(p.Root());
        TMove m = MoveOf("d5e6");
        EXPECT_FALSE(child.MakeWhiteMoveQuick(m));
    }
    // Castling after the rook has left h1 and come back along the line.
    {
        TRootPosition p("4k3/8/8/8/8/8/8/4K2R w K - 0 1");
        TChessboard* n = PlayMove(p.Root(), "h1h2");
        n = PlayMove(*n, "e8d8");
        n = PlayMove(*n, "h2h1");
        n = PlayMove(*n, "d8e8");
        ASSERT_NE(n, nullptr);
        TChessboard& child = CopyToChildSlot(*n);
        TMove castle = MoveOf("e1g1");
        EXPECT_FALSE(child.MakeWhiteMoveQuick(castle));
    }
    // Single-queen mate: the king on a listed square stays.
    {
        TRootPosition p("4k3/8/8/8/8/8/8/4K2Q w - - 0 1");
        p.Root().m_specialHeuristics = SH_SINGLEQUEENMATE;
        TSquareList64& held = p.Stack().Fields().m_SingleQueenForbiddenSquares;
        held.m_squares[0] = static_cast<uint8_t>(S("e1"));
        held.m_nCount = 1;
        TChessboard& child = CopyToChildSlot(p.Root());
        TMove m = MoveOf("e1d2");
        EXPECT_FALSE(child.MakeWhiteMoveQuick(m));
    }
}

TEST(QuickWhiteMove, WrongBishopFlag)
{
    // White's last pawn takes and promotes to a bishop: no pawn remains.
    TRootPosition p("1n5k/P7/8/8/8/8/8/1B2K3 w - - 0 1");
    TChessboard& child = CopyToChildSlot(p.Root());
    TMove m = MoveOf("a7b8b");
    ASSERT_TRUE(child.MakeWhiteMoveQuick(m));
    EXPECT_FALSE(child.m_kingFlags & KF_WRONG_BISHOP);
    // A capture leaving a rook pawn and a bishop of the wrong colour sets it.
    TRootPosition q("7k/8/8/8/8/1n6/P7/K3B3 w - - 0 1");
    TChessboard& take = CopyToChildSlot(q.Root());
    TMove capture = MoveOf("a2b3");
    ASSERT_TRUE(take.MakeWhiteMoveQuick(capture));
    EXPECT_FALSE(take.m_kingFlags & KF_WRONG_BISHOP); // the pawn left the rook file
    TRootPosition r("7k/8/8/8/8/8/P7/K1n1B3 w - - 0 1");
    TChessboard& bishop = CopyToChildSlot(r.Root());
    TMove takes = MoveOf("e1c1");
    ASSERT_TRUE(bishop.MakeWhiteMoveQuick(takes));
    EXPECT_TRUE(bishop.m_kingFlags & KF_WRONG_BISHOP); // c1 is dark, a8 light
}

TEST(QuickWhiteMove, InPlaceDoubleCheck)
{
    // Rd4-d8 checks and uncovers Ba1: the queen could take the rook in a
    // single check, not in a double one.
    TRootPosition p("q6k/7p/8/8/3R4/8/8/B3K3 w - - 0 1");
    TChessboard& n = p.Root();
    unsigned char before[sizeof(TChessboard)];
    std::memcpy(before, &n, sizeof n);
    EXPECT_TRUE(IsMateByRookMove(n, F("d4"), R("d4"), F("d8"), R("d8")));
    EXPECT_EQ(std::memcmp(before, &n, sizeof n), 0);
    EXPECT_TRUE(IsMateByMove(n, S("d4"), S("d8")));
    // Without the bishop the queen takes.
    TRootPosition q("q6k/7p/8/8/3R4/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(IsMateByRookMove(q.Root(), F("d4"), R("d4"), F("d8"), R("d8")));
}

// A capture is tested as the maker makes it: in one-colour play on the light
// squares Rb1xb8 (a dark square) is refused, so it mates nothing, while the
// same capture without that play mates.
TEST(QuickWhiteMove, ACaptureIsTestedAsTheMakerMakesIt)
{
    TRootPosition p("1n5k/8/6K1/8/8/8/8/1R6 w - - 0 1");
    TChessboard& n = p.Root();
    EXPECT_TRUE(IsMateByRookMove(n, F("b1"), R("b1"), F("b8"), R("b8")));
    n.m_moveFlags = static_cast<uint8_t>((n.m_moveFlags & ~MF_ONE_COLOR_MASK) | 1);
    EXPECT_FALSE(IsMateByMove(n, S("b1"), S("b8")));
    EXPECT_FALSE(IsMateByRookMove(n, F("b1"), R("b1"), F("b8"), R("b8")));
}

TEST(SquareReach, Cases)
{
    // Double check: only a free square next to the king.
    TRootPosition d("4k3/4q3/8/8/8/8/8/4K3 b - - 0 1");
    TChessboard& dc = d.Root();
    dc.m_blackKingChecker = DOUBLE_CHECK;
    EXPECT_FALSE(IsBlackMoveLegal(dc, F("e2"), R("e2"), NO_SQUARE));
    EXPECT_TRUE(IsBlackMoveLegal(dc, F("d8"), R("d8"), NO_SQUARE));

    // A defended white man next to the king; lifting its defender frees it.
    TRootPosition p("4k3/4Q3/8/8/8/8/4R3/4K3 b - - 0 1");
    TChessboard& n = p.Root();
    EXPECT_FALSE(IsBlackMoveLegal(n, F("e7"), R("e7"), NO_SQUARE));
    EXPECT_TRUE(IsBlackMoveLegal(n, F("e7"), R("e7"), S("e2")));

    // En passant counts right after the double step only.
    TRootPosition ep("4k3/8/8/8/3pP3/8/8/4K3 b - e3 0 1");
    EXPECT_TRUE(IsBlackMoveLegal(ep.Root(), F("e4"), R("e4"), NO_SQUARE));
    TRootPosition single("4k3/8/8/8/3pP3/8/8/4K3 b - - 0 1");
    EXPECT_FALSE(IsBlackMoveLegal(single.Root(), F("e4"), R("e4"), NO_SQUARE));
    TRootPosition exposing("8/8/8/8/R2pP2k/8/8/4K3 b - e3 0 1");
    EXPECT_FALSE(IsBlackMoveLegal(exposing.Root(), F("e4"), R("e4"), NO_SQUARE));

    TRootPosition two("4k3/8/8/8/8/8/8/R3K2R b - - 0 1");
    EXPECT_FALSE(CanBlackCaptureSingleWhiteMajorPiece(two.Root()));
    TRootPosition one("4k3/8/8/8/8/8/8/r3K2R b - - 0 1");
    EXPECT_FALSE(CanBlackCaptureSingleWhiteMajorPiece(one.Root())); // h1 is out of the rook's reach
    TRootPosition takes("4k3/8/8/8/8/8/8/4K1rR b - - 0 1");
    EXPECT_TRUE(CanBlackCaptureSingleWhiteMajorPiece(takes.Root()));

    TRootPosition guardedByKing("8/8/8/8/8/5k2/4n3/4K3 w - - 0 1");
    EXPECT_FALSE(CanWhiteWinPieceNextToBlackKing(guardedByKing.Root()));
    TRootPosition oneTaker("8/8/8/8/8/8/5nk1/K2N4 w - - 0 1");
    EXPECT_TRUE(CanWhiteWinPieceNextToBlackKing(oneTaker.Root()));
    TRootPosition twoTakers("8/8/8/8/8/7N/5nk1/K2N4 w - - 0 1");
    EXPECT_FALSE(CanWhiteWinPieceNextToBlackKing(twoTakers.Root()));
    TRootPosition defended("8/8/8/8/8/4b3/5nk1/K2N4 w - - 0 1");
    EXPECT_FALSE(CanWhiteWinPieceNextToBlackKing(defended.Root()));
}

TEST(SingleMoveChecks, Cases)
{
    TRootPosition r("4k3/8/8/8/4N3/8/8/K3R3 w - - 0 1");
    EXPECT_TRUE(DoesWhiteMoveGiveCheck(r.Root(), MoveOf("e4c3")));
    TRootPosition b("4k3/8/8/8/4N3/8/8/K3B3 w - - 0 1");
    EXPECT_FALSE(DoesWhiteMoveGiveCheck(b.Root(), MoveOf("e4c3")));
    TRootPosition q("4k3/8/8/8/4Q3/8/8/K3R3 w - - 0 1");
    EXPECT_FALSE(DoesWhiteMoveGiveCheck(q.Root(), MoveOf("e4c3"))); // no discovery test for the queen
    EXPECT_TRUE(DoesWhiteMoveGiveCheck(q.Root(), MoveOf("e4e7")));

    // A promotion checks by the new man from the last rank or by the line
    // the pawn leaves open behind it.
    const struct {
        const char* fen;
        const char* move;
        bool checks;
    } promotions[] = {
        {"8/1P1k4/8/8/8/8/8/K7 w - - 0 1", "b7b8n", true},
        {"8/1P1k4/8/8/8/8/8/K7 w - - 0 1", "b7b8q", false},
        {"8/R1P1k3/8/8/8/8/8/K7 w - - 0 1", "c7c8b", true},
        {"8/2P1k3/8/8/8/8/8/K7 w - - 0 1", "c7c8b", false},
        {"3k4/1P6/8/8/8/8/8/K7 w - - 0 1", "b7b8r", true},
        {"3k4/1P6/8/8/8/8/8/K7 w - - 0 1", "b7b8b", false},
    };
    for (const auto& c : promotions) {
        TRootPosition p(c.fen);
        EXPECT_EQ(DoesWhiteMoveGiveCheck(p.Root(), MoveOf(c.move)), c.checks) << c.fen << " " << c.move;
    }

    TRootPosition castle("8/8/8/5k2/8/8/8/4K2R w K - 0 1");
    EXPECT_TRUE(DoesWhiteMoveGiveCheck(castle.Root(), MoveOf("e1g1")));
    TRootPosition blocked("8/8/8/5k2/8/5p2/8/4K2R w K - 0 1");
    EXPECT_FALSE(DoesWhiteMoveGiveCheck(blocked.Root(), MoveOf("e1g1")));

    TChessboard pawn = BoardFromFen("4k3/8/8/3p4/8/8/8/K7 b");
    TMove toD4 = MoveOf("d5d4");
    EXPECT_TRUE(DoesBlackMoveAttackSquare(pawn, S("e3"), toD4));
    EXPECT_FALSE(DoesBlackMoveAttackSquare(pawn, S("d3"), toD4));
    // A bishop moving away along its diagonal still attacks the square.
    TChessboard bishop = BoardFromFen("4k3/8/8/2b5/8/8/8/K7 b");
    EXPECT_TRUE(DoesBlackMoveAttackSquare(bishop, S("e3"), MoveOf("c5b6")));

    TRootPosition battery("4k3/8/8/8/8/8/3K4/2B5 w - - 0 1");
    TMove out[8];
    EXPECT_GT(ListWhiteKingBatteryMoves(battery.Root(), F("f4"), R("f4"), out), 0);
    TRootPosition shielded("4k3/8/8/8/5n2/8/3K4/2B5 w - - 0 1");
    EXPECT_GT(ListWhiteKingBatteryMoves(shielded.Root(), F("f4"), R("f4"), out), 0);
    TRootPosition between("4k3/8/8/8/5n2/4p3/3K4/2B5 w - - 0 1");
    EXPECT_EQ(ListWhiteKingBatteryMoves(between.Root(), F("f4"), R("f4"), out), 0);
    // Every free step off the line is listed, none onto a white man.
    EXPECT_EQ(ListWhiteKingBatteryMoves(battery.Root(), F("f4"), R("f4"), out), 6);
    TRootPosition ownMan("4k3/8/8/8/8/3P4/3K4/2B5 w - - 0 1");
    const int nOwn = ListWhiteKingBatteryMoves(ownMan.Root(), F("f4"), R("f4"), out);
    EXPECT_EQ(nOwn, 5);
    for (int i = 0; i < nOwn; ++i)
        EXPECT_NE(out[i].m_to, S("d3"));

    TChessboard lines = BoardFromFen("4k3/8/8/8/8/8/2B5/1K6 w");
    EXPECT_TRUE(IsOnOpenLinesToOwnKingAndSquare(lines, S("c2"), S("e4")));
    EXPECT_FALSE(IsOnOpenLinesToOwnKingAndSquare(lines, S("c2"), S("e5")));
    // The man is off its king's lines: no free move along the line.
    TChessboard away = BoardFromFen("4k3/8/8/8/3K4/8/2B5/8 w");
    EXPECT_FALSE(IsOnOpenLinesToOwnKingAndSquare(away, S("c2"), S("e4")));
}

TEST(SinglePieceChecks, Cases)
{
    EXPECT_FALSE(CanBlackPieceGiveCheck(BoardFromFen("4k3/pppppppp/8/8/8/8/8/4K3 b")));
    EXPECT_TRUE(CanBlackPieceGiveCheck(BoardFromFen("4r1k1/8/8/8/4N3/8/8/4K3 b")));
    EXPECT_FALSE(CanBlackPieceGiveCheck(BoardFromFen("4r1k1/8/8/8/4N3/4P3/8/4K3 b")));
    EXPECT_FALSE(CanBlackPieceGiveCheck(BoardFromFen("6k1/8/8/8/8/8/8/1b2K3 b"))); // b1 and e1 differ in colour
    EXPECT_TRUE(CanBlackPieceGiveCheck(BoardFromFen("6k1/8/8/8/8/8/8/2b1K3 b")));
    // A knight pinned against its own king gives nothing.
    EXPECT_TRUE(CanBlackPieceGiveCheck(BoardFromFen("4k3/8/8/8/4n3/8/8/R4K2 b")));
    EXPECT_FALSE(CanBlackPieceGiveCheck(BoardFromFen("4k3/8/8/8/4n3/8/8/4RK2 b")));

    // A queen pinned along a diagonal checks by moving along it.
    TChessboard pinned = BoardFromFen("7k/8/8/8/3b4/8/1Q6/K7 w");
    EXPECT_TRUE(CanWhiteQueenCheckFromSquare(pinned, S("b2")));
    TChessboard offLine = BoardFromFen("6k1/8/8/8/3b4/8/1Q6/K7 w");
    EXPECT_FALSE(CanWhiteQueenCheckFromSquare(offLine, S("b2")));

    // Contact checks: only a covered one that no black man can take.
    TRootPosition covered("7k/8/5K2/8/8/8/8/6Q1 w - - 0 1");
    EXPECT_TRUE(HasSafeContactCheckFromSquare(covered.Root(), S("g1")));
    EXPECT_TRUE(CanWhiteQueenGiveSafeContactCheck(covered.Root()));
    TRootPosition bare("7k/8/8/8/8/8/8/K5Q1 w - - 0 1");
    EXPECT_FALSE(HasSafeContactCheckFromSquare(bare.Root(), S("g1")));
    TRootPosition taken("6rk/8/5K2/8/8/8/8/6Q1 w - - 0 1");
    EXPECT_FALSE(HasSafeContactCheckFromSquare(taken.Root(), S("g1"))); // g7 falls to nobody, g8 holds a rook
    TRootPosition distant("7k/8/8/8/8/8/8/K3Q3 w - - 0 1");
    EXPECT_FALSE(HasSafeContactCheckFromSquare(distant.Root(), S("e1")));

    // A pawn push along the line of the rook behind it, next to the black
    // king and covered by that rook, is no check at all.
    TRootPosition push("4k3/8/4P3/8/8/8/8/K3R3 w - - 0 1");
    EXPECT_FALSE(HasSafeContactCheckFromSquare(push.Root(), S("e6")));

    // With Black to move a queen that already checks is skipped.
    TRootPosition checking("7k/8/8/8/8/8/8/K6Q b - - 0 1");
    EXPECT_FALSE(checking.Root().CanWhiteQueenGiveCheck());

    // Only checks the queen survives count: here every legal queen check
    // can be taken.
    struct {
        const char* fen;
        bool bAnyCheck, bUncapturable;
    } queens[] = {
        {"3N3K/B2bRB2/1Qp4p/1R1pppp1/1P2k3/r3pNP1/2P1P3/b2r3q w - - 0 1", true, false},
        {"4k3/8/8/8/8/8/8/K1Q5 w - - 0 1", true, true},
    };
    for (const auto& c : queens) {
        TRootPosition p(c.fen);
        TMove moves[MOVE_LIST_SIZE];
        bool bAny = false;
        for (int s = 0; s < 64; ++s)
            if (p.Root().m_squares[s] == WHITE_QUEEN)
                bAny |= FilterLegalWhiteMoves(p.Root(), moves, GenerateWhiteCheckingMovesOfPiece(p.Root(), s, moves)) > 0;
        EXPECT_EQ(bAny, c.bAnyCheck) << c.fen;
        EXPECT_EQ(p.Root().CanWhiteQueenGiveCheck(), c.bUncapturable) << c.fen;
    }
}

TEST(CheckingMoveExistence, Cases)
{
    TRootPosition pinned("8/8/8/8/8/3k4/3n4/3QK3 b - - 0 1");
    EXPECT_FALSE(HasBlackCheckingMove(pinned.Root()));
    TRootPosition free("8/8/8/8/8/3k4/3n4/4K3 b - - 0 1");
    EXPECT_TRUE(HasBlackCheckingMove(free.Root()));
    TRootPosition rook("7K/8/8/8/8/r7/8/r3k3 b - - 0 1");
    EXPECT_TRUE(HasBlackCheckingMove(rook.Root()));
    // Promotion on an empty square checking along the first rank.
    TRootPosition promote("8/8/8/8/8/8/5p2/K6k b - - 0 1");
    EXPECT_TRUE(HasBlackCheckingMove(promote.Root()));
    // Castling whose rook checks.
    TRootPosition castle("r3k3/8/8/8/8/8/8/3K4 b q - 0 1");
    EXPECT_TRUE(HasBlackCheckingMove(castle.Root()));
    TRootPosition noCheck("r3k3/p7/8/8/8/8/8/5K2 b q - 0 1");
    EXPECT_FALSE(HasBlackCheckingMove(noCheck.Root()));
}

TEST(PawnTests, Cases)
{
    EXPECT_EQ(GetMinWhitePawnPromotionDistance(BoardFromFen("4k3/8/8/8/8/8/4P3/4K3 w")), 6);
    EXPECT_EQ(GetMinWhitePawnPromotionDistance(BoardFromFen("4k3/8/8/4p3/8/8/4P3/4K3 w")), 8);
    EXPECT_EQ(GetMinWhitePawnPromotionDistance(BoardFromFen("4k3/8/5p2/4p3/8/8/4P3/4K3 w")), 6);
    EXPECT_EQ(GetMinWhitePawnPromotionDistance(BoardFromFen("k7/4P3/8/8/8/8/8/4K3 w")), 1);
    EXPECT_EQ(GetMinWhitePawnPromotionDistance(BoardFromFen("4k3/8/8/8/8/8/8/4K3 w")), 0xFFFF);

    EXPECT_TRUE(CanWhitePawnCapture(BoardFromFen("8/8/8/4k3/3P4/8/8/4K3 w")));
    EXPECT_FALSE(CanWhitePawnCapture(BoardFromFen("8/8/8/3p4/3P4/8/8/k3K3 w")));

    EXPECT_FALSE(AreWhitePawnsOnOneRookFile(BoardFromFen("4k3/8/8/8/8/7P/P7/4K3 w")));
    EXPECT_TRUE(AreWhitePawnsOnOneRookFile(BoardFromFen("4k3/8/8/7P/8/8/7P/4K3 w")));
    EXPECT_TRUE(AreWhitePawnsOnOneRookFile(BoardFromFen("4k3/8/8/8/8/8/8/4K3 w")));

    TRootPosition rankPin("8/8/8/8/8/8/Rp5k/4K3 b - - 0 1");
    EXPECT_FALSE(CanBlackPawnOnSecondRankMove(rankPin.Root()));
    TRootPosition filePin("8/8/8/1k6/8/8/1p6/1R2K3 b - - 0 1");
    EXPECT_FALSE(CanBlackPawnOnSecondRankMove(filePin.Root())); // b1 is taken by the rook: no push
    TRootPosition push("8/8/8/1k6/8/8/1p6/4K2R b - - 0 1");
    EXPECT_TRUE(CanBlackPawnOnSecondRankMove(push.Root()));

    // White to move stops the pawn by a move that attacks b1 from a square
    // Black cannot take, even when no white man can go to b1 itself; the
    // king's moves count only while Black does not attack b1.
    struct TSecondRankCase {
        const char* fen;
        bool bMoves;
        const char* why;
    };
    for (const TSecondRankCase& c : {
             TSecondRankCase{"K7/8/8/4k3/8/7R/1p6/8 w - - 0 1", false, "Rh1 or Rb3 attacks b1 and stays"},
             TSecondRankCase{"K7/8/8/8/3n4/7R/1p4k1/8 w - - 0 1", true, "Rh1 is taken by the king, Rb3 by the knight"},
             TSecondRankCase{"8/8/8/8/8/5k2/1p1K4/8 w - - 0 1", false, "Kc1 or Kc2 attacks b1"},
             TSecondRankCase{"8/8/8/8/8/5k2/1p1K4/r7 w - - 0 1", true, "Black's rook attacks b1: the king's moves do not count"},
         }) {
        TRootPosition p(c.fen);
        EXPECT_EQ(CanBlackPawnOnSecondRankMove(p.Root()), c.bMoves) << c.fen << ": " << c.why;
    }

    TRootPosition covered("r3k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(CanWhitePawnPromoteSafely(covered.Root(), F("b7"), R("b7"))); // b7xa8 is safe
    TRootPosition onlyPush("1r2k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(CanWhitePawnPromoteSafely(onlyPush.Root(), F("b7"), R("b7")));
    TRootPosition free("4k3/1P6/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(CanWhitePawnPromoteSafely(free.Root(), F("b7"), R("b7")));
    EXPECT_FALSE(CanWhitePawnPromoteSafely(free.Root(), F("b7"), 4));

    TChessboard beside = BoardFromFen("4k3/8/8/8/pp6/8/8/4K3 w");
    uint8_t out[2];
    EXPECT_EQ(ListPawnsBesideSquare(beside, MoveOf("a2a4"), out), 1);
    EXPECT_EQ(out[0], S("b4"));
}

TEST(WinningWhitePieces, Cases)
{
    // The queen beside the king is protected only through the king's square.
    TRootPosition q("8/8/8/8/8/8/RkQ5/7K b - - 0 1");
    EXPECT_FALSE(CanBlackWinWhiteQueenOrRook(q.Root(), NO_SQUARE));
    TRootPosition freeQ("8/8/8/8/8/8/2kQ4/7K b - - 0 1");
    EXPECT_TRUE(CanBlackWinWhiteQueenOrRook(freeQ.Root(), NO_SQUARE));
    EXPECT_FALSE(CanBlackWinWhiteQueenOrRook(freeQ.Root(), S("d2")));
    // In check from another man only the king's capture counts.
    TRootPosition check("2R5/3r4/8/8/8/8/2kQ4/5N1K b - - 0 1");
    EXPECT_FALSE(CanBlackWinWhiteQueenOrRook(check.Root(), NO_SQUARE));
    TRootPosition queenChecks("8/3r4/8/8/8/8/2kQ4/5N1K b - - 0 1");
    EXPECT_TRUE(CanBlackWinWhiteQueenOrRook(queenChecks.Root(), NO_SQUARE)); // the rook takes the checker

    // A knight onto a square a black pawn attacks is lost even when White
    // takes back; onto one a black rook attacks only while White cannot.
    TRootPosition pawn("4k3/8/8/8/2p5/8/P2N4/4K3 w - - 0 1");
    EXPECT_TRUE(CanBlackWinMinorPieceAfterMove(pawn.Root(), F("d2"), R("d2"), F("b3"), R("b3")));
    TRootPosition retake("1r2k3/8/8/8/8/8/P2N4/4K3 w - - 0 1");
    EXPECT_FALSE(CanBlackWinMinorPieceAfterMove(retake.Root(), F("d2"), R("d2"), F("b3"), R("b3")));
    TRootPosition lost("1r2k3/8/8/8/8/8/3N4/4K3 w - - 0 1");
    EXPECT_TRUE(CanBlackWinMinorPieceAfterMove(lost.Root(), F("d2"), R("d2"), F("b3"), R("b3")));
    // A pawn below the square could step there, but it cannot take back.
    TRootPosition pushOnly("1r2k3/8/8/8/8/8/1P1N4/4K3 w - - 0 1");
    EXPECT_TRUE(CanBlackWinMinorPieceAfterMove(pushOnly.Root(), F("d2"), R("d2"), F("b3"), R("b3")));
    // A rook taken by a rook that White takes back is not won; by a bishop it is.
    TRootPosition rooks("1r2k3/8/8/8/8/8/P7/1R2K3 w - - 0 1");
    EXPECT_FALSE(CanBlackWinRookAfterMove(rooks.Root(), F("b1"), R("b1"), F("b3"), R("b3")));
    TRootPosition bishop("4k3/8/8/3b4/8/8/P7/1R2K3 w - - 0 1");
    EXPECT_TRUE(CanBlackWinRookAfterMove(bishop.Root(), F("b1"), R("b1"), F("b3"), R("b3")));

    // A rook move that unmasks a bishop's check, two squares from the king.
    TRootPosition unmask("4q3/6k1/8/4R3/8/2B5/8/K7 w - - 0 1");
    EXPECT_FALSE(CanBlackWinRookAfterMove(unmask.Root(), F("e5"), R("e5"), F("e6"), R("e6")));
    TRootPosition masked("4q3/6k1/8/4R3/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(CanBlackWinRookAfterMove(masked.Root(), F("e5"), R("e5"), F("e6"), R("e6")));

    TRootPosition quiet("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    TChessboard* n = PlayMove(quiet.Root(), "a1a7");
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(IsLastCaptureNearBlackKingSafe(*n));
    TRootPosition capture("4k3/3p4/8/8/8/8/8/3RK3 w - - 0 1");
    TChessboard* c = PlayMove(capture.Root(), "d1d7");
    ASSERT_NE(c, nullptr);
    EXPECT_FALSE(IsLastCaptureNearBlackKingSafe(*c)); // the king takes the rook
    TRootPosition guarded("4k3/3p4/8/8/6B1/8/8/3RK3 w - - 0 1");
    TChessboard* g = PlayMove(guarded.Root(), "d1d7");
    ASSERT_NE(g, nullptr);
    EXPECT_TRUE(IsLastCaptureNearBlackKingSafe(*g));
}

TEST(BlackKingFlights, MovesAndReplies)
{
    TRootPosition p("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    TChessboard& n = p.Root();
    EXPECT_EQ(TryMoveAndCountFlightSquares(n, MoveOf("a1a7")), 2);
    // A refused move (the king steps into the rook's file) counts the node itself.
    TRootPosition refused("4k3/8/8/8/8/8/3r4/R3K3 w - - 0 1");
    TChessboard& r = refused.Root();
    EXPECT_EQ(TryMoveAndCountFlightSquares(r, MoveOf("e1d1")), CountBlackKingFlightSquaresAround(r, r.m_blackKingFile, r.m_blackKingRank));

    // The pass is one of Black's replies when Black may pass: both king
    // steps leave one flight square, staying leaves two.
    TRootPosition pass("4k3/R6B/B3K3/8/8/8/8/8 b - - 0 1");
    EXPECT_EQ(GetMaxBlackKingFlightsAfterReply(pass.Root()), 1);
    pass.Root().m_moveFlags = 1;
    EXPECT_EQ(GetMaxBlackKingFlightsAfterReply(pass.Root()), 2);

    // e8 with d8 and f8 free but the seventh rank covered is confined.
    TRootPosition edge("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(HasWhiteMoveConfiningBlackKingToEdge(edge.Root()));
    TRootPosition centre("8/8/8/3k4/8/8/8/R3K3 w - - 0 1");
    EXPECT_FALSE(HasWhiteMoveConfiningBlackKingToEdge(centre.Root()));

    TChessboard empty = BoardFromFen("8/8/8/8/8/8/8/k6K w");
    EXPECT_TRUE(CanBlackKingReachSecondRing(empty));
    TChessboard boxed = BoardFromFen("8/8/8/8/8/2R5/8/k1K5 w");
    EXPECT_FALSE(CanBlackKingReachSecondRing(boxed));

    TChessboard lifted = BoardFromFen("8/8/8/8/8/8/8/k1R4K w");
    EXPECT_EQ(CountFlightSquaresWithSquareEmptied(lifted, F("a1"), R("a1"), S("c1")), 3);
    EXPECT_EQ(CountFlightSquaresWithSquareEmptied(lifted, F("a1"), R("a1"), NO_SQUARE), 2);
}

TEST(SmallPositionTests, PinsOnLines)
{
    struct TCase {
        const char* fen;
        const char* square;
        bool pinned;
    };
    const TCase cases[] = {
        {"4k3/8/8/4n3/8/8/8/K3R3 w", "e5", true},
        {"4k3/8/8/4r3/8/8/8/K3R3 w", "e5", false},
        {"4k3/8/8/4p3/8/8/8/K3R3 w", "e5", false},
        {"4k3/8/8/4p3/4R3/8/8/K7 w", "e5", true},
        {"4k3/8/8/4p3/4N3/8/8/K3R3 w", "e5", false},
        {"4k3/8/2b5/8/B7/8/8/K7 w", "c6", false},
        {"4k3/8/2n5/8/B7/8/8/K7 w", "c6", true},
    };
    for (const TCase& c : cases) {
        TChessboard b = BoardFromFen(c.fen);
        EXPECT_EQ(IsPinnedOnLineToBlackKing(b, F(c.square), R(c.square)), c.pinned) << c.fen;
    }

    TChessboard white = BoardFromFen("4k3/8/8/4r3/8/8/4B3/r2QK3 w");
    TSquareList record;
    CollectPinnedWhitePieces(white, record);
    CollectPinnedWhitePieces(white, record);
    EXPECT_EQ(record.m_nCount, 1);
    EXPECT_EQ(record.m_squares[0], S("e2"));
}

TEST(SmallPositionTests, KingConfinementSwitches)
{
    // The surround assertion confines the king only when the caller counts it.
    const struct {
        uint32_t mask;
        bool bPlain, bWithAssert;
    } cases[] = {
        {0, false, false},
        {SH_KEEPKINGONTHEEDGE, true, true},
        {SH_KEEPKINGWITHINEXTEDGE, true, true},
        {SH_ASSERTBLACKKINGSURROUNDED, false, true},
        {SH_ZUGZWANG | SH_SEASNAKE, false, false},
    };
    TChessboard b = BoardFromFen("4k3/8/8/8/3Q4/8/8/4K3 w");
    for (const auto& c : cases) {
        b.m_specialHeuristics = c.mask;
        EXPECT_EQ(IsKingConfinementHeuristicActive(b, false), c.bPlain) << c.mask;
        EXPECT_EQ(IsKingConfinementHeuristicActive(b, true), c.bWithAssert) << c.mask;
    }
}

TEST(SmallPositionTests, Lists)
{
    TChessboard b = BoardFromFen("4k3/8/8/8/3Q4/8/8/4K3 w");
    uint8_t queenAndKing[] = {static_cast<uint8_t>(S("d4")), static_cast<uint8_t>(S("e1"))};
    EXPECT_FALSE(ContainsPieceCheaperThan(b, 2, queenAndKing, 8));
    uint8_t withEmpty[] = {static_cast<uint8_t>(S("d4")), static_cast<uint8_t>(S("a2"))};
    EXPECT_TRUE(ContainsPieceCheaperThan(b, 2, withEmpty, 8));

    TChessboard diag = BoardFromFen("Q3k3/6p1/8/8/8/2n5/8/4K3 w");
    EXPECT_EQ(FindFirstBlackPieceOnLongDiagonal(diag.m_squares, S("a8")), 255);
    EXPECT_EQ(FindFirstBlackPieceOnLongDiagonal(diag.m_squares, S("h8")), S("c3"));
    EXPECT_EQ(ClampToInnerRange(0), 1);
    EXPECT_EQ(ClampToInnerRange(7), 6);
    EXPECT_EQ(ClampToInnerRange(3), 3);
    // The table against the geometry: a1-h8 is file == rank, h1-a8 is
    // file + rank == 7; the selection and the heuristics dialog read only it.
    for (int s = 0; s < 64; ++s)
        EXPECT_EQ(IsOnLongDiagonal(s), (s & 7) == (s >> 3) || (s & 7) + (s >> 3) == 7) << s;

    TChessboard boxed = BoardFromFen("qn2k3/pp6/8/8/8/8/8/4K3 w");
    EXPECT_TRUE(HasBlackQueenAtMostTwoMoves(boxed, S("a8")));
    TChessboard stuck = BoardFromFen("qn2k3/1p6/P7/8/8/8/8/4K3 w");
    EXPECT_TRUE(HasBlackQueenAtMostTwoMoves(stuck, S("a8"))); // a7 and the capture on a6
    TChessboard free = BoardFromFen("q3k3/8/8/8/8/8/8/4K3 w");
    EXPECT_FALSE(HasBlackQueenAtMostTwoMoves(free, S("a8")));
    EXPECT_FALSE(HasBlackQueenAtMostTwoMoves(stuck, S("b8")));

    TChessboard pawns = BoardFromFen("8/8/8/3k4/3P4/2P5/8/4K3 w");
    EXPECT_TRUE(HasWhitePawnNextToBlackKing(pawns));
    EXPECT_TRUE(IsWhitePawnNextToBlackKingProtected(pawns));
    EXPECT_FALSE(HasBlackPieceNearBlackKing(pawns, 1));
    TChessboard near = BoardFromFen("8/8/8/3k4/8/8/6p1/4K3 w");
    EXPECT_FALSE(HasBlackPieceNearBlackKing(near, 1));
    EXPECT_TRUE(HasBlackPieceNearBlackKing(near, 2));
}

TEST(SmallPositionTests, BlackManNearKingAgreesWithWholeBoardScan)
{
    // The scan of the king's box against every square of the board, for
    // kings in the corners, on the edges and inside, every radius from none
    // to the whole board.
    const char* const fens[] = {
        "k7/8/8/8/8/8/8/6nK w",        "7k/8/8/8/8/8/8/n6K w",    "K7/8/8/8/8/8/8/n6k w",
        "7K/8/8/8/8/8/6b1/7k w",       "8/8/2p5/3k4/8/8/8/4K3 w", "4k3/8/8/8/8/8/r7/7K w",
        "8/8/8/8/3k4/8/7q/K7 w",       "3k4/8/8/8/8/8/8/3K4 w",   "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w",
        "8/8/8/4k3/4P3/4K3/8/8 w",
    };
    for (const char* fen : fens) {
        const TChessboard b = BoardFromFen(fen);
        const int bk = b.BlackKingSquare();
        for (int radius = -1; radius <= 8; ++radius) {
            bool expected = false;
            for (int s = 0; s < 64; ++s) {
                const TPieceCode code = b.m_squares[s];
                expected |= (code & COLOR_BLACK) && (code & KIND_MASK) && s != bk && SquareDistance(s, bk) <= radius + 1;
            }
            EXPECT_EQ(HasBlackPieceNearBlackKing(b, radius), expected) << fen << " radius " << radius;
        }
    }
}

TEST(SmallPositionTests, CapturesAndRecaptures)
{
    // Rb8xb2 takes the only guard of the knight that the rook on d8 attacks.
    TRootPosition hang("1r1rk3/8/8/8/3N4/8/1B5P/4K3 b - - 0 1");
    TChessboard* n = PlayMove(hang.Root(), "b8b2");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(FindWhitePieceLeftHanging(*n), S("d4"));
    TRootPosition held("1r1rk3/8/8/8/3N4/8/1B1R4/4K3 b - - 0 1");
    n = PlayMove(held.Root(), "b8b2");
    ASSERT_NE(n, nullptr);
    EXPECT_EQ(FindWhitePieceLeftHanging(*n), 255);

    TRootPosition checker("4k3/8/8/8/5n2/8/2B5/4K3 b - - 0 1");
    n = PlayMove(checker.Root(), "f4d3");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(CanWhiteCaptureChecker(*n));
    TRootPosition alone("4k3/8/8/8/5n2/8/8/4K3 b - - 0 1");
    n = PlayMove(alone.Root(), "f4d3");
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(CanWhiteCaptureChecker(*n));

    // A pinned knight taken: the queen takes back; the king alone may not.
    TRootPosition queen("4r2k/8/8/7b/8/8/4N3/3QK3 b - - 0 1");
    n = PlayMove(queen.Root(), "h5e2");
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(TestRecaptureOfPinnedPiece(*n));
    n->m_pContext->Fields().m_bDontLetPromotedStrict = 1;
    EXPECT_TRUE(TestRecaptureOfPinnedPiece(*n));
    TRootPosition king("4r2k/8/8/7b/8/8/P3N3/4K3 b - - 0 1");
    n = PlayMove(king.Root(), "h5e2");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(TestRecaptureOfPinnedPiece(*n));

    EXPECT_EQ(FindLoneUnprotectedBlackPawnAttacker(BoardFromFen("7k/8/8/8/3p4/8/8/K7 w"), S("e3")), S("d4"));
    EXPECT_EQ(FindLoneUnprotectedBlackPawnAttacker(BoardFromFen("7k/8/8/2p5/3p4/8/8/K7 w"), S("e3")), 0);
}

TEST(ReachPrimitives, LinesAndPawns)
{
    TChessboard line = BoardFromFen("4k3/8/8/8/8/8/8/R1N4K w");
    EXPECT_TRUE(line.DoesMoveUncoverWhiteLine(MoveOf("c1d3"), S("f1")));
    EXPECT_FALSE(line.DoesMoveUncoverWhiteLine(MoveOf("c1d3"), S("c1")));
    EXPECT_FALSE(line.DoesMoveUncoverWhiteLine(MoveOf("c1d3"), S("f2")));
    EXPECT_TRUE(line.CanPieceReachWithSquareEmptied(S("f1"), S("a1"), S("c1")));
    EXPECT_FALSE(line.CanPieceReach(S("f1"), S("a1")));

    TRootPosition promoted("4k3/8/8/8/8/8/1p6/4K2R b - - 0 1");
    TChessboard* n = PlayMove(promoted.Root(), "b2b1q");
    n = n ? PlayMove(*n, "e1e2") : nullptr;
    n = n ? PlayMove(*n, "b1b5") : nullptr;
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(IsLastMoveByPromotedBlackPiece(*n));
    TRootPosition rook("r3k3/8/8/8/8/8/8/4K3 b - - 0 1");
    n = PlayMove(rook.Root(), "a8a1");
    n = n ? PlayMove(*n, "e1e2") : nullptr;
    n = n ? PlayMove(*n, "a1a5") : nullptr;
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(IsLastMoveByPromotedBlackPiece(*n));

    TChessboard pawns = BoardFromFen("4k3/8/1p6/2p5/8/8/p7/4K3 w");
    EXPECT_TRUE(HasBlackPawnOnFile(pawns, 1));
    EXPECT_FALSE(HasBlackPawnOnFile(pawns, 3));
    EXPECT_EQ(CountBlackPawnsOnFileAbove(pawns, 2, 3), 2); // c5, and b6 on the next file two ranks up
    EXPECT_EQ(CountBlackPawnsOnFileAbove(pawns, 2, 4), 0);
    EXPECT_TRUE(HasBlackPawnAbove(pawns, 3, 3));
    EXPECT_FALSE(HasBlackPawnAbove(pawns, 3, 4));
    TChessboard path = BoardFromFen("8/3K4/8/8/8/8/8/k7 w");
    EXPECT_TRUE(IsWhiteKingNextToPawnPath(path, 2, 5));
    EXPECT_TRUE(IsWhiteKingNextToPawnPath(path, 4, 6));
    EXPECT_FALSE(IsWhiteKingNextToPawnPath(path, 2, 4));

    EXPECT_TRUE(HasBlackPawnNearLowKing(BoardFromFen("8/8/8/8/8/1k6/2p5/7K w")));
    EXPECT_FALSE(HasBlackPawnNearLowKing(BoardFromFen("8/8/8/1k6/8/8/2p5/7K w")));

    TRootPosition release("7k/8/8/8/8/8/1pK5/8 w - - 0 1");
    EXPECT_TRUE(DoesKingMoveReleaseBlackPawn(release.Root(), S("c3")));
    EXPECT_FALSE(DoesKingMoveReleaseBlackPawn(release.Root(), S("c1")));

    // The pawn's way down opens when the rook leaves its file.
    TRootPosition free("7k/8/8/8/3p4/8/8/3R3K w - - 0 1");
    n = PlayMove(free.Root(), "d1a1");
    ASSERT_NE(n, nullptr);
    EXPECT_TRUE(HasBlackPawnFreeAdvance(*n, S("d4")));
    uint8_t record[24] = {static_cast<uint8_t>(S("h8")), static_cast<uint8_t>(S("d4"))};
    record[23] = 2;
    EXPECT_TRUE(HasBlackPawnWithFreeAdvance(*n, record));
    TRootPosition blocked("7k/8/8/8/3p4/3P4/8/3R3K w - - 0 1");
    n = PlayMove(blocked.Root(), "d1a1");
    ASSERT_NE(n, nullptr);
    EXPECT_FALSE(HasBlackPawnFreeAdvance(*n, S("d4")));

    TRootPosition reach("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_TRUE(CanWhiteReachSquareAfterMove(reach.Root(), S("d4"), MoveOf("a1a4")));
    EXPECT_FALSE(CanWhiteReachSquareAfterMove(reach.Root(), S("d4"), MoveOf("a1a2")));
    // A pawn goes straight onto an empty square and takes diagonally.
    const struct {
        const char* fen;
        bool reached;
    } steps[] = {
        {"7k/8/8/8/8/4P3/8/K7 w - - 0 1", true},   // e3-e4
        {"7k/8/8/8/8/3P4/8/K7 w - - 0 1", false},  // d3 takes only
        {"7k/8/8/8/4p3/3P4/8/K7 w - - 0 1", true}, // d3xe4
        {"7k/8/8/8/4p3/4P3/8/K7 w - - 0 1", false},
    };
    for (const auto& c : steps) {
        TRootPosition p(c.fen);
        EXPECT_EQ(CanWhiteReachSquareAfterMove(p.Root(), S("e4"), MoveOf("a1b1")), c.reached) << c.fen;
    }
}

TEST(ReachPrimitives, Cases)
{
    TChessboard b = BoardFromFen("4k3/8/8/3p4/8/8/4P3/4K3 w");
    EXPECT_FALSE(b.CanPieceReach(S("e3"), S("e2")));
    EXPECT_TRUE(b.CanPieceReach(S("d3"), S("e2")));
    EXPECT_TRUE(b.CanPieceReach(S("f3"), S("e2")));
    EXPECT_TRUE(b.CanPieceReach(S("c4"), S("d5")));
    EXPECT_FALSE(b.CanPieceReach(S("d4"), S("d5")));

    TChessboard promote = BoardFromFen("4k3/8/8/8/8/8/1p6/2N4K b");
    EXPECT_EQ(CountBlackPawnMoves(promote, F("b2"), R("b2")), 8);
    TChessboard start = BoardFromFen("4k3/3p4/8/8/8/8/8/4K3 b");
    EXPECT_EQ(CountBlackPawnMoves(start, F("d7"), R("d7")), 2);

    TRootPosition doubleCheck("4k3/3p4/8/8/8/8/8/4K3 b - - 0 1");
    doubleCheck.Root().m_blackKingChecker = DOUBLE_CHECK;
    EXPECT_EQ(doubleCheck.Root().CountAllBlackPawnMoves(), 0);

    TRootPosition steps("k7/8/8/8/8/8/8/7K b - - 0 1");
    EXPECT_FALSE(steps.Root().HasSingleBlackLegalMove());
    TRootPosition step("k7/8/8/8/8/8/8/1R5K b - - 0 1");
    EXPECT_TRUE(step.Root().HasSingleBlackLegalMove());
    TRootPosition pinned("k1N5/1b1N4/2B5/8/8/8/8/7K b - - 0 1");
    EXPECT_TRUE(pinned.Root().HasSingleBlackLegalMove()); // only Bb7xc6 along the pin

    TRootPosition ep("8/8/8/R2pP1k1/8/8/8/K7 w - d6 0 1");
    EXPECT_EQ(ep.Root().FindEnPassantDiscoveredChecker(MoveOf("e5d6")), S("a5"));

    uint8_t list[] = {static_cast<uint8_t>(S("a1")), static_cast<uint8_t>(S("h1") | 0x40), static_cast<uint8_t>(S("e1"))};
    uint8_t count = 3;
    TChessboard rooks = BoardFromFen("4k3/8/8/8/8/8/8/R3K2R w");
    rooks.KeepWhiteRookSquares(list, count);
    EXPECT_EQ(count, 2);
    EXPECT_EQ(list[1], S("h1") | 0x40);
    TChessboard none = BoardFromFen("4k3/8/8/8/8/8/8/4K3 w");
    count = 3;
    none.KeepWhiteRookSquares(list, count);
    EXPECT_EQ(count, 0);
}

TEST(GuardedFigureCounts, RootAndCaptures)
{
    TRootPosition p("n3k3/2p5/1p6/8/8/8/8/R3K3 w q - 0 1");
    TChessboard& root = p.Root();
    TBoardSolveFields& st = p.Stack().Fields();
    EXPECT_EQ(CountSpecialHeuristicPieceTestsN(root), 0);
    st.m_guardedFigures.m_nCount = 1;
    st.m_guardedFigures.m_rootSquares[0] = static_cast<uint8_t>(S("a8"));
    st.m_rootConfinedGuardedCounts[3] = 5;
    EXPECT_EQ(CountSpecialHeuristicPieceTestsN(root), 5) << "at the root the stored count";
    TChessboard* after = PlayMove(root, "e1d1");
    after = PlayMove(*after, "e8d8");
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(CountSpecialHeuristicPieceTestsN(*after), 1) << "b6 and c7 hold black men";
    TChessboard* taken = PlayMove(*after, "a1a8");
    ASSERT_NE(taken, nullptr);
    taken = PlayMove(*taken, "d8e7");
    ASSERT_NE(taken, nullptr);
    EXPECT_EQ(CountSpecialHeuristicPieceTestsN(*taken), 0) << "the knight was taken";
}

// A list set below the root gives the figure's square of that node; the
// count follows the man from its square at the root.  The root board holds
// nothing on a8, where the knight was listed after Nc7-a8: read there, the
// confined knight would be lost.
TEST(GuardedFigureCounts, AListSetBelowTheRootFollowsTheMan)
{
    TRootPosition p("3k4/2n5/1p6/8/8/8/8/4K2R w - - 0 1");
    TChessboard* node = &p.Root();
    for (const char* move : {"e1e2", "c7a8", "e2e3", "d8c7"}) {
        node = PlayMove(*node, move);
        ASSERT_NE(node, nullptr) << move;
    }
    TBoardSolveFields& st = p.Stack().Fields();
    st.m_guardedFigures.m_nCount = 1;
    st.m_guardedFigures.m_currentSquares[0] = static_cast<uint8_t>(S("a8"));
    st.m_guardedFigures.m_rootSquares[0] = static_cast<uint8_t>(S("c7"));
    st.m_rootConfinedGuardedCounts[3] = 1;
    EXPECT_EQ(CountSpecialHeuristicPieceTestsN(*node), 1) << "b6 and c7 hold black men";
}

TEST(PinAwareMobility, MarkedPawnHasNoMoves)
{
    // d5 asked off the rank: a pawn steps to d4 or takes on e4; the marked
    // pawn has no moves at all, as the move generator gives it none.
    for (const bool bMarked : {false, true}) {
        TRootPosition open("7k/8/8/3p4/8/8/8/K7 b - - 0 1", 10);
        TRootPosition take("7k/8/8/3p4/4N3/8/8/K7 b - - 0 1", 10);
        if (bMarked) {
            open.Root().m_squares[S("d5")] = BLOCKED_BLACK_PAWN;
            take.Root().m_squares[S("d5")] = BLOCKED_BLACK_PAWN;
        }
        TMove list[27];
        EXPECT_EQ(take.Root().GenerateBlackMovesFromSquare(S("d5"), list), bMarked ? 0 : 2);
        EXPECT_EQ(HasBlackPieceMoveOffLine(open.Root(), 3, 4, 1, 0), !bMarked);
        EXPECT_EQ(HasBlackPieceMoveOffLine(take.Root(), 3, 4, 1, 0), !bMarked);
        ASSERT_EQ(ListBlackPieceMovesOffLine(take.Root(), 3, 4, 1, 0, list), bMarked ? 0 : 2);
        if (!bMarked)
            EXPECT_EQ(list[1].m_to, S("e4"));
    }
}

// A knight's moves are listed as the move generator writes them, in its order.
TEST(PinAwareMobility, KnightMovesAsTheGeneratorWritesThem)
{
    const struct {
        const char* fen;
        const char* square;
    } cases[] = {{"7k/8/8/3n4/8/2P5/8/K7 b - - 0 1", "d5"}, {"n6k/8/8/8/8/8/8/K7 b - - 0 1", "a8"}};
    for (const auto& [fen, square] : cases) {
        TRootPosition p(fen, 10);
        const int s = S(square);
        TMove listed[27], generated[27];
        const int n = ListBlackPieceMovesOffLine(p.Root(), s & 7, s >> 3, 1, 0, listed);
        ASSERT_EQ(n, p.Root().GenerateBlackMovesFromSquare(s, generated)) << fen;
        for (int i = 0; i < n; ++i)
            EXPECT_EQ(listed[i].m_to, generated[i].m_to) << fen << " move " << i;
    }
}
