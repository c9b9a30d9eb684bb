// The guarded-figure, key-figure and walled-king tests on small fixtures.

#include <gtest/gtest.h>

#include <utility>

#include "board/node/BoardSolveFields.h"
#include "board/node/NodeStack.h"
#include "board/texts/RootPosition.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/checks/NodeSafeChecks.h"
#include "board/makers/HeurParams.h"
#include "board/predicates/figures/GuardedFigureCounts.h"

TEST(GuardedFigureLines, WalledKingAndMajorPieces)
{
    // In the corner three own men wall the king in; on the edge five.
    EXPECT_TRUE(IsBlackKingSurroundedByOwnPieces(TRootPosition("6rk/6pp/8/8/8/8/8/K7 w - - 0 1", 1).Root()));
    EXPECT_FALSE(IsBlackKingSurroundedByOwnPieces(TRootPosition("6rk/7p/8/8/8/8/8/K7 w - - 0 1", 1).Root()));
    EXPECT_FALSE(IsBlackKingSurroundedByOwnPieces(TRootPosition("3rkr2/4p3/8/8/8/8/8/K7 w - - 0 1", 1).Root()));
    EXPECT_TRUE(IsBlackKingSurroundedByOwnPieces(TRootPosition("3rkr2/3ppp2/8/8/8/8/8/K7 w - - 0 1", 1).Root()));
    // A queen and a rook that reaches a safe corner for e5; one rook alone is
    // not enough.
    EXPECT_TRUE(HasTwoMajorPiecesForSquare(TRootPosition("7k/8/8/8/8/8/8/KQ5R w - - 0 1", 1).Root(), 4, 4));
    EXPECT_FALSE(HasTwoMajorPiecesForSquare(TRootPosition("7k/8/8/8/8/8/8/K6R w - - 0 1", 1).Root(), 4, 4));
    // A pawn defended by a knight with the square below it free.
    EXPECT_TRUE(HasMobileBlackPawnBesideOfficer(TRootPosition("7k/8/2n5/4p3/8/8/8/K7 w - - 0 1", 1).Root()));
    EXPECT_FALSE(HasMobileBlackPawnBesideOfficer(TRootPosition("7k/8/2n5/4p3/4P3/8/8/K7 w - - 0 1", 1).Root()));
    // A blocked pawn on e5 moves only by taking: on d4, not onto e4.
    for (const auto& [fen, bMobile] : {std::pair{"7k/8/2n5/4p3/3P4/8/8/K7 w - - 0 1", true},
                                       std::pair{"7k/8/2n5/4p3/8/8/8/K7 w - - 0 1", false}}) {
        TRootPosition p(fen, 1);
        p.Root().m_squares[MakeSquare(4, 4)] = BLOCKED_BLACK_PAWN;
        ASSERT_TRUE(p.Root().RecountPieces(false));
        EXPECT_EQ(HasMobileBlackPawnBesideOfficer(p.Root()), bMobile) << fen;
    }
}

TEST(GuardedFigureLines, LastMoveOntoAGuardedFigure)
{
    TRootPosition p("7k/8/8/8/8/8/8/K7 w - - 0 1", 1);
    TChessboard& b = p.Root();
    b.m_lastMove = PackMove(3, 5);
    b.m_dontLetFigureUnblockSquares[0] = 5;
    b.m_pContext->Fields().m_guardedFigures.m_nCount = 1;
    EXPECT_FALSE(IsLastMoveToGuardedFigureSquare(b)) << "the switch is off";
    b.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    EXPECT_TRUE(IsLastMoveToGuardedFigureSquare(b));
    // Only the entries the solving state counts: an extra figure kept after
    // them in the node's list is not asked about.
    b.m_dontLetFigureUnblockSquares[0] = 6;
    b.m_dontLetFigureUnblockSquares[1] = 5;
    EXPECT_FALSE(IsLastMoveToGuardedFigureSquare(b));
    b.m_pContext->Fields().m_guardedFigures.m_nCount = 2;
    EXPECT_TRUE(IsLastMoveToGuardedFigureSquare(b));
}

