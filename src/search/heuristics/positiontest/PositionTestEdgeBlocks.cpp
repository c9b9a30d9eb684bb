// The king-position blocks of the position test: the black king kept near a
// corner (SH_KEEPKINGNEARCORNER), on the edge (SH_KEEPKINGONTHEEDGE, its edge
// rule) and within the two outer rings (SH_KEEPKINGWITHINEXTEDGE).  A line in
// which the king got out is cut unless White won material, a deferral is
// still running, or a short probe finds the mate.

#include "search/heuristics/positiontest/PositionTest.h"

#include "board/predicates/pawns/ForcedPromotion.h"
#include "board/predicates/pawns/PromotionWins.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/movegen/KingNeighbours.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/scans/KingZoneBearing.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "search/heuristics/common/PieceChecks.h"
#include "search/heuristics/positiontest/PositionTestSupport.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/heuristics/common/WhiteMovesVariant.h"
#include "search/runtime/SearchContext.h"
#include "search/short/ShortSolvers.h"
#include "board/checks/SinglePieceChecks.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/movegen/AttackTests.h"

using endgame_material::BlackOfficers;
using endgame_material::IsCorner;
using endgame_material::WhiteOfficers;
using namespace position_test;

namespace {

bool IsOnEdgeLine(int square)
{
    return EdgeOf(square & 7) == 0 || EdgeOf(square >> 3) == 0;
}

// The relaxation "on figure(s) captured": White has won back at least as
// many officers as the setting asks since the start of the search.
bool HasWonEnoughMaterial(TChessboard& node, int blackOfficerShift)
{
    const TSolveState& st = SolveStateOf(node);
    return st.m_nRelaxOnCaptures > 0 &&
           OfficerBalanceGain(node, st.m_bRelaxCountPawns != 0, blackOfficerShift) >= st.m_nRelaxOnCaptures;
}

// Black's last move promoted on a square White attacks and Black does not
// defend: that officer does not count.
bool IsLastPromotionHanging(const TChessboard& node)
{
    const int to = node.m_lastMove.m_to;
    return (node.m_lastMove.m_flags & MOVE_PROMOTION_MASK) && IsSquareAttackedByWhite(node, to & 7, to >> 3) &&
           !IsSquareAttackedByBlack(node, to & 7, to >> 3);
}

// With a queen, White's heavy pieces are many and active enough to hold a
// king one step inside a corner.
bool AreHeavyPiecesHoldingCorner(TChessboard& node)
{
    if (HeavyWhitePieces(node) < 3)
        return false;
    const int heavy = CountWhiteMajorPiecesNearBlackKing(node);
    return heavy >= 3 || (heavy == 2 && CountWhiteMinorPiecesNearBlackKing(node) >= 2);
}

// The king on b2, b7, g2 or g7 may stay there for the moment.
bool IsCornerStepTolerated(TChessboard& node, const TSolveState& st)
{
    if (st.m_bEdgeInclCorner)
        return true;
    if (node.m_nodeFlags & NF_PRESELECTED)
        return false;
    if (!node.m_nWhiteQueens) {
        const TChessboard* gp = node.m_pParent ? node.m_pParent->m_pParent : nullptr;
        return gp && gp->BlackKingEdgeDistance() == 0;
    }
    return AreHeavyPiecesHoldingCorner(node);
}

// The deferral of a line whose king broke out: the reply is marked so that
// the move maker arms the line, and the deadline is the plies left less two
// per deferred move (at least 1).  PT_REJECTED when the balance cannot change
// any more in the time left.
int8_t DeferKingCheck(TChessboard& node, TMove* pReply)
{
    TSolveState& st = SolveStateOf(node);
    const int moves = st.m_shDeferCheckMoves;
    if (st.m_bSkipDeferCheck && BlackOfficers(node) == 0 && (!st.m_bRelaxCountPawns || node.m_nBlackPawns == 0)) {
        const int pawn = FindMostAdvancedWhitePawn(node);
        if (pawn == NO_SQUARE || (pawn >> 3) < 7 - moves)
            return PT_REJECTED;
    }
    if (pReply) {
        MarkReply(pReply, MOVE_MARK_POSITION_TEST);
        const int deadline = node.m_shPliesLeft - 2 * moves;
        st.m_shDeferCheckPlies = static_cast<int16_t>(deadline < 1 ? 1 : deadline);
    }
    return PT_CONTINUE;
}

// A running deferral: the line is cut once the plies left fall below the
// deadline.
int8_t TestRunningDeferral(const TChessboard& node)
{
    return node.m_shPliesLeft < SolveStateOf(node).m_shDeferCheckPlies ? int8_t{PT_REJECTED} : PT_CONTINUE;
}

// The key-figure condition of the edge rule: the key white rook must keep the
// king on its line, unless White just took something or can force the
// king's return.
bool BreaksKeyRookLine(TChessboard& node, const TSolveState& st)
{
    const TChessboard* owner = st.m_pOwnerBoard;
    if (!owner || !(owner->m_specialHeuristics & SH_KEYWHITEFIGURE) || !st.m_keyFigure.m_bRook ||
        2 * node.m_shPliesLeft <= node.m_shPliesAtRoot || st.m_keyFigure.m_sqKey >= 64)
        return false;
    const int key = st.m_keyFigure.m_sqKey, bk = node.BlackKingSquare();
    const bool bEdgeFile = EdgeOf(bk & 7) == 0, bEdgeRank = EdgeOf(bk >> 3) == 0;
    if ((bEdgeFile && (bk & 7) == (key & 7)) || (bEdgeRank && (bk >> 3) == (key >> 3)))
        return false;
    if (TakenByWhite(node) != EMPTY)
        return false;
    TMove check;
    return !(bEdgeFile || bEdgeRank) || !FindCheckForcingReturn(node, &check);
}

// The sweeping rook holds the king on the edge line it stood on at the root.
// 1 violation, 0 none, -1 the block passes.
int TestSweepingRookLine(const TChessboard& node, const TSolveState& st)
{
    const TChessboard* root = st.m_pRootBoard;
    if (!root || root->BlackKingEdgeDistance() != 0)
        return 0;
    const int rk = root->BlackKingSquare(), bk = node.BlackKingSquare();
    const bool bRootEdgeRank = EdgeOf(rk >> 3) == 0, bRootEdgeFile = EdgeOf(rk & 7) == 0;
    if (bRootEdgeRank && (bk >> 3) == (rk >> 3))
        return -1;
    if (bRootEdgeFile && (bk & 7) == (rk & 7))
        return 0;
    return IsOnEdgeLine(bk) && TakenByWhite(node) == EMPTY ? 1 : 0;
}

// The lone-king shortcut for a bare black king one step from the edge: true
// (the block passes) when White holds its inner neighbours already, or can
// take the last of them from it with a long enough way to go.
bool CanLoneKingBeDrivenBack(TChessboard& node)
{
    int first = -1;
    king_neighbours::AnyNeighbour(node.m_blackKingFile, node.m_blackKingRank, [&](int f, int r) {
        if (f < 1 || f > 6 || r < 1 || r > 6 || IsBlackPiece(node.m_squares[f + 8 * r]) || IsSquareAttackedByWhite(node, f, r))
            return false;
        first = f + 8 * r;
        return true;
    });
    if (first < 0)
        return true;
    return node.m_shPliesLeft >= 7 && WhiteOfficers(node) >= 2 && HasWhiteMoveConfiningBlackKingToEdge(node);
}

// The end of the edge rule without a deferral: White must hold the king
// with enough heavy pieces and show a short mate.
int8_t FinishEdgeRule(TChessboard& node)
{
    const int flights = CountBlackKingFlightsUpToTwo(node);
    if (WhiteOfficers(node) >= 2) {
        const bool bHopeless = !IsCornerInnerSquare(node.BlackKingSquare()) && flights == 2 &&
                               !CanWhitePieceGiveCheck(node) && !CanWhiteQueenGiveSafeContactCheck(node);
        if (!bHopeless && SearchWhiteMovesVariant(node))
            return PT_PASSES;
    }
    const int kings = SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) == 2 ? 1 : 0;
    if (HeavyWhitePieces(node) + kings < 3 || flights == 2)
        return PT_REJECTED;
    return ProbeFivePlies(node) ? PT_PASSES : PT_REJECTED;
}

