// Check and mobility tests on the scratch ply, and the Black pass.

#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <string>

#include "board/texts/RootPosition.h"
#include "board/node/SquareList.h"
#include "support/TestMoves.h"
#include "board/nodetests/BlackImmobility.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/movegen/SquareOccupation.h"

using namespace test_support;

namespace {

struct TPosition {
    TRootPosition p;
    TChessboard before;
    explicit TPosition(const std::string& fen) : p(fen, std::string(fen).find(" w ") != std::string::npos ? 11 : 10), before(p.Root()) {}
    TChessboard& Node() { return p.Root(); }
    bool Unchanged() { return std::memcmp(&before, &p.Root(), sizeof before) == 0; }
};

} // namespace

// A side in check cannot pass: the tests that would let it pass answer
// false at once instead of copying the node again and again.
TEST(ScratchPlyChecks, BlackInCheckNeverPasses)
{
    TPosition checked("4k3/8/8/8/8/8/8/4RK1R b - - 0 1");
    ASSERT_NE(checked.Node().m_blackKingChecker, NO_CHECK);
    EXPECT_FALSE(HasUncapturableWhiteCheck(checked.Node()));
    EXPECT_FALSE(HasUncapturableWhiteCheckAfterMove(checked.Node()));
    EXPECT_TRUE(checked.Unchanged());
}

TEST(ScratchPlyChecks, BlackPassIsRefusedInCheck)
{
    TPosition checked("4k3/8/8/8/8/8/8/4RK2 b - - 0 1");
    TChessboard& child = CopyToChildSlot(checked.Node());
    const TChessboard copy = child;
    EXPECT_EQ(child.MakeBlackPassMove(), 0);
    EXPECT_EQ(std::memcmp(&copy, &child, sizeof copy), 0);

    TPosition free("4k3/8/8/8/8/8/8/3RK3 b - - 0 1");
    TChessboard& passed = CopyToChildSlot(free.Node());
    ASSERT_EQ(passed.MakeBlackPassMove(), 1);
    EXPECT_EQ(passed.m_lastMove.m_from, 60);
    EXPECT_EQ(passed.m_lastMove.m_to, 60);
    EXPECT_EQ(passed.m_shPliesLeft, 9);
}

