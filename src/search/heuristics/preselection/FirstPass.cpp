// The first preselection pass: each White move is tried once against every
// Black reply and scored by the replies that hold, weighed by material and by
// the black king's room; the list leaves sorted, best first.


#include "search/heuristics/preselection/FirstPass.h"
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
#include "board/nodetests/SmallPositionTests.h"
#include "board/predicates/scans/BlackKingFlightSquares.h"
#include "board/predicates/scans/KingZone.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TSquareOverride;
using geometry::DIR_NONE;
using geometry::g_Direction;

namespace {

// Value and class of a man by its kind; a bishop or knight counts as a rook
// by class once neither side has a line piece left.
int ValueOfKind(int kind)
{
    switch (kind) {
    case KIND_KING: return 10;
    case KIND_PAWN: return 1;
    case KIND_BISHOP:
    case KIND_KNIGHT: return 3;
    case KIND_ROOK: return 5;
    case KIND_QUEEN: return 9;
    default: return 0;
    }
}

// A pawn step from `from` to `to` uncovers the white king: `from` stands on a
// line of the king that `to` leaves, with a black line piece behind it.
bool ExposesWhiteKing(const TChessboard& board, int from, int to)
{
    const int king = board.WhiteKingSquare();
    const int d = g_Direction[king][from];
    if (d == DIR_NONE || g_Direction[king][to] == d)
        return false;
    return IsPinnedToWhiteKing(board, SquareFile(from), SquareRank(from));
}

// A black pawn beside the white pawn that has just stepped two squares to
// `square` takes it en passant without leaving its king in check.
bool CanTakeEnPassant(const TChessboard& board, int square)
{
    if (board.m_squares[square] != WHITE_PAWN || SquareRank(square) != 3 || (board.m_shPliesLeft & 1) ||
        board.m_lastMove.m_from != square - 16 || board.m_lastMove.m_to != square)
        return false;
    for (int df : {-1, 1}) {
        const int f = SquareFile(square) + df;
        if (f < 0 || f > 7)
            continue;
        const int from = MakeSquare(f, 3);
        if (PieceKind(board.m_squares[from]) != KIND_PAWN || !IsBlackPiece(board.m_squares[from]))
            continue;
        TChessboard after = board;
        after.m_squares[from] = EMPTY;
        after.m_squares[square] = EMPTY;
        after.m_squares[square - 8] = BLACK_PAWN;
        if (!IsSquareAttackedByWhite(after, after.m_blackKingFile, after.m_blackKingRank))
            return true;
    }
    return false;
}

// With the pawn on `pawn` lifted: the option to promote on `to` holds when
// Black cannot then take there, or (captures) when a second white pawn
// guards the square against a single black attacker.
bool PromotionOptionHolds(TChessboard& node, int pawn, int to, bool bCapture)
{
    TSquareOverride lifted(node, pawn, EMPTY);
    if (!CanBlackOccupySquare(node, SquareFile(to), SquareRank(to)))
        return !ExposesWhiteKing(node, pawn, to);
    if (!bCapture || !node.CanWhitePawnCaptureOn(SquareFile(to), SquareRank(to)))
        return false;
    for (int df : {-1, 1}) {
        const int f = SquareFile(to) + df;
        const int second = MakeSquare(f, 6);
        if (f < 0 || f > 7 || second == pawn || node.m_squares[second] != WHITE_PAWN)
            continue;
        TSquareOverride alsoLifted(node, second, EMPTY);
        uint8_t attackers[MAX_ATTACKERS * 2];
        return node.ListBlackPiecesAttackingSquare(SquareFile(to), SquareRank(to), attackers) <= 1;
    }
    return false;
}

} // namespace

bool ComputeKingAreaPlan(TChessboard& node, const TFirstPassNode& v)
{
    const uint32_t mask = node.m_specialHeuristics;
    int limit = 41;
    const int heavy = node.m_nWhiteQueens + node.m_nWhiteRooks + node.m_nBlackQueens + node.m_nBlackRooks;
    if (mask & SH_SWEEPINGWHITEROOK)
        limit = 15;
    else if ((mask & SH_FINDFORCEDMATE) && node.m_pContext && node.m_pContext->Fields().m_nFFMKind >= 5 &&
             endgame_material::WhiteOfficers(node) + endgame_material::BlackOfficers(node) >= 9 && heavy >= 4)
        limit = 21;
    if (node.m_shPliesLeft > limit || v.sqPromotionPawn != 255)
        return false;
    if (node.m_nWhiteQueens > 0 && node.m_blackKingRank >= 6 &&
        SquareDistance(node.WhiteKingSquare(), node.BlackKingSquare()) <= 2 && HasWhitePawnReadyToPromoteNearBlackKing(node))
        return false;
    uint8_t guards[24] = {};
    return CollectBlackDefendersOfKingZone(node) > 0 || CollectPawnGuardsAroundBlackKing(node, guards) < 3;
}

