// The first preselection pass's adjustments after the base score, the tie
// breaks between the leading moves and the indicated moves' scores.

#include "search/heuristics/preselection/FirstPassRuleSupport.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/nodetests/BoardPredicates.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/CapturedMan.h"
#include "board/node/Chessboard.h"
#include "board/node/SquareList.h"
#include "board/nodetests/EndgameMaterial.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/BlackMobility.h"
#include "board/movegen/LegalReplies.h"
#include "board/node/MaterialValue.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "board/predicates/figures/GuardedFigureLines.h"
#include "board/predicates/combined/BlackKingFreedom.h"
#include "board/predicates/scans/PreselectionPredicates.h"
#include "board/predicates/scans/SmallNodeScans.h"
#include "search/heuristics/common/BlackKingRoom.h"
#include "search/heuristics/common/PromotedPieceTrace.h"
#include "search/heuristics/preselection/FirstPassCaptures.h"
#include "search/heuristics/preselection/FirstPassCornerPlan.h"
#include "search/heuristics/preselection/FirstPassNodeAnalyses.h"
#include "search/heuristics/preselectionpredicates/FirstPassPredicates.h"
#include "search/heuristics/preselection/FirstPassReach.h"
#include "search/heuristics/preselection/FirstPassRookLines.h"
#include "search/heuristics/preselectionpredicates/ForcedWinLines.h"
#include "search/heuristics/common/KeyFigureFilter.h"
#include "search/heuristics/preselectionpredicates/KingRouteToBlackKing.h"
#include "search/heuristics/common/KingStepTowardBlackKing.h"
#include "search/heuristics/movetrial/MoveTrial.h"
#include "search/heuristics/common/PieceChecks.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/heuristics/preselection/PreselectionFrame.h"
#include "search/heuristics/preselection/PreselectionIndications.h"
#include "search/heuristics/preselection/RootPredicates.h"
#include "search/heuristics/preselection/SelectionPredicates.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "search/heuristics/movetrial/SweepingRook.h"
#include "search/heuristics/preselection/UncapturableChecks.h"
#include "search/heuristics/preselectionpredicates/XRayCapturers.h"
#include "search/runtime/SearchProblem.h"
#include "search/short/KingOnEdge.h"
#include "search/short/QueenAgainstRook.h"
#include "board/predicates/scans/GuardedFigures.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TSquareOverride;
using geometry::DIR_NONE;
using geometry::g_Direction;