// The edge rule of SH_KEEPKINGONTHEEDGE.
int8_t TestEdgeRule(TChessboard& node, TMove* pReply)
{
    TSolveState& st = SolveStateOf(node);
    const bool bSweep = (node.m_specialHeuristics & SH_SWEEPINGWHITEROOK) != 0;
    const bool bOffEdge = node.BlackKingEdgeDistance() != 0;
    if (!bOffEdge && !bSweep && !(st.m_keyFigure.m_bRook && st.m_keyFigure.m_sqKey < 64))
        return PT_CONTINUE;
    if (bSweep && !HasEstablishedBlackOfficer(node) && WhiteOfficers(node) > 0)
        return PT_CONTINUE;
    if (!st.m_bRelaxExtEdgeOnly) {
        if (HasWonEnoughMaterial(node, IsLastPromotionHanging(node) ? -1 : 0))
            return PT_CONTINUE;
        if (st.m_bRelaxOnAdvancedPawn && IsPromotionForced(node))
            return PT_CONTINUE;
    }
    if (BlackOfficers(node) == 0 && WhiteOfficers(node) > 0 && OfficerBalanceGain(node, false) > 0 &&
        node.BlackKingEdgeDistance() == 1 && CanLoneKingBeDrivenBack(node))
        return PT_CONTINUE;

    // The violation test.
    bool bViolation = false;
    if (bOffEdge) {
        const TPieceCode taken = TakenByWhite(node);
        if (taken != EMPTY && taken != BLACK_PAWN)
            return PT_CONTINUE;
        if (!IsCornerInnerSquare(node.BlackKingSquare()) || !IsCornerStepTolerated(node, st))
            bViolation = true;
    }
    if (!bViolation)
        bViolation = BreaksKeyRookLine(node, st);
    if (!bViolation && bSweep) {
        const int line = TestSweepingRookLine(node, st);
        if (line < 0)
            return PT_CONTINUE;
        bViolation = line > 0;
    }
    if (!bViolation)
        return PT_CONTINUE;

    // The black queen may be won back.
    if (node.m_nBlackQueens == 1 && BlackOfficers(node) <= 2 && HeavyWhitePieces(node) > 0) {
        const int q = endgame_material::FirstSquareHolding(node, BLACK_QUEEN);
        if (q >= 0 && IsSquareAttackedByWhite(node, q & 7, q >> 3))
            return PT_CONTINUE;
    }
    if (node.m_kingFlags & KF_KING_OUTSIDE_ZONE)
        return TestRunningDeferral(node);
    if (st.m_shDeferCheckMoves > 0 && st.m_nRelaxOnCaptures > 0 && !st.m_bRelaxExtEdgeOnly)
        return DeferKingCheck(node, pReply);
    return FinishEdgeRule(node);
}