bool ComputeCaptureOutOfCheck(TChessboard& node, const TMove* moves, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i) {
        // A capture lands on a man: an en passant capture is not counted.
        const TMove& m = moves[i];
        if (m.IsPass() || node.m_squares[m.m_to] == EMPTY)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove made = m;
        if (child.MakeWhiteMove(made))
            return true;
    }
    return false;
}

namespace {

// With a queen target square and a black rook, deep enough: the shortest
// target line, else the shortest forced win line, whose first move the
// rules put early.
void AnalyzeRookHunt(TChessboard& node, TFirstPassNode& v)
{
    const int target = node.m_pContext ? node.m_pContext->Fields().m_queenTargetSquare : -1;
    v.bBlackRookHunt = target >= 0 && node.m_nBlackRooks > 0;
    if (!v.bBlackRookHunt || node.m_shPliesLeft < 23)
        return;
    const int d = std::clamp((node.m_shPliesLeft - 11 - 4 * std::max(0, node.m_nBlackPawns - node.m_nWhitePawns)) / 2, 0, 9);
    // The target line is the queen-against-rook search, deepened move by move.
    v.nRookTrapDepth = FindShortestWinningDepth(node, &v.rookTrapFirstMove, static_cast<uint16_t>(d));
    if (v.nRookTrapDepth != 0)
        return;
    const uint8_t pawn = FindLoneUnprotectedBlackPawnAttacker(node, target);
    node.m_pContext->Fields().m_sqTargetPawn = pawn > 0 ? pawn : 255;
    if (pawn == 0) {
        v.nRookHuntDepth = DeepenShortForcedWinLine(node, &v.rookHuntFirstMove);
        return;
    }
    v.nRookHuntDepth = DeepenForcedWinLine(node, &v.rookHuntFirstMove);
    TMove scoredFirst{};
    const uint16_t e = DeepenForcedWinLineScored(node, &scoredFirst);
    if (e > 0 && e - v.nRookHuntDepth <= 2) {
        v.nRookHuntDepth = e;
        v.rookHuntFirstMove = scoredFirst;
    }
}

TFirstPassNode AnalyzeNode(TChessboard& node, const TPreselectionFrame& frame)
{
    TFirstPassNode v;
    v.keyWhiteFigureSquare = frame.keyWhiteFigureSquare;
    v.bQueenBishopPattern = frame.bQueenBishopPattern;
    v.bKeySquaresSetHere = frame.bKeySquaresSetHere;
    v.bKeyWhiteFigureAttacked = frame.bKeyWhiteFigureAttacked;
    v.bKingRouteNode = frame.bKingRouteNode;
    v.whiteKingRouteSquare = frame.whiteKingRouteSquare;
    v.routeOpeningFrom = frame.routeOpeningFrom;
    v.routeOpeningTo = frame.routeOpeningTo;
    v.bForcedMatePreferred = frame.bForcedMatePreferred;
    if (const int x = FindDiagonalKeySquare(node); x >= 0) {
        v.sqDiagonalKeySquare = static_cast<int8_t>(x);
        v.nDiagonalFreeSquares = CountFreeSquaresOnKingDiagonal(node, x);
    }
    v.bLoneQueenCaptureCap = IsLoneQueenCaptureCapped(node, frame.nLoneQueenClass);
    if (HasKingsNearInOneColour(node))
        v.nWhiteKingRouteLength = static_cast<int8_t>(GetWhiteKingRouteLength(node));
    TSquareList zone;
    CollectPinnedWhitePieces(node, zone);
    v.nPinnedWhitePieces = zone.m_nCount;
    v.nKingZoneControl = static_cast<int16_t>(node.CountWhiteControlNearBlackKing(0, 0));
    const TChessboard* up1 = node.m_pParent;
    const TChessboard* up2 = up1 ? up1->m_pParent : nullptr;
    if (up2 && up2->m_pParent && up2->m_lastMove.m_from == node.m_lastMove.m_to &&
        up2->m_lastMove.m_to == node.m_lastMove.m_from)
        v.nRookShuttle = FindWhiteRookShuttle(node);
    v.bUncapturableCheck = HasUncapturableCheck(node, frame.moves, frame.nMoves);
    v.sqPromotionPawn = FindPromotionPawn(node);
    v.nWhiteOfficers = static_cast<uint8_t>(endgame_material::WhiteOfficers(node));
    v.nBlackOfficers = static_cast<uint8_t>(endgame_material::BlackOfficers(node));
    for (int sq = 0; sq < 64 && v.sqFirstBlackPawn < 0; ++sq)
        if (IsBlackPiece(node.m_squares[sq]) && PieceKind(node.m_squares[sq]) == KIND_PAWN)
            v.sqFirstBlackPawn = static_cast<int8_t>(sq);
    const TChessboard* parent = node.m_pParent;
    v.bBlackTookOnLastTarget = parent && !IsRoot(node) && (parent->m_lastMove.m_flags & MOVE_MARK_ROOT) &&
                               node.m_lastMove.m_to == parent->m_lastMove.m_to;
    if (parent && !IsRoot(node) && (parent->m_lastMove.m_flags & MOVE_MARK_SINGLED_OUT)) {
        const int last = node.m_lastMove.m_to;
        const TPieceCode code = node.m_squares[last];
        v.bBlackLastMoverHanging = IsBlackPiece(code) && PieceKind(code) != KIND_KING &&
                                   PieceKind(code) != KIND_PAWN &&
                                   !IsSquareAttackedByBlack(node, SquareFile(last), SquareRank(last));
    }
    if (node.m_whiteKingChecker != NO_CHECK)
        v.bCaptureOutOfCheck = ComputeCaptureOutOfCheck(node, frame.moves, frame.nMoves);
    const int king = node.BlackKingSquare();
    v.nBlackKingCrowding = CountWhiteReachAroundBlackKing(node) + CountBlackPiecesAroundBlackKing(node) +
                           (node.BlackKingEdgeDistance() == 0 ? 4 : 0) + (endgame_material::IsCorner(king) ? 1 : 0);
    v.nBlackKingFlight = CountLiftedBlackKingFlights(node);
    if (node.m_specialHeuristics & SH_SWEEPINGWHITEROOK) {
        v.nSweepResult = AnalyzeSweepingRook(node);
        v.bBlackOfficerWinnable = CanWhiteWinBlackOfficerAtOnce(node);
    }
    v.bKingAreaPlan = ComputeKingAreaPlan(node, v);
    AnalyzeRookHunt(node, v);
    if (IsTwoRookCornerEnding(node)) {
        node.m_kingFlags |= KF_PRESELECTION;
        AnalyzeTwoRookCorner(node, v);
    } else {
        node.m_kingFlags &= static_cast<uint16_t>(~KF_PRESELECTION);
    }
    return v;
}

// The move stalemates Black, unless Black may pass in one-colour play.
bool IsStalemateDrop(const TChessboard& node, const TMoveTrial& trial)
{
    if (trial.m_nLegalReplies != 0 || trial.m_bGivesCheck)
        return false;
    const int pass = node.OneColorPlayMode();
    return !((node.m_specialHeuristics & SH_ONECOLORPLAYPOSSIBLE) && (pass == 1 || pass == 2));
}

// The move captures the man that checks the white king, a pawn that has
// just stepped two squares taken en passant included.
bool CapturesChecker(const TChessboard& node, const TMove& move)
{
    const int checker = node.m_whiteKingChecker;
    if (checker < 0 || checker >= 64)
        return false;
    if (move.m_to == checker)
        return true;
    return node.m_squares[move.m_from] == WHITE_PAWN && node.m_squares[move.m_to] == EMPTY &&
           SquareFile(move.m_from) != SquareFile(move.m_to) && move.m_to == checker + 8;
}

// A capture of a man that could have got away is worth its class; a trapped
// one is no gain.

} // namespace

