// The cut-offs of White's moves by the heuristics of the pass with heuristics.

#include "search/heuristics/common/MoveCutoffs.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

namespace {

struct TCutCase {
    std::unique_ptr<TSearchRoot> position;
    TChessboard* child = nullptr;
    TMove move{};

    TCutCase(const std::string& fen, const char* text, uint32_t mask, uint8_t pass)
    {
        position = std::make_unique<TSearchRoot>(fen, 11);
        TChessboard& node = position->Root();
        node.m_specialHeuristics = mask;
        node.m_heurParams = ComputeHeurParams(node);
        node.m_passState = pass;
        move = test_support::MoveOf(text);
        child = test_support::PlayMove(node, text);
    }
    int32_t Cut() { return FindHeuristicCut(position->Root(), *child, move); }
};

// The position's root under the mask, in the pass with heuristics.
TChessboard& RootUnder(TSearchRoot& position, uint32_t mask)
{
    TChessboard& root = position.Root();
    root.m_specialHeuristics = mask;
    root.m_heurParams = ComputeHeurParams(root);
    root.m_passState = PASS_HEURISTICS;
    return root;
}

} // namespace

// Bc3 stands on the long diagonal of the black king on h8.
TEST(MoveCutoffs, BishopLeavingTheKingsDiagonal)
{
    const char* const fen = "7k/8/8/8/8/2B5/8/K7 w - - 0 1";
    const uint32_t mask = SH_KEEPKINGONTHEEDGE | SH_DONTLEAVEMAINDIAGONAL;
    for (uint8_t pass : {uint8_t{0}, uint8_t{1}, uint8_t{2}}) {
        TCutCase off(fen, "c3d2", mask, pass);
        ASSERT_TRUE(off.child);
        SolveStateOf(*off.child).m_bKingOnEdgePreTry = 1;
        EXPECT_EQ(off.Cut(), pass == 1 ? int32_t{SH_DONTLEAVEMAINDIAGONAL} : 0) << "pass " << int(pass);
        TCutCase along(fen, "c3e5", mask, pass);
        ASSERT_TRUE(along.child);
        SolveStateOf(*along.child).m_bKingOnEdgePreTry = 1;
        EXPECT_EQ(along.Cut(), 0);
    }
    // Without the pre-try byte the bishop may leave.
    TCutCase plain(fen, "c3d2", mask, 1);
    SolveStateOf(*plain.child).m_bKingOnEdgePreTry = 0;
    EXPECT_EQ(plain.Cut(), 0);
}

// Taking a black officer that Black cannot win back drops the sweeping rook
// from the child (Black keeps the a8 bishop); the move itself is searched.
TEST(MoveCutoffs, SafeCaptureDropsTheSweepingRook)
{
    TCutCase safe("b6k/8/8/8/3n4/8/8/K2R4 w - - 0 1", "d1d4", SH_SWEEPINGWHITEROOK, 1);
    ASSERT_TRUE(safe.child);
    EXPECT_EQ(safe.Cut(), 0);
    EXPECT_FALSE(safe.child->m_specialHeuristics & SH_SWEEPINGWHITEROOK);
    // With a black man on the rook's rank between it and the king's file the
    // rook holds no line there: no cut, and the capture Black can win back
    // keeps the switch.
    TCutCase blocked("b6k/8/8/4p3/3n2p1/8/8/K2R4 w - - 0 1", "d1d4", SH_SWEEPINGWHITEROOK, 1);
    ASSERT_TRUE(blocked.child);
    EXPECT_EQ(blocked.Cut(), 0);
    EXPECT_TRUE(blocked.child->m_specialHeuristics & SH_SWEEPINGWHITEROOK);
}