// The ext-edge rule "out of ext.edge": G counts the officers won, with one
// more for Black's last officer or fresh promotion left hanging, or for an
// advanced white pawn.
bool HasWonEnoughForExtEdge(TChessboard& node)
{
    const TSolveState& st = SolveStateOf(node);
    const int c = st.m_nRelaxOnCaptures;
    if (c <= 0)
        return false;
    int gain = OfficerBalanceGain(node, st.m_bRelaxCountPawns != 0);
    if (gain == c - 1) {
        int s = NO_SQUARE;
        if (BlackOfficers(node) == 1)
            s = FindNextBlackOfficer(node, NO_SQUARE);
        else if (node.m_lastMove.m_flags & MOVE_PROMOTION_MASK)
            s = node.m_lastMove.m_to;
        if (s < 64) {
            const bool bAttacked = IsSquareAttackedByWhite(node, s & 7, s >> 3);
            if (bAttacked && !IsSquareAttackedByBlack(node, s & 7, s >> 3))
                ++gain;
            else if (!bAttacked && node.m_nWhiteQueens == 1 && BlackOfficers(node) == 1 &&
                     CanQueenWinPieceOnSquare(node, s & 7, s >> 3))
                ++gain;
        }
    }
    if (gain == c - 1 && IsPromotionForced(node))
        ++gain;
    return gain >= c;
}