bool CanBlackOccupySquare(TChessboard& board, int file, int rank)
{
    const int X = MakeSquare(file, rank);
    const int K = board.BlackKingSquare();
    const int checker = board.m_blackKingChecker;
    const bool bKingGoes = Touches(X, K) && !IsAttackedWithSquareVacated(board, file, rank, K);
    if (checker != NO_CHECK && checker != X)
        return bKingGoes;
    if (bKingGoes)
        return true;
    uint8_t found[2];
    if (board.FindBlackPieceReachingSquare(file, rank, found))
        return true;
    return CanTakeEnPassant(board, X);
}

uint8_t FindPromotionPawn(TChessboard& node)
{
    const int checker = node.m_whiteKingChecker;
    for (int P = 48; P < 56; ++P) {
        if (node.m_squares[P] != WHITE_PAWN)
            continue;
        const int f = SquareFile(P);
        if (checker != NO_CHECK) {
            // Out of check the pawn can only promote by taking the checker.
            if (checker == DOUBLE_CHECK || checker < 56 || std::abs(SquareFile(checker) - f) != 1)
                continue;
            if (PromotionOptionHolds(node, P, checker, false))
                return static_cast<uint8_t>(P);
            continue;
        }
        if (node.m_squares[P + 8] == EMPTY && PromotionOptionHolds(node, P, P + 8, false))
            return static_cast<uint8_t>(P);
        if (f > 0 && IsBlackPiece(node.m_squares[P + 7]) && PromotionOptionHolds(node, P, P + 7, true))
            return static_cast<uint8_t>(P);
        if (f < 7 && IsBlackPiece(node.m_squares[P + 9]) && PromotionOptionHolds(node, P, P + 9, true))
            return static_cast<uint8_t>(P);
    }
    return 255;
}