// A sweeping rook that Black can take where it lands is cut, unless a black
// man on its rank stands between it and the black king's file.
TEST(MoveCutoffs, SweepingRookThatCanBeTakenIsCut)
{
    TCutCase defended("b6k/8/8/4p3/3n4/8/8/K2R4 w - - 0 1", "d1d4", SH_SWEEPINGWHITEROOK, 1);
    ASSERT_TRUE(defended.child);
    EXPECT_EQ(defended.Cut(), 2) << "the e5 pawn takes back on d4";
    TCutCase quiet("b6k/8/8/4p3/8/8/8/K2R4 w - - 0 1", "d1d4", SH_SWEEPINGWHITEROOK, 1);
    ASSERT_TRUE(quiet.child);
    EXPECT_EQ(quiet.Cut(), 2);
    TCutCase blocked("b6k/8/8/4p3/6p1/8/8/K2R4 w - - 0 1", "d1d4", SH_SWEEPINGWHITEROOK, 1);
    ASSERT_TRUE(blocked.child);
    EXPECT_EQ(blocked.Cut(), 0);
}

TEST(MoveCutoffs, BlackManBetweenTheSquareAndTheKingsFile)
{
    struct TCase {
        const char* fen;
        int square;
        int expected;
    } const cases[] = {
        {"7k/8/8/8/3R2p1/8/8/K7 w - - 0 1", 27, 30},  // on a rank below the king
        {"3R2nk/8/8/8/8/8/8/K7 w - - 0 1", 59, 62},   // on the king's own rank
        {"k2R2n1/8/8/8/8/8/8/K7 w - - 0 1", 59, 0},   // beyond, on the far side
        {"k7/8/8/8/1n1R4/8/8/K7 w - - 0 1", 27, 25},  // towards the a-file
        {"7k/8/8/8/3R1P2/8/8/K7 w - - 0 1", 27, 0},   // a white man does not count
        {"3k4/8/8/8/3R2p1/8/8/K7 w - - 0 1", 27, 0},  // on the king's file
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot position(c.fen, 5);
        EXPECT_EQ(FindBlackPieceBetweenSquareAndBlackKing(position.Root(), c.square), c.expected);
    }
}

// After Black's queen moved (Black has promoted, the move singled out), a
// White move that does not take her is cut under "don't let the promoted
// queen move"; the problem may ask that the queen first be traced back to a
// pawn, which this queen, on the board from the start, is not.
TEST(MoveCutoffs, MovesAfterTheQueensMoveUnderThePromotedQueenSwitch)
{
    for (uint8_t trace : {uint8_t{0}, uint8_t{1}}) {
        for (const char* white : {"h5h6", "h5d5"}) {
            SCOPED_TRACE(std::string(white) + (trace ? " traced" : ""));
            TSearchRoot position("3qk3/8/8/7R/8/8/8/K7 b - - 0 1", 12);
            TSearchProblem problem;
            problem.m_bPromotedQueenTest = trace;
            TChessboard& root = position.Root();
            root.m_pProblem = &problem;
            root.m_specialHeuristics = SH_DONTLETPROMOTEDQUEENMOVE;
            root.m_heurParams = ComputeHeurParams(root);
            TChessboard* node = test_support::PlayMove(root, "d8d5");
            ASSERT_TRUE(node);
            node->m_lastMove.m_flags |= MOVE_MARK_SINGLED_OUT;
            node->m_passState = PASS_HEURISTICS;
            node->m_kingFlags |= 1; // one black piece arose from a promotion
            SolveStateOf(*node).m_guardedFigures.m_nCount = 1;
            TChessboard* child = test_support::PlayMove(*node, white);
            ASSERT_TRUE(child);
            const int32_t cut = FindHeuristicCut(*node, *child, test_support::MoveOf(white));
            const bool bTakesQueen = std::string(white) == "h5d5";
            EXPECT_EQ(cut, trace || bTakesQueen ? 0 : int32_t{SH_DONTLETPROMOTEDQUEENMOVE});
        }
    }
}