// The list set at the root: the state's squares, then the extra figures
// while there is room; nothing in the pass without heuristics.
TEST(GuardedFigureLines, SettingTheList)
{
    TRootPosition p("r3k2r/pppppppp/8/8/8/8/8/K7 w - - 0 1", 11);
    TChessboard& b = p.Root();
    b.m_shPliesAtRoot = b.m_shPliesLeft;
    TBoardSolveFields& st = b.m_pContext->Fields();
    st.m_lstExtraGuardedFigures.m_squares[0] = 63;
    st.m_lstExtraGuardedFigures.m_squares[1] = 56;
    st.m_lstExtraGuardedFigures.m_nCount = 2;
    const uint8_t squares[] = {56, 48};
    b.m_passState = PASS_FINAL;
    SetDontLetFigureUnblockSquares(b, 2, squares);
    EXPECT_FALSE(b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    b.m_passState = PASS_HEURISTICS;
    SetDontLetFigureUnblockSquares(b, 2, squares);
    EXPECT_TRUE(b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK);
    EXPECT_EQ(st.m_guardedFigures.m_nCount, 3) << "a8 was listed already, h8 is added";
    // The key squares are the squares set, not the figures added to them.
    EXPECT_EQ(st.m_guardedFigures.m_nKeySquares, 2);
    EXPECT_EQ(st.m_guardedFigures.m_keySquares[1], 48);
    EXPECT_EQ(b.m_dontLetFigureUnblockSquares[2], 63);
    EXPECT_EQ(b.m_dontLetFigureUnblockSquares[3], 255);
    EXPECT_EQ(st.m_bGuardedPawnAtRoot, 1);
    EXPECT_EQ(FindGuardedFigureIndex(b, 48), 1);
    EXPECT_EQ(FindGuardedFigureIndex(b, 20), 255);
    EXPECT_EQ(FindGuardedFigureIndex(b, NO_SQUARE), 255) << "entry 3 is unused, not a square";
    b.m_dontLetFigureUnblockSquares[3] = 20;
    EXPECT_EQ(FindGuardedFigureIndex(b, 20), 255) << "only the entries the solving state counts are figures";
    b.m_dontLetFigureUnblockSquares[3] = 255;
    // With the switch off the list is not in force: the guarded-figure index
    // finds nothing, the plain look-up of the list still finds its entry.
    b.m_specialHeuristics &= ~SH_DONTLETFIGUREUNBLOCK;
    EXPECT_EQ(FindGuardedFigureIndex(b, 48), 255);
    EXPECT_EQ(FindDontLetFigureUnblockSquare(b, 48), 1);
    b.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    // Taking the last figure off leaves its square in its slot: a scan of all
    // eight slots would still find the figure it no longer guards.
    RemoveDontLetFigureUnblockSquare(b, 2, nullptr);
    ASSERT_EQ(st.m_guardedFigures.m_nCount, 2);
    ASSERT_EQ(b.m_dontLetFigureUnblockSquares[2], 63);
    EXPECT_EQ(FindGuardedFigureIndex(b, 63), 255);
    AddDontLetFigureUnblockSquare(b, 63);
    ASSERT_EQ(st.m_guardedFigures.m_nCount, 3);
    // The rook h8 is Black's only other officer but not beside its king.
    EXPECT_FALSE(IsOnlyExtraBlackOfficerRookNextToKing(b));
    EXPECT_EQ(st.m_nGuardedMinorPieces, 0);

    // Bishops and knights among the listed figures are counted.
    TRootPosition minors("rnb1k3/pppp4/8/8/8/8/8/K7 w - - 0 1", 11);
    TChessboard& m = minors.Root();
    m.m_passState = PASS_HEURISTICS;
    const uint8_t listed[] = {57, 58, 48, 56};
    SetDontLetFigureUnblockSquares(m, 4, listed);
    EXPECT_EQ(m.m_pContext->Fields().m_nGuardedMinorPieces, 2);
    // The rook a8 is the one heavy figure listed; the count kept while the
    // list is cut short adds to it.
    EXPECT_EQ(CountGuardedMajorSquares(m), 1);
    m.m_pContext->Fields().m_nHeavyGuardedFigures = 1;
    EXPECT_EQ(CountGuardedMajorSquares(m), 2);
}

// A black pawn's move frees a guarded figure when the figure could step onto
// the square the pawn leaves, its pin allowing.
TEST(GuardedFigureLines, PawnMoveFreesAGuardedFigure)
{
    TRootPosition p("2b1k3/3p4/8/8/8/8/8/K7 w - - 0 1", 11);
    TChessboard& b = p.Root();
    b.m_passState = PASS_HEURISTICS;
    const uint8_t bishop[] = {58}; // c8
    SetDontLetFigureUnblockSquares(b, 1, bishop);
    EXPECT_TRUE(CanGuardedFigureReachSquare(b, 51)) << "d7 is the bishop's diagonal step";
    EXPECT_FALSE(CanGuardedFigureReachSquare(b, 50)) << "c7 is not on its lines";
    // Pinned along the eighth rank by the rook, the bishop may not leave it.
    TRootPosition pinned("R1b1k3/3p4/8/8/8/8/8/K7 w - - 0 1", 11);
    TChessboard& q = pinned.Root();
    q.m_passState = PASS_HEURISTICS;
    SetDontLetFigureUnblockSquares(q, 1, bishop);
    EXPECT_FALSE(CanGuardedFigureReachSquare(q, 51));
}

// A black pawn that can move frees the key figure beside it: a rook's
// neighbour on its rank or file, a knight's from a knight's jump away.
TEST(GuardedFigureLines, BlackPawnFreesKeyFigure)
{
    struct TCase {
        const char* fen;
        bool bFrees;
    };
    const uint8_t e5[] = {36};
    for (const TCase& c : {TCase{"7k/8/8/3pr3/8/8/8/K7 w - - 0 1", true},
                           TCase{"7k/8/8/3pr3/3P4/8/8/K7 w - - 0 1", false}, // the pawn cannot move
                           TCase{"7k/8/8/4r3/3p4/8/8/K7 w - - 0 1", false},  // diagonal to a rook
                           TCase{"7k/8/8/4n3/2p5/8/8/K7 w - - 0 1", true},   // a knight's jump away
                           TCase{"7k/8/8/4n3/3p4/8/8/K7 w - - 0 1", false}}) {
        TRootPosition p(c.fen, 11);
        TChessboard& b = p.Root();
        b.m_pContext->Fields().m_guardedFigures.m_nCount = 1;
        EXPECT_EQ(CanBlackPawnFreeGuardedFigure(b, e5, 1), c.bFrees) << c.fen;
        b.m_pContext->Fields().m_guardedFigures.m_nCount = 0;
        EXPECT_FALSE(CanBlackPawnFreeGuardedFigure(b, e5, 1)) << "no guarded figure: " << c.fen;
    }
}