namespace {

// From the square one step at a time along (df, dr) up to and including the
// first man: true when a square so visited touches the black king.
bool WalkTouchesBlackKing(const TChessboard& b, int square, int df, int dr)
{
    const int K = b.BlackKingSquare();
    for (int f = SquareFile(square) + df, r = SquareRank(square) + dr; f >= 0 && f < 8 && r >= 0 && r < 8;
         f += df, r += dr) {
        const int s = MakeSquare(f, r);
        if (SquareDistance(s, K) == 1)
            return true;
        if (b.m_squares[s] != EMPTY)
            return false;
    }
    return false;
}

// The queen on `square` holds the black king beside its line on the board:
// a walk along its file or rank towards the king's line reaches the king and
// Black cannot take the queen there.
bool QueenHoldsKingSide(TChessboard& b, int square)
{
    const int K = b.BlackKingSquare();
    const int f = SquareFile(square), r = SquareRank(square), kf = SquareFile(K), kr = SquareRank(K);
    const bool bSafe = !CanBlackOccupySquare(b, f, r);
    if (std::abs(f - kf) == 1 && WalkTouchesBlackKing(b, square, 0, kr > r ? 1 : -1) && bSafe)
        return true;
    return std::abs(r - kr) == 1 && WalkTouchesBlackKing(b, square, kf > f ? 1 : -1, 0) && bSafe;
}

// A quiet queen move that gives up its hold beside the black king for a pin
// that does not hold the king as well is worth a third, unless White can
// take the pinned man only now.
int ApplyQueenReleaseRule(TChessboard& node, TChessboard& C, const TMove& move, int S)
{
    const int F = move.m_from, T = move.m_to, K = node.BlackKingSquare();
    const bool bOnKingLine = SquareFile(F) == SquareFile(K) || SquareRank(F) == SquareRank(K);
    if (!bOnKingLine && !QueenHoldsKingSide(node, F))
        return S;
    const uint8_t Q = FindBlackPiecePinnedByWhitePiece(C, T);
    if (Q == 0)
        return S;
    const bool bTakenAtOnce = SquareDistance(T, K) == 1 && CanBlackOccupySquare(C, SquareFile(T), SquareRank(T));
    if (!bTakenAtOnce) {
        if (SquareFile(T) == SquareFile(K) || SquareRank(T) == SquareRank(K) || QueenHoldsKingSide(C, T))
            return S;
    }
    if (TestWhiteKingNeighbourhoodForSquare(C, Q) && !TestWhiteKingNeighbourhoodForSquare(node, Q))
        return S;
    return S / 3;
}

} // namespace