// A bare black king may keep one flight more (three in the corner).  The
// search asks whether Black was bare before White's move, the first move
// asks the child: taking Black's last man raises the threshold only there.
TEST(MoveCutoffs, TakingBlacksLastManRaisesTheSurroundThreshold)
{
    struct TCase {
        const char* fen;
        bool bBareBefore, bBareAfter; // Black bare in the node, in the child
    };
    const TCase cases[] = {
        {"k7/8/8/7p/8/7R/8/4K3 w - - 0 1", false, true},  // takes Black's last man
        {"k7/8/8/7p/p7/7R/8/4K3 w - - 0 1", false, false}, // a pawn stays
        {"k7/8/8/8/8/7R/8/4K3 w - - 0 1", true, true},     // bare before the move
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.fen);
        TSearchRoot position(c.fen, 11);
        TChessboard& node = RootUnder(position, SH_ASSERTBLACKKINGSURROUNDED);
        node.m_nodeFlags |= NF_PRESELECTED;
        if (c.bBareBefore)
            node.m_nodeFlags |= NF_BLACK_BARE_KING;
        TChessboard* child = test_support::PlayMove(node, "h3h5");
        ASSERT_TRUE(child);
        ASSERT_EQ((child->m_nodeFlags & NF_BLACK_BARE_KING) != 0, c.bBareAfter);
        const TMove move = test_support::MoveOf("h3h5");
        EXPECT_EQ(FindHeuristicCut(node, *child, move), c.bBareBefore ? 0 : int32_t{SH_ASSERTBLACKKINGSURROUNDED});
        EXPECT_EQ(FindFirstMoveHeuristicCut(node, *child, move), c.bBareAfter ? 0 : int32_t{SH_ASSERTBLACKKINGSURROUNDED});
    }
}

// The king on b7 keeps a8, b8 and a7, one flight too many.  Without valid
// tracked squares the search weighs only the first rook from a1, which the
// pawns on a5 and b5 shut out; the first move also weighs the h3 rook,
// which can close the seventh rank on h7 and so excuses the move.
TEST(MoveCutoffs, RookThatCanCloseTheKingsRankExcusesTheMove)
{
    TSearchRoot position("3K4/1k6/8/PP6/8/8/7R/R7 w - - 0 1", 11);
    TChessboard& node = RootUnder(position, SH_ASSERTBLACKKINGSURROUNDED);
    TChessboard* child = test_support::PlayMove(node, "h2h3");
    ASSERT_TRUE(child);
    child->m_bWhitePieceSquaresValid = 0;
    const TMove move = test_support::MoveOf("h2h3");
    EXPECT_EQ(FindHeuristicCut(node, *child, move), int32_t{SH_ASSERTBLACKKINGSURROUNDED});
    EXPECT_EQ(FindFirstMoveHeuristicCut(node, *child, move), 0);
}

// Black's last move took a white officer: under SH_DONTLOSEANYFIGURES the
// child remembers the loss, whether or not that move carries the root's mark.
TEST(MoveCutoffs, ALostWhiteOfficerIsRememberedBelow)
{
    for (const bool bMarked : {false, true}) {
        TSearchRoot position("3rk3/8/8/8/3N4/8/8/Q3K3 b - - 0 1", 12);
        TChessboard& root = RootUnder(position, SH_DONTLOSEANYFIGURES | SH_KEEPKINGONTHEEDGE);
        TChessboard* node = test_support::PlayMove(root, "d8d4");
        ASSERT_TRUE(node);
        if (bMarked)
            node->m_lastMove.m_flags |= MOVE_MARK_SINGLED_OUT;
        const TMove move = test_support::MoveOf("e1e2");
        TChessboard* child = test_support::PlayMove(*node, "e1e2");
        ASSERT_TRUE(child);
        EXPECT_EQ(FindHeuristicCut(*node, *child, move), 0);
        EXPECT_TRUE(child->m_kingFlags & KF_LOST_OFFICER) << bMarked;
    }
}