// "out of ext.edge": the king must stay within the two outer rings.
int8_t TestOutOfExtEdge(TChessboard& node, TMove* pReply)
{
    TSolveState& st = SolveStateOf(node);
    const int bk = node.BlackKingSquare();
    const TChessboard* parent = node.m_pParent;
    if (node.BlackKingEdgeDistance() < 2 || (parent && (parent->m_lastMove.m_flags & MOVE_PROMOTION_MASK) == KIND_QUEEN))
        return PT_CONTINUE;
    if (HasWonEnoughForExtEdge(node))
        return PT_CONTINUE;
    if (st.m_bRelaxOnAdvancedPawn && IsPromotionForced(node))
        return PT_CONTINUE;
    const bool bInnerCorner = EdgeOf(bk & 7) == 2 && EdgeOf(bk >> 3) == 2;
    if (BlackOfficers(node) == 0 && WhiteOfficers(node) > 0 && bInnerCorner)
        return PT_CONTINUE;
    if (node.m_kingFlags & KF_KING_OUTSIDE_ZONE)
        return TestRunningDeferral(node);
    if (st.m_bEdgeInclCorner && bInnerCorner)
        return PT_CONTINUE;
    if (!(node.m_nodeFlags & NF_PRESELECTED)) {
        if (!node.m_nWhiteQueens) {
            const TChessboard* gp = parent ? parent->m_pParent : nullptr;
            if (bInnerCorner && gp && gp->BlackKingEdgeDistance() <= 1)
                return PT_CONTINUE;
        } else if (AreHeavyPiecesHoldingCorner(node)) {
            return PT_CONTINUE;
        }
    }
    if (PieceKind(node.m_squares[node.m_lastMove.m_to]) != KIND_KING && DoesLastMoveHangPiece(node))
        return PT_CONTINUE;
    if (CountBlackKingTwoStepEscapes(node) == 0)
        return PT_CONTINUE;
    if (FindMateInOne(node))
        return PT_PASSES;
    const bool bDeferAtOnce = HeavyWhitePieces(node) < 2 ||
                              (node.m_nWhiteBishops + node.m_nWhiteKnights == 0 &&
                               SquareDistance(node.WhiteKingSquare(), bk) > 2) ||
                              st.m_nUnrecordedBlackFigures != 0;
    if (!bDeferAtOnce && ProbeFivePlies(node))
        return PT_PASSES;
    if (st.m_shDeferCheckMoves == 0 || st.m_nRelaxOnCaptures == 0)
        return PT_REJECTED;
    return DeferKingCheck(node, pReply);
}

// "move unless on the edge": the king may step only onto the edge.
int8_t TestMoveUnlessOnEdge(TChessboard& node)
{
    const TSolveState& st = SolveStateOf(node);
    const TMove& last = node.m_lastMove;
    const int bk = node.BlackKingSquare();
    const TChessboard* root = st.m_pRootBoard;
    const int rootKing = root ? root->BlackKingSquare() : NO_SQUARE;
    if (last.m_to == bk && last.m_from != last.m_to) {
        if (node.BlackKingEdgeDistance() == 0 || DoesLastMoveTouchRootBlackKingSquare(node))
            return PT_CONTINUE;
        if (DidWhiteJustWinBlackMan(node) && (PliesBelowRoot(node) <= 2 || !DidBlackTakeBeforeLastMove(node, false)))
            return PT_CONTINUE;
        if (FindMateInOne(node))
            return PT_PASSES;
        bool bMate;
        if (!node.m_nWhiteQueens && !HasSafeSeventhRankPromotion(node))
            bMate = ProbeThreePlies(node);
        else
            bMate = BlackOfficers(node) ? ProbeThreePlies(node) : ProbeFivePlies(node);
        return bMate ? PT_PASSES : PT_REJECTED;
    }
    if (node.BlackKingEdgeDistance() == 0 || bk == rootKing)
        return PT_CONTINUE;
    if (InterpositionPasses(node))
        return PT_CONTINUE;
    if (!CompareCaptureValue(node))
        return FindMateInOne(node) ? PT_PASSES : PT_REJECTED;
    return PT_CONTINUE;
}

} // namespace