TEST(ScratchPlyChecks, UncapturableBlackCheck)
{
    TPosition inCheck("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    EXPECT_TRUE(HasUncapturableBlackCheck(inCheck.Node()));
    // Rook checks from a8-h8 along the first rank: a1 taken by nothing, far from the king.
    TPosition rook("r3k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(HasUncapturableBlackCheck(rook.Node()));
    EXPECT_TRUE(rook.Unchanged());
    // Black has no check at all.
    TPosition lone("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_FALSE(HasUncapturableBlackCheck(lone.Node()));
}

TEST(ScratchPlyChecks, MobileBlackOfficers)
{
    // The knight is pinned; pawns and the king do not count.
    TPosition pinned("4k3/4n3/8/8/8/8/p7/4RK2 w - - 0 1");
    EXPECT_FALSE(HasMobileBlackOfficer(pinned.Node()));
    TPosition free("4k3/3n4/8/8/8/8/8/4RK2 w - - 0 1");
    EXPECT_TRUE(HasMobileBlackOfficer(free.Node()));
}

// Knight checks from f5: d6 is taken by the c7 pawn; g7 by nothing, or by a
// bishop on h8.
TEST(ScratchPlyChecks, UncapturableWhiteCheckAfterMove)
{
    TPosition open("4k3/2p5/8/5N2/8/8/8/K7 w - - 0 1");
    EXPECT_TRUE(HasUncapturableWhiteCheckAfterMove(open.Node()));
    EXPECT_TRUE(open.Unchanged());
    TPosition covered("4k2b/2p5/8/5N2/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(HasUncapturableWhiteCheckAfterMove(covered.Node()));
    TPosition none("4k3/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(HasUncapturableWhiteCheck(none.Node()));
}

TEST(BlackImmobility, PawnsBoxesAndCaptureWalks)
{
    TSquareList scratch;
    struct TCase {
        const char* fen;
        bool bImmobile;
        bool bImmobileWithCaptures;
    } cases[] = {
        {"4k3/8/8/8/8/8/8/4K3 w - - 0 1", true, true},                  // only the king
        {"4k3/8/8/3p4/8/3n4/8/4K3 w - - 0 1", false, false},            // a pawn step and a free knight
        {"4k3/8/8/3p4/3P4/8/8/4K3 w - - 0 1", true, false},             // blocked, but the walk goes on past a white man
        {"4k3/8/8/3p4/8/8/3r4/4K3 w - - 0 1", false, false},            // the rook can move
        {"7k/6pp/6rn/8/8/8/8/4K3 w - - 0 1", false, false},             // the h7 pawn faces an empty square
        {"4k3/8/2p5/8/2p5/2K5/8/8 w - - 0 1", false, true},             // pawn c6 steps, but its file is shut
        {"3k4/8/8/8/8/3p4/3K4/8 w - - 0 1", true, true},                // the white king blocks the pawn
        {"8/8/8/8/8/3p4/3k4/K7 w - - 0 1", false, false},               // not the black king
    };
    for (const TCase& c : cases) {
        TRootPosition p(c.fen, 11);
        EXPECT_EQ(AreBlackPiecesImmobile(p.Root(), scratch), c.bImmobile) << c.fen;
        EXPECT_EQ(AreBlackPiecesImmobileWithCaptureTest(p.Root(), scratch), c.bImmobileWithCaptures) << c.fen;
    }
}

TEST(SquareOccupation, CapturesOntoASquare)
{
    TMove out[16];
    // In check by the c8 rook: only the king may take on d7 (unguarded).
    TPosition inCheck("2r4k/3n4/2K5/8/8/8/8/3R4 w - - 0 1");
    ASSERT_EQ(inCheck.Node().GenerateWhiteCapturesOnSquare(51, out), 1);
    EXPECT_EQ(out[0].m_from, 42);
    // The checking knight on b4 is taken by the rook; the king is too far.
    TPosition checker("7k/8/2K5/8/1n6/8/8/1R6 w - - 0 1");
    ASSERT_EQ(checker.Node().GenerateWhiteCapturesOnSquare(25, out), 1);
    EXPECT_EQ(out[0].m_from, 1);
    // A pawn taking on the last rank becomes a knight.
    TPosition promotion("1r1r3k/2P5/8/8/8/8/8/K7 w - - 0 1");
    ASSERT_EQ(promotion.Node().GenerateWhiteCapturesOnSquare(57, out), 1);
    EXPECT_EQ(out[0].m_flags & 0x1F, KIND_KNIGHT);
    EXPECT_TRUE(promotion.Unchanged());
}

TEST(SquareOccupation, SafeSquares)
{
    TPosition nextToKing("7k/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_TRUE(CanWhiteOccupySquareSafely(nextToKing.Node(), 3, 1));
    // Rooks d1 and a5 on d5: a knight defends it; the black king alone does not.
    TPosition knight("7k/8/5n2/R7/8/8/8/3R3K w - - 0 1");
    EXPECT_FALSE(CanWhiteOccupySquareSafely(knight.Node(), 3, 4));
    TPosition king("8/8/4k3/R7/8/8/8/3R3K w - - 0 1");
    EXPECT_TRUE(CanWhiteOccupySquareSafely(king.Node(), 3, 4));
    EXPECT_TRUE(king.Unchanged());
    // One rook, the black king next to the square and nothing behind: taken back.
    TPosition single("8/8/4k3/8/8/8/8/3R3K w - - 0 1");
    EXPECT_FALSE(CanWhiteOccupySquareSafely(single.Node(), 3, 4));
    // e7-e5 beside the d5 pawn: taken en passant, and e6 is safe.
    TPosition before("4k3/4p3/8/3P4/8/8/8/4K3 b - - 0 1");
    TChessboard* after = PlayMove(before.Node(), "e7e5");
    ASSERT_TRUE(after);
    EXPECT_TRUE(CanWhiteOccupySquareSafely(*after, 4, 4));
}

TEST(SquareOccupation, UncapturableBlackChecksAreCounted)
{
    TPosition inCheck("4k3/8/8/8/8/8/8/r3K3 w - - 0 1");
    EXPECT_EQ(CountUncapturableBlackChecks(inCheck.Node()), 1);
    // After a White pass the rook checks from a1, far from the white king.
    TPosition rook("r3k3/8/8/8/8/8/8/4K3 w - - 0 1");
    EXPECT_EQ(CountUncapturableBlackChecks(rook.Node()) > 0, HasUncapturableBlackCheck(rook.Node()));
    EXPECT_GE(CountUncapturableBlackChecks(rook.Node()), 1);
}

TEST(LastMoveThreats, HangingMenAfterTheLastMove)
{
    // Ra7-d7 next to the black king, attacked by the c5 knight: hangs.
    TPosition rook("4k3/r7/8/2N5/8/8/8/K7 b - - 0 1");
    TChessboard* afterRook = PlayMove(rook.Node(), "a7d7");
    ASSERT_TRUE(afterRook);
    EXPECT_TRUE(DoesLastMoveHangPiece(*afterRook));
    // A king move and a capture never hang a man.
    TChessboard* afterKing = PlayMove(rook.Node(), "e8d8");
    ASSERT_TRUE(afterKing);
    EXPECT_FALSE(DoesLastMoveHangPiece(*afterKing));
    TPosition capture("4k3/8/8/2N5/8/8/r7/K6B b - - 0 1");
    TChessboard* afterCapture = PlayMove(capture.Node(), "a2h2");
    ASSERT_TRUE(afterCapture);
    EXPECT_FALSE(DoesLastMoveHangPiece(*afterCapture));

    // e2-e4 beside the d4 pawn, e3 not covered: Black wins the pawn en passant.
    TPosition pawn("4k3/8/8/8/3p4/8/4P3/K7 w - - 0 1");
    TChessboard* afterStep = PlayMove(pawn.Node(), "e2e4");
    ASSERT_TRUE(afterStep);
    EXPECT_TRUE(CanBlackWinLastMovedPiece(*afterStep));
}

// An en-passant capture that would open the black king's rank is no threat:
// d4 is not pinned before the capture (e4 stands between it and Rh4), but
// taking removes both pawns from the fourth rank.  The move maker refuses
// the capture, and so must the threat tests; without the rook it wins the pawn.
TEST(LastMoveThreats, EnPassantThatOpensTheKingsRank)
{
    const struct {
        const char* fen;
        bool bLegal;
    } cases[] = {
        {"4K3/8/8/8/k2p3R/8/4P3/8 w - - 0 1", false},
        {"4K3/8/8/8/k2p4/8/4P3/7R w - - 0 1", true},
    };
    for (const auto& c : cases) {
        TPosition p(c.fen);
        TChessboard* after = PlayMove(p.Node(), "e2e4");
        ASSERT_TRUE(after) << c.fen;
        EXPECT_EQ(PlayMove(*after, "d4e3") != nullptr, c.bLegal) << c.fen;
        EXPECT_EQ(CanBlackWinLastMovedPiece(*after), c.bLegal) << c.fen;
        EXPECT_EQ(EvaluateBlackCaptureThreat(*after, 0) > 0, c.bLegal) << c.fen;
    }
}

TEST(LastMoveThreats, LoneMajorPieces)
{
    TPosition queen("4k3/8/8/3p4/4Q3/8/8/K7 b - - 0 1");
    EXPECT_EQ(CanBlackWinLoneMajorPiece(queen.Node()), 9);
    EXPECT_EQ(queen.Node().m_pContext->Fields().m_sqThreatened, 28);
    TPosition rook("4k3/8/3n4/8/4R3/8/8/K7 b - - 0 1");
    EXPECT_EQ(CanBlackWinLoneMajorPiece(rook.Node()), 5);
    TPosition defended("4k3/8/3n4/8/4R3/3P4/8/K7 b - - 0 1");
    EXPECT_EQ(CanBlackWinLoneMajorPiece(defended.Node()), 0);
    TPosition two("4k3/8/3n4/8/4R3/8/8/K6R b - - 0 1");
    EXPECT_EQ(CanBlackWinLoneMajorPiece(two.Node()), 0) << "not a lone major piece";
    // White takes the moved man: a pawn always, a queen only when it is not defended.
    TPosition black("4k3/8/8/8/8/2n5/8/K2Q4 b - - 0 1");
    TChessboard* afterKnight = PlayMove(black.Node(), "c3b5");
    ASSERT_TRUE(afterKnight);
    EXPECT_FALSE(CanWhiteTakeLastMovedPiece(*afterKnight));
    TChessboard* afterKnight2 = PlayMove(black.Node(), "c3b1");
    ASSERT_TRUE(afterKnight2);
    EXPECT_TRUE(CanWhiteTakeLastMovedPiece(*afterKnight2));
}

// White takes the black man that has just moved: a pinned man takes
// nothing, while pinned men and the rear of a battery still guard against a
// king, so they keep the black king from taking back and the white king
// from taking.
TEST(LastMoveThreats, WhiteTakesTheLastMovedMan)
{
    struct TCase {
        const char* fen;
        const char* move;
        bool bTakes;
        const char* why;
    } cases[] = {
        {"k7/8/8/8/4q3/8/8/K7 b - - 0 1", "e4e1", false, "nothing white reaches the queen"},
        {"k7/8/8/8/4q3/8/8/K6R b - - 0 1", "e4e1", true, "the rook takes the undefended queen"},
        {"4r2k/8/8/1n6/8/8/4N3/4K3 b - - 0 1", "b5d4", false, "the only taker is pinned"},
        {"1k6/8/8/8/8/1bn5/1R6/4K3 b - - 0 1", "c3d1", false, "a pinned bishop keeps the king off"},
        {"7k/8/4n3/8/8/8/6Q1/6RK b - - 0 1", "e6g7", true, "the rook behind the queen keeps the king off"},
        {"8/8/8/8/2n5/4k3/8/rN2K3 b - - 0 1", "c4d2", false, "the king never takes beside the black king"},
        {"R4b1k/8/4n3/8/8/8/6Q1/K5R1 b - - 0 1", "e6g7", true, "the pinned bishop does not take back"},
    };
    for (const auto& c : cases) {
        TPosition p(c.fen);
        TChessboard* after = PlayMove(p.Node(), c.move);
        ASSERT_TRUE(after) << c.fen;
        EXPECT_EQ(CanWhiteTakeLastMovedPiece(*after), c.bTakes) << c.why;
    }
    // The king cannot take beside the pinned bishop.
    TPosition pinned("1k6/8/8/8/8/1bn5/1R6/4K3 b - - 0 1");
    TChessboard* knight = PlayMove(pinned.Node(), "c3d1");
    ASSERT_TRUE(knight);
    EXPECT_EQ(PlayMove(*knight, "e1d1"), nullptr);
}

// The capture level after White's move, one case per kind of moved man.
TEST(LastMoveThreats, CaptureLevels)
{
    struct TCase {
        const char* fen;
        const char* move;
        int8_t level;
        uint8_t threatened;
    } cases[] = {
        {"4k3/8/8/3p4/8/8/4Q3/K7 w - - 0 1", "e2e4", 9, 255},      // the queen to a pawn
        {"4k3/8/3n4/8/4R3/8/8/K1B5 w - - 0 1", "c1d2", 5, 28},     // the lone rook hangs elsewhere
        {"4k3/8/3p4/8/1P6/1N6/8/K7 w - - 0 1", "b3c5", 3, 255},    // a knight to a pawn, defended
        {"8/6k1/5n2/8/3B4/8/8/K6R w - - 0 1", "h1h8", 2, 255},     // the king takes and leaves its knight
        {"4k3/8/8/8/8/8/8/K3R3 w - - 0 1", "e1e2", 0, 255},        // nothing to fear
    };
    for (const TCase& c : cases) {
        TPosition p(c.fen);
        TChessboard* after = PlayMove(p.Node(), c.move);
        ASSERT_TRUE(after) << c.fen;
        EXPECT_EQ(EvaluateBlackCaptureThreat(*after, 0), c.level) << c.fen;
        EXPECT_EQ(after->m_pContext->Fields().m_sqThreatened, c.threatened) << c.fen;
    }
    // A blocked pawn the king leaves behind is a pawn, not a piece left hanging.
    TPosition pawn("8/6k1/5p2/8/3B4/8/8/K6R w - - 0 1");
    pawn.Node().m_squares[SquareOf("f6")] = BLOCKED_BLACK_PAWN;
    ASSERT_TRUE(pawn.Node().RecountPieces(false));
    TChessboard* after = PlayMove(pawn.Node(), "h1h8");
    ASSERT_TRUE(after);
    EXPECT_EQ(EvaluateBlackCaptureThreat(*after, 0), 5);
}