// On the first rank, taking the knight that has just moved there drops the
// sweeping rook only outside preselection's trial searches.
TEST(MoveCutoffs, FirstRankRecaptureDropsTheSweepingRookOutsidePreselection)
{
    for (const uint8_t nesting : {0, 1}) {
        TSearchRoot position("b6k/8/8/8/8/8/4n3/K2R4 b - - 0 1", 12);
        TChessboard& root = RootUnder(position, SH_SWEEPINGWHITEROOK);
        TChessboard* node = test_support::PlayMove(root, "e2c1");
        ASSERT_TRUE(node);
        const TMove move = test_support::MoveOf("d1c1");
        TChessboard* child = test_support::PlayMove(*node, "d1c1");
        ASSERT_TRUE(child);
        SolveStateOf(*node).m_nPreselectionNesting = nesting;
        EXPECT_EQ(FindHeuristicCut(*node, *child, move), 0);
        EXPECT_EQ((child->m_specialHeuristics & SH_SWEEPINGWHITEROOK) != 0, nesting != 0) << int(nesting);
        SolveStateOf(*node).m_nPreselectionNesting = 0;
    }
}

// Outside the preselection the black king may keep two flights after a
// quiet move: three free corner squares are cut, the third taken by Black's
// own pawn is not.
TEST(MoveCutoffs, SurroundedKingCountsItsFreeNeighbours)
{
    struct TCase {
        const char* fen;
        int32_t cut;
    };
    for (const TCase& c : {TCase{"k7/7p/8/8/8/8/7P/4K2N w - - 0 1", int32_t{SH_ASSERTBLACKKINGSURROUNDED}},
                           TCase{"k7/1p6/8/8/8/8/7P/4K2N w - - 0 1", 0}}) {
        SCOPED_TRACE(c.fen);
        TCutCase cutCase(c.fen, "e1e2", SH_ASSERTBLACKKINGSURROUNDED, PASS_HEURISTICS);
        ASSERT_TRUE(cutCase.child);
        EXPECT_EQ(cutCase.Cut(), c.cut);
    }
}

// Black's queen, promoted on d1, moves on after a singled-out move.  On the
// first move the state's comparison switch opens the promoted men's tests
// without any guarded figure listed, for a child in which Black may pass
// (not for one that merely counts a promoted black man), and the queen is
// traced back to its pawn whatever the problem asks; taking her is no cut.
TEST(MoveCutoffs, TheFirstMoveKeepsThePromotedQueenWhereBlackMayPass)
{
    struct TCase {
        uint8_t bGuardedCheck;
        bool bBlackMayPass;
        uint8_t guarded; // figures on the state's record
        const char* white;
        int32_t cut;
    } cases[] = {
        {1, true, 0, "h4h3", SH_DONTLETPROMOTEDQUEENMOVE},
        {1, true, 0, "h4d4", 0},
        {1, false, 1, "h4h3", 0},
        {0, true, 1, "h4h3", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << int(c.bGuardedCheck) << " " << c.bBlackMayPass << " " << int(c.guarded) << " "
                                        << c.white);
        TSearchRoot position("3k4/8/K7/8/7R/8/3p4/8 b - - 0 1", 12);
        TSearchProblem problem;
        problem.m_bPromotedQueenTest = 0;
        TChessboard& start = position.Root();
        start.m_pProblem = &problem;
        start.m_specialHeuristics = SH_DONTLETPROMOTEDQUEENMOVE;
        start.m_heurParams = ComputeHeurParams(start);
        TChessboard* root = test_support::PlayLine(start, {"d2d1q", "a6a5", "d1d4"});
        ASSERT_TRUE(root);
        root->m_lastMove.m_flags |= MOVE_MARK_SINGLED_OUT;
        root->m_passState = PASS_HEURISTICS;
        root->m_kingFlags |= 1; // one black piece arose from a promotion
        TSolveState& st = SolveStateOf(*root);
        st.m_bGuardedCheck = c.bGuardedCheck;
        st.m_guardedFigures.m_nCount = c.guarded;
        TChessboard* child = test_support::PlayMove(*root, c.white);
        ASSERT_TRUE(child);
        child->m_moveFlags = static_cast<uint8_t>((child->m_moveFlags & ~MF_ONE_COLOR_MASK) | (c.bBlackMayPass ? 1 : 0));
        child->m_kingFlags |= 1;
        EXPECT_EQ(FindFirstMoveHeuristicCut(*root, *child, test_support::MoveOf(c.white)), c.cut);
    }
}