int ScoreTriedMove(TChessboard& node, const TFirstPassNode& v, TFirstPassMove& facts, TMoveTrial& trial, int& D)
{
    const int WQ = node.m_nWhiteQueens, WR = node.m_nWhiteRooks, WB = node.m_nWhiteBishops, WN = node.m_nWhiteKnights,
              WP = node.m_nWhitePawns;
    const int o = WQ + WR + WB + WN;
    const int Mw = material::Value(WQ, WR, WB, WN, WP);
    const int Mb = material::BlackValue(node);
    const TMove& move = trial.m_Move;
    const bool bCaptures = CapturedByWhiteMove(node, move) != EMPTY;

    // The replies that only the first-rank rook's mate up its file refutes
    // still count against the move.
    int S = facts.nSurviving + trial.m_nRookMates;
    if (S == 1 && trial.m_nOfficerCaptureDefences > 0 && !(node.m_nodeFlags & NF_MANY_PIECES) && WQ + WR <= 1 &&
        v.nWhiteOfficers < v.nBlackOfficers + 2)
        S = move.PromotionKind() != 0 ? 2 : 3;
    if (v.sqPromotionPawn != 255) {
        if (trial.m_bWatchedPawnTaken)
            S *= o <= 1 ? 16 : 4;
        else if (trial.m_bWatchedPawnStopped)
            S *= o <= 1 ? 6 : 2;
    }
    const int r = trial.m_nRookTakesDefences;
    if (r > 0)
        S = S < r ? 0 : S - r;

    D = S - trial.m_nPawnDefences;
    const int p = trial.m_nPromotionDefences;
    if (p > 0) {
        const int q = trial.m_nSafePromotions;
        D += q - p;
        trial.m_nPawnDefences = static_cast<uint8_t>(trial.m_nPawnDefences + (p - q + 3) / 4);
    }
    const bool bLoneRook = WP == 0 && WR == 1 && v.nWhiteOfficers == 1;
    if (!(node.m_specialHeuristics & SH_SWEEPINGWHITEROOK) && D > trial.m_nKingDefences &&
        trial.m_nStrongDefences == 0 && !bLoneRook) {
        trial.m_nPawnDefences = static_cast<uint8_t>(std::min(3, trial.m_nPawnDefences + D - trial.m_nKingDefences));
        D = trial.m_nKingDefences;
    }
    if (node.m_nodeFlags & NF_WHITE_OFFICERS)
        return 4 * S;

    const int edge = trial.m_nKingToEdgeDefences, pawns = trial.m_nPawnDefences,
              unblocking = trial.m_nUnblockingPawnDefences;
    // One king reply off the edge after which the king stays without a
    // flight square whatever Black does: the count says it all.
    if (pawns == 0 && edge == 1 && D == 1 && node.BlackKingEdgeDistance() != 0 && trial.m_pChild &&
        GetMaxBlackKingFlightsAfterReply(*trial.m_pChild) == 0) {
        facts.bQuietKingReply = true;
        return S;
    }
    const bool bFormulaA = (trial.m_bGivesCheck && bCaptures) || v.nBlackKingCrowding >= 8 || v.nBlackKingFlight == 0 ||
                           (Mw + 1 >= 2 * Mb && o >= 5);
    if (bFormulaA)
        return 4 * (D + unblocking) - edge + pawns;
    const int t = unblocking - edge + D;
    const int B = t + 3 * std::min(t, 4) + 3 * edge + pawns;
    if (facts.moverCode == WHITE_QUEEN && !bCaptures && !trial.m_bGivesCheck && trial.m_pChild)
        return ApplyQueenReleaseRule(node, *trial.m_pChild, move, B);
    return B;
}

uint8_t FinishFirstPassScore(int score, uint8_t indicationBias, uint8_t tablebaseByte)
{
    int S = score + indicationBias;
    if (tablebaseByte != 255)
        S = S * ((tablebaseByte + 1) / 4);
    if (S >= 0)
        return static_cast<uint8_t>(std::min(S, static_cast<int>(FIRST_PASS_MAX_SCORE)));
    // A negative score keeps its low eight bits, which sort it late; the two
    // that would read as a repetition or as a dropped move are held at the
    // latest score a move still in play may have.
    return static_cast<uint8_t>(std::min(S & 0xFF, static_cast<int>(FIRST_PASS_MAX_SCORE)));
}

void RemoveIndicationBias(TMove* moves, uint8_t count, const bool* dropped)
{
    // A score of 0 stays 0: one step down would turn the best move into the
    // dropped marker and sort it behind every other.
    for (uint8_t i = 0; i < count; ++i)
        if (!dropped[i] && moves[i].m_score != 0)
            --moves[i].m_score;
}