// Adjustments after the base score: defence against a check, captures, the
// key-square pawn capture, an ignored recapture, the move rules, the
// king-zone attack count, unblocking and checking replies, and promotions.
int AdjustScore(TChessboard& node, const TFirstPassNode& v, TFirstPassMove& facts, const TMoveTrial& trial,
                const TMove& move, int S, int D, int nAttacksBefore)
{
    const bool bInCheck = node.m_whiteKingChecker != NO_CHECK;
    const TChessboard& C = *trial.m_pChild;
    const int T = move.m_to;
    if (facts.nSurviving > 0) {
        // A check from a square under a black pawn that Black cannot take
        // back, beside a figure that must stay blocked, comes earlier.
        if (v.bKingRouteNode && C.m_blackKingChecker == T && T < 48 && node.m_squares[T + 8] == BLACK_PAWN &&
            IsSquareNextToGuardedFigure(node, T + 8) && !CanBlackOccupySquare(*trial.m_pChild, SquareFile(T), SquareRank(T)))
            S = 3 * S / 4;
        // Where the white king has no route yet, the move that opens one, and
        // a safe capture after which it has one, come early.
        if (v.bKingRouteNode && v.whiteKingRouteSquare < 0) {
            if (move.m_from == v.routeOpeningFrom && T == v.routeOpeningTo)
                S /= 2;
            if (facts.capturedClass > 0 && trial.m_nCapturesOfMovedPiece == 0 && TestBlackPiecesMobility(*trial.m_pChild) != 0xFF) {
                S /= 2;
                D = 0;
            }
        }
        if (bInCheck && trial.m_bPieceCheckDefence)
            S = S + S / 2 + 1;
        if (facts.capturedClass > 0 && D >= 1)
            S = AdjustForCapture(node, v, facts, trial, move, S);
        if (facts.capturedClass >= 2)
            S = ApplyOfficerCaptureRule(node, facts, trial, move, S);
        // Where this call has just switched key squares on, the white king
        // is the man to head for them.
        if (v.bKeySquaresSetHere && PieceKind(facts.moverCode) == KIND_KING)
            S -= 1;
        else if (PieceKind(facts.moverCode) == KIND_PAWN && (node.m_specialHeuristics & SH_KEYSQUARE) &&
            SquareFile(move.m_from) != SquareFile(T) && node.m_pContext && node.BlackKingSquare() == node.m_pContext->Fields().m_keySquare)
            S = std::max(S - 6, 0);
        S = ApplyQuarterRules(node, v, facts, trial, move, S);
        // Black has just taken back on White's target: a move that does not
        // line up with that square behind a black line piece ignores it.
        if (v.bBlackTookOnLastTarget && !IsLineThroughSquareBackedByBlack(node, move, node.m_lastMove.m_to))
            S += 16;
        S = ApplyMoveRules(node, v, facts, trial, move, S, D);
        // A capped capture is scored now: the caller's final step follows.
        if (const int cap = LoneQueenCaptureCap(v, facts.capturedClass); cap >= 0)
            return std::min(S, cap);
        S = ApplyCornerAndRookLineRules(node, v, facts, trial, move, S);
    }
    S = ApplyRookPinTargetRule(node, trial, move, S);
    if (v.bQueenBishopPattern)
        S = ApplyQueenAgainstBishopRule(node, v, move, S);
    if (HasKingsNearInOneColour(node))
        S = ApplyKingsNearRule(*trial.m_pChild, v.nWhiteKingRouteLength, facts.capturedClass != 0, S);
    // Bishops against rook's pawns: a bishop move onto the first pawn's
    // promotion square that enough White men back up.
    if (((node.m_specialHeuristics & SH_KEEPKINGNEARCORNER) || IsRoot(node)) && PieceKind(facts.moverCode) == KIND_BISHOP &&
        IsBishopsAgainstRookPawnsOnly(node)) {
        const int pawnFile = v.sqFirstBlackPawn < 0 ? 7 : SquareFile(v.sqFirstBlackPawn);
        uint8_t capturers[64];
        if (T == MakeSquare(pawnFile, 0) && ListWhiteCapturersWithXRay(node, pawnFile, 0, capturers) >= 3)
            S /= 2;
    }
    // Attacks on the black king's neighbour squares gained or lost.
    const uint32_t mask = node.m_specialHeuristics;
    if ((!(mask & SH_FINDFORCEDMATE) || bInCheck) && C.m_blackKingChecker == NO_CHECK && v.nWhiteOfficers >= 4 &&
        node.m_nWhiteRooks + node.m_nWhiteQueens >= 1) {
        const int e = static_cast<int8_t>(CountWhiteAttacksAroundBlackKing(C) - nAttacksBefore);
        if (e != 0) {
            const int K = node.BlackKingSquare();
            if (!IsSquareAttackedByBlackExceptKing(C, SquareFile(T), SquareRank(T)) &&
                !(SquareDistance(T, K) <= 1 && !IsSquareAttackedByWhite(C, SquareFile(T), SquareRank(T)))) {
                S = e > 0 ? std::max(1, 3 * S / 4) : 5 * S / 4;
                if (std::abs(S) >= 2)
                    S = std::max(1, S + e - (e > 0 ? 1 : -1));
            } else {
                S = std::max(std::max(1, S / 2), S - e);
            }
        }
    }
    // A single reply after which White has no mate by safe checks.
    if (facts.bSingleReply && !facts.bMateByChecksAfterReply)
        S = 2 * S + (S >> 1);
    // A marked double step answered from beside the pawn, with a second
    // white pawn on the other side free to advance.
    if (facts.bMarked && PieceKind(facts.moverCode) == KIND_PAWN && T - move.m_from == 16 && !trial.m_bGivesCheck) {
        const int e = trial.m_LastDefence.m_from, F = move.m_from;
        const int G = F + (T - e);
        if (std::abs(e - T) == 1 && G >= 0 && G < 64 && SquareRank(G) == SquareRank(F) &&
            node.m_squares[G] == WHITE_PAWN && G + 16 < 64 && node.m_squares[G + 8] == EMPTY &&
            node.m_squares[G + 16] == EMPTY)
            S = S / 2;
    }
    if (trial.m_bGivesCheck)
        S = ApplyCheckForkRule(*trial.m_pChild, node.BlackKingSquare(), PieceKind(facts.moverCode), move, S);
    S = ApplyTrialDefenceRules(trial, mask, S);
    S = ApplyKingRouteRule(node, v, *trial.m_pChild, trial, move, S);
    S = ApplyPieceSavingRule(node, C, PieceKind(facts.moverCode), move, S);
    if (trial.m_bCheckDefence)
        S = S + 1;
    if (trial.m_bPromotionStays) {
        S = S / 2;
    } else if (move.PromotionKind() != 0) {
        TChessboard& child = *trial.m_pChild;
        if (!CanBlackOccupySquare(child, SquareFile(T), SquareRank(T)))
            S = S / 2;
    }
    return S;
}