// Under the forced-mate switch the pass that starts with the extended edge
// leaves the surround unasserted, in the search and on the first move; the
// other forced-mate passes still cut the king's escape.
TEST(MoveCutoffs, TheInitialEdgePassOfTheForcedMateLeavesTheSurroundOut)
{
    for (const uint32_t forcedMate : {0u, uint32_t{SH_FINDFORCEDMATE}})
        for (const uint8_t bEdgePass : {uint8_t{0}, uint8_t{1}}) {
            SCOPED_TRACE(testing::Message() << forcedMate << " " << int(bEdgePass));
            TCutCase cutCase("k7/7p/8/8/8/8/7P/4K2N w - - 0 1", "e1e2", SH_ASSERTBLACKKINGSURROUNDED | forcedMate,
                             PASS_HEURISTICS);
            ASSERT_TRUE(cutCase.child);
            TChessboard& root = cutCase.position->Root();
            SolveStateOf(root).m_bFFMInitialEdgePass = bEdgePass;
            const int32_t expected = forcedMate && bEdgePass ? 0 : int32_t{SH_ASSERTBLACKKINGSURROUNDED};
            EXPECT_EQ(cutCase.Cut(), expected);
            EXPECT_EQ(FindFirstMoveHeuristicCut(root, *cutCase.child, cutCase.move), expected);
        }
}

// After a singled-out Black move, a guarded figure that stands elsewhere
// than the solving state records cuts White's move under "don't let the
// figure unblock": in the search whenever figures are guarded, on the first
// move only when the state asks for the guarded-figure comparison.
TEST(MoveCutoffs, TheFirstMoveComparesTheGuardedFiguresOnlyWhenAsked)
{
    for (const uint8_t bGuardedCheck : {uint8_t{0}, uint8_t{1}}) {
        SCOPED_TRACE(int(bGuardedCheck));
        TSearchRoot position("4k3/8/4p3/8/8/8/8/R3K3 b - - 0 1", 12);
        TChessboard& start = position.Root();
        start.m_specialHeuristics = SH_DONTLETFIGUREUNBLOCK;
        start.m_heurParams = ComputeHeurParams(start);
        start.m_passState = PASS_HEURISTICS;
        TChessboard* root = test_support::PlayMove(start, "e6e5");
        ASSERT_TRUE(root);
        root->m_lastMove.m_flags |= MOVE_MARK_SINGLED_OUT;
        TSolveState& st = SolveStateOf(*root);
        st.m_bGuardedCheck = bGuardedCheck;
        st.m_guardedFigures.m_nCount = 1;
        st.m_guardedFigures.m_currentSquares[0] = 0; // the rook on a1
        const TMove move = test_support::MoveOf("a1a2");
        TChessboard* child = test_support::PlayMove(*root, "a1a2");
        ASSERT_TRUE(child);
        child->m_dontLetFigureUnblockSquares[0] = 8; // the guarded rook has left a1
        EXPECT_EQ(FindHeuristicCut(*root, *child, move), int32_t{SH_DONTLETFIGUREUNBLOCK});
        EXPECT_EQ(FindFirstMoveHeuristicCut(*root, *child, move), bGuardedCheck ? int32_t{SH_DONTLETFIGUREUNBLOCK} : 0);
    }
}