uint8_t SortFirstPassMoves(TMove* moves, uint8_t count, const bool* dropped)
{
    struct TEntry {
        TMove move;
        bool bDropped;
    };
    TEntry entries[MAX_PRESELECTED_MOVES];
    uint8_t kept = 0;
    for (uint8_t i = 0; i < count; ++i) {
        entries[i] = {moves[i], dropped[i]};
        if (!dropped[i])
            ++kept;
    }
    std::stable_sort(entries, entries + count, [](const TEntry& a, const TEntry& b) {
        if (a.bDropped != b.bDropped)
            return b.bDropped;
        return a.move.m_score < b.move.m_score;
    });
    for (uint8_t i = 0; i < count; ++i)
        moves[i] = entries[i].move;
    return kept;
}

uint8_t RunFirstPass(TChessboard& node, TPreselectionFrame& frame, uint8_t* pMarkedMoves, bool& bHandOver)
{
    bHandOver = false;
    const uint8_t count = frame.nMoves;
    TMove* moves = frame.moves;
    const uint32_t mask = node.m_specialHeuristics;
    const bool bInCheck = node.m_whiteKingChecker != NO_CHECK;
    const bool bRoot = IsRoot(node);
    const bool bForcedMatePreferred = frame.bForcedMatePreferred;
    TFirstPassNode v = AnalyzeNode(node, frame);
    const uint8_t nPinned = v.nPinnedWhitePieces;
    const int nAttacksBefore = CountWhiteAttacksAroundBlackKing(node);
    bool dropped[MAX_PRESELECTED_MOVES] = {};
    const uint8_t markedAtStart = *pMarkedMoves;
    // The corner case may show up only after a move; the pass then starts
    // once more with it on.
    const bool bCornerMaterial = node.m_nWhiteRooks == 2 && node.m_nWhiteQueens == 0 &&
                                 node.m_nWhiteBishops + node.m_nWhiteKnights == 1 &&
                                 node.m_nBlackBishops + node.m_nBlackKnights == 1 &&
                                 node.m_nBlackRooks + node.m_nBlackQueens == 0;

    for (int i = 0; i < count; ++i) {
        TMove& move = moves[i];
        // A key figure's move off its line to the black king is not tried.
        if (frame.keyWhiteFigureSquare >= 0 && move.m_from == frame.keyWhiteFigureSquare &&
            DoesMoveLeaveKeyFigureLine(node, frame.keyWhiteFigureSquare, move) &&
            !IsKeyFigureMoveIndicated(node, frame, move)) {
            if (!bRoot)
                dropped[i] = true;
            move.m_score = bRoot ? FIRST_PASS_ROOT_EXCLUDED : FIRST_PASS_DROPPED;
            continue;
        }
        TFirstPassMove facts;
        facts.moverCode = node.m_squares[move.m_from];
        facts.moverValue = static_cast<uint8_t>(ValueOfKind(PieceKind(facts.moverCode)));
        facts.capturedClass = static_cast<uint8_t>(ClassOfCaptured(node, CapturedByWhiteMove(node, move)));

        TMoveTrial trial;
        trial.m_Move = move;
        trial.m_byWatchedPawn = v.sqPromotionPawn;
        trial.m_byCallerMode = v.bUncapturableCheck;
        trial.m_wCallerValue = static_cast<uint16_t>(v.nKingZoneControl);
        trial.Reset();
        const bool bCheckReplies = bInCheck && !v.bCaptureOutOfCheck;
        const uint16_t result =
            (mask & SH_SWEEPINGWHITEROOK)
                ? TryMove<TTrialVariant::A>(node, trial, v.bKingAreaPlan, nPinned != 0, false, bCheckReplies)
                : TryMove<TTrialVariant::B>(node, trial, v.bKingAreaPlan, nPinned != 0, false, bCheckReplies);
        facts.nSurviving = static_cast<int16_t>(result);
        if (facts.nSurviving == -1) {
            // The board refuses the move: the search below would too.
            dropped[i] = true;
            move.m_score = FIRST_PASS_DROPPED;
            continue;
        }
        // A named move that leaves Black at most one reply counts as marked.
        const auto markNamed = [&] {
            if (facts.nSurviving <= 1) {
                if (!trial.m_bRegisterMate)
                    move.m_flags |= MOVE_MARK_SINGLED_OUT;
                ++*pMarkedMoves;
            }
        };
        if (frame.nIndicationBias != 0 && frame.bSortIndicationsApply && trial.m_pChild) {
            const uint8_t named = IndicationScore(frame, FitSortIndications(*trial.m_pChild, frame.nWhiteMoveNumber));
            if (named != 255) {
                move.m_score = named;
                frame.bIndicationMatched = true;
                if (named != FIRST_PASS_NEGATED)
                    markNamed();
                continue;
            }
        }
        if (IsExpectedMove(node, move)) {
            move.m_score = 0;
            frame.bIndicationMatched = true;
            markNamed();
            continue;
        }
        if (bForcedMatePreferred && trial.m_bRepeatsPosition) {
            move.m_score = FIRST_PASS_REPEATS;
            continue;
        }
        if (facts.nSurviving >= 1) {
            if (bInCheck && PieceKind(facts.moverCode) != KIND_KING && !CapturesChecker(node, move))
                ++facts.nSurviving;
        } else if (IsStalemateDrop(node, trial)) {
            move.m_score = FIRST_PASS_REPEATS;
            continue;
        }
        if (!v.bTwoRookCornerCase && bCornerMaterial && IsTwoRookCornerEnding(*trial.m_pChild) &&
            AnalyzeTwoRookCorner(*trial.m_pChild, v)) {
            node.m_kingFlags |= KF_PRESELECTION;
            std::fill(dropped, dropped + count, false);
            *pMarkedMoves = markedAtStart;
            i = -1;
            continue;
        }
        if (trial.m_bKingPairMate) {
            move.m_flags |= MOVE_MARK_SINGLED_OUT;
            facts.bMarked = true;
            if (facts.nSurviving >= 2)
                ++*pMarkedMoves;
        }
        int S = 0, D = 0;
        if (facts.nSurviving <= 1) {
            facts.bMarked = true;
            if (!trial.m_bRegisterMate)
                move.m_flags |= MOVE_MARK_SINGLED_OUT;
            ++*pMarkedMoves;
            if (trial.m_bGivesCheck && facts.moverCode == WHITE_QUEEN)
                facts.bQueenCheckMove = facts.nSurviving == 0 ||
                                        DoesPieceKeepMoveAfterReply(*trial.m_pChild, move.m_to, trial.m_LastDefence);
            if (facts.nSurviving == 1) {
                facts.bSingleReply = true;
                if ((mask & SH_FINDFORCEDMATE) && node.m_pContext && node.m_pContext->Fields().m_nFFMKind <= 3 &&
                    !bRoot && node.m_nWhiteRooks >= 2)
                    facts.bMateByChecksAfterReply = IsMateByChecksAfterReply(*trial.m_pChild, trial.m_LastDefence);
            } else if (trial.m_bMate) {
                // The last mate met leads.
                v.bMateMoveSeen = true;
                v.mateMove = move;
            }
        }
        if (facts.nSurviving >= 1)
            S = ScoreTriedMove(node, v, facts, trial, D);
        S = AdjustScore(node, v, facts, trial, move, S, D, nAttacksBefore);
        move.m_score = FinishFirstPassScore(S, frame.nIndicationBias, TablebaseScoreOf(frame, move));
    }
    if (frame.nIndicationBias != 0 && !frame.bIndicationMatched && !frame.bTablebaseScoresSaved)
        RemoveIndicationBias(moves, count, dropped);

    uint8_t kept = SortFirstPassMoves(moves, count, dropped);
    if (kept >= 2 && moves[1].m_score == 0 && v.bMateMoveSeen) {
        // Of the moves scored 0, the one seen to mate goes first.
        for (uint8_t i = 1; i < kept && moves[i].m_score == 0; ++i)
            if (moves[i] == v.mateMove) {
                std::swap(moves[0], moves[i]);
                break;
            }
    } else if (kept >= 2) {
        BreakQueenMoveTie(node, moves, kept);
    }
    if (kept >= 6 && moves[0].m_score >= 5)
        RetryLeadingTies(node, v, moves, kept, nPinned != 0);
    if (bRoot && kept > 15 && v.nWhiteOfficers + v.nBlackOfficers <= 3 &&
        GetLongestEqualScoreRun(moves, kept) > 7 * kept / 10 && !IsCheckingMove(node, moves[0])) {
        bHandOver = true;
        return kept;
    }
    return CapSkipWorstWhiteMoves(mask, kept);
}