// Two queen moves tied at the head with queen and bishop against a king off
// the corner: the one whose ray from the king leaves Black fewer safe squares
// goes first.
void BreakQueenMoveTie(const TChessboard& node, TMove* moves, uint8_t kept)
{
    const int K = node.BlackKingSquare(), kf = SquareFile(K), kr = SquareRank(K);
    constexpr int kEdge[8] = {0, 1, 2, 3, 3, 2, 1, 0};
    const TMove& a = moves[0];
    const TMove& b = moves[1];
    if (endgame_material::IsCorner(K) || kEdge[kr] + kEdge[kf] > 2 || IsEdgeSquare(a.m_to) || IsEdgeSquare(b.m_to) ||
        a.m_from != b.m_from || node.m_squares[a.m_from] != WHITE_QUEEN || a.m_score != b.m_score)
        return;
    // A third move may share the score: the two queen moves are still
    // ordered.  With two kept moves the entry after them is a dropped move
    // or lies beyond the list, and scores above them.
    if (!(node.m_specialHeuristics & SH_FINDFORCEDMATE) || node.m_nWhitePawns != 0 || node.m_nWhiteQueens != 1 ||
        node.m_nWhiteBishops != 1 || node.m_nWhiteRooks + node.m_nWhiteKnights != 0)
        return;
    const int r = node.BlackKingEdgeDistance() == 0 ? 2 : 1;
    const auto manhattan = [&](int t) { return std::abs(SquareFile(t) - kf) + std::abs(SquareRank(t) - kr); };
    if (manhattan(a.m_to) != r || manhattan(b.m_to) != r)
        return;
    const int cf = ClampToInnerRange(kf), cr = ClampToInnerRange(kr);
    const auto safe = [&](const TMove& m) {
        return CountPawnSafeSquaresOnRay(node, cf, cr, SquareFile(m.m_to) - cf, SquareRank(m.m_to) - cr);
    };
    if (safe(a) > safe(b))
        std::swap(moves[0], moves[1]);
}

// Six or more moves tied at the head of the list are tried again, this time
// counting the strong Black defences, and ordered by that count.
void RetryLeadingTies(TChessboard& node, const TFirstPassNode& v, TMove* moves, uint8_t kept, bool bPinned)
{
    const int n = GetLeadingEqualScoreRun(moves, kept);
    if (n < 6)
        return;
    const bool bQuick = node.m_shPliesLeft <= 41 && v.sqPromotionPawn == 255;
    const bool bCheckReplies = node.m_whiteKingChecker != NO_CHECK && !v.bCaptureOutOfCheck;
    uint8_t lowest = 255, highest = 0;
    for (int i = 0; i < n; ++i) {
        TMoveTrial trial;
        trial.m_Move = moves[i];
        trial.m_byWatchedPawn = v.sqPromotionPawn;
        trial.m_byCallerMode = v.bUncapturableCheck;
        trial.m_wCallerValue = static_cast<uint16_t>(v.nKingZoneControl);
        trial.Reset();
        if (node.m_specialHeuristics & SH_SWEEPINGWHITEROOK)
            TryMove<TTrialVariant::C>(node, trial, bQuick, bPinned, false, bCheckReplies);
        else
            TryMove<TTrialVariant::D>(node, trial, bQuick, bPinned, false, bCheckReplies);
        moves[i].m_score = std::min(trial.m_nStrongDefences, FIRST_PASS_MAX_SCORE);
        lowest = std::min(lowest, moves[i].m_score);
        highest = std::max(highest, moves[i].m_score);
    }
    if (lowest != highest)
        std::stable_sort(moves, moves + n, [](const TMove& a, const TMove& b) { return CompareMovesByScoreUnsigned(&a, &b) < 0; });
}