int8_t TestKingNearCornerBlock(TChessboard& node, TMove*, bool&)
{
    const int limit = SolveStateOf(node).m_nKingNearCornerParam;
    const int ef = EdgeOf(node.m_blackKingFile), er = EdgeOf(node.m_blackKingRank);
    const bool bTooFar = limit > 0 ? ef + er > limit : (ef > er ? ef : er) > -limit;
    if (!bTooFar)
        return PT_CONTINUE;
    return FindMateInOne(node) ? PT_PASSES : PT_REJECTED;
}

int8_t TestKeepKingOnTheEdgeBlock(TChessboard& node, TMove* pReply, bool&)
{
    const TSolveState& st = SolveStateOf(node);
    const bool bForcedMateCustom = (node.m_specialHeuristics & SH_FINDFORCEDMATE) && st.m_bFFMCycleTwice;
    // The strict keep-king setting is the rule "don't let the black king move".
    if (st.m_bKeepKingOnTheEdgeStrict && !(node.m_kingFlags & KF_HEURISTIC_GENERATION) && !bForcedMateCustom)
        return TestBlackKingMoveRule(node);
    return TestEdgeRule(node, pReply);
}

int8_t TestExtEdgeBlock(TChessboard& node, TMove* pReply, bool&)
{
    if ((node.m_specialHeuristics & SH_SWEEPINGWHITEROOK) && !HasEstablishedBlackOfficer(node) && WhiteOfficers(node) > 0)
        return PT_CONTINUE;
    if (SolveStateOf(node).m_bExtEdgeMoveUnlessOnEdge)
        return TestMoveUnlessOnEdge(node);
    return TestOutOfExtEdge(node, pReply);
}

uint8_t FindMostAdvancedWhitePawn(const TChessboard& node)
{
    uint8_t found = NO_SQUARE;
    for (int s = 0; s < 64; ++s)
        if (node.m_squares[s] == WHITE_PAWN)
            found = static_cast<uint8_t>(s);
    return found;
}

uint8_t FindNextBlackOfficer(const TChessboard& node, uint8_t square)
{
    for (int s = square >= 64 ? 0 : square + 1; s < 64; ++s)
        if (IsBlackOfficer(node.m_squares[s]))
            return static_cast<uint8_t>(s);
    return NO_SQUARE;
}

uint8_t CountBlackKingTwoStepEscapes(TChessboard& node)
{
    const int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    board_scratch::TSquareOverride lifted(node, node.BlackKingSquare(), EMPTY);
    uint64_t flights = 0;
    king_neighbours::AnyNeighbour(kf, kr, [&](int f, int r) {
        if (king_neighbours::IsFreeForBlackKing(node, f, r))
            flights |= uint64_t{1} << (f + 8 * r);
        return false;
    });
    uint8_t count = 0;
    const auto visit = [&](int f, int r) {
        if (!OnBoard(f, r) || !king_neighbours::IsFreeForBlackKing(node, f, r))
            return;
        // The squares between (f, r) and the king that touch both.
        for (int nf = f - 1; nf <= f + 1; ++nf)
            for (int nr = r - 1; nr <= r + 1; ++nr)
                if (nf >= 0 && nf < 8 && nr >= 0 && nr < 8 && (flights >> (nf + 8 * nr) & 1)) {
                    ++count;
                    return;
                }
    };
    for (int f = kf - 2; f <= kf + 2; ++f) {
        visit(f, kr + 2);
        visit(f, kr - 2);
    }
    for (int r = kr - 1; r <= kr + 1; ++r) {
        visit(kf + 2, r);
        visit(kf - 2, r);
    }
    return count;
}
