// The first preselection pass: each White move is tried once against every
// Black reply and scored by the replies that hold, weighed by material and by
// the black king's room; the list leaves sorted, best first.

#include "search/heuristics/preselection/FirstPass.h"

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
#include "board/nodetests/WinningWhitePieces.h"

using board_scratch::TSquareOverride;
using geometry::DIR_NONE;
using geometry::g_Direction;

namespace {

bool IsRoot(const TChessboard& node) { return node.m_shPliesLeft == node.m_shPliesAtRoot; }

bool Touches(int a, int b) { return a != b && SquareDistance(a, b) == 1; }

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

int ClassOfCaptured(const TChessboard& node, TPieceCode code)
{
    switch (PieceKind(code)) {
    case KIND_PAWN: return 1;
    case KIND_BISHOP:
    case KIND_KNIGHT:
        return node.m_nWhiteRooks + node.m_nBlackRooks + node.m_nWhiteQueens + node.m_nBlackQueens == 0 ? 3 : 2;
    case KIND_ROOK: return 3;
    case KIND_QUEEN: return 4;
    case KIND_KING: return 5;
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
    return board.IsPinnedToWhiteKing(SquareFile(from), SquareRank(from));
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
        if (!after.IsSquareAttackedByWhite(after.m_blackKingFile, after.m_blackKingRank))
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
    return node.CollectBlackDefendersOfKingZone() > 0;
}

bool ComputeCaptureOutOfCheck(TChessboard& node, const TMove* moves, uint8_t count)
{
    for (uint8_t i = 0; i < count; ++i) {
        const TMove& m = moves[i];
        if (CapturedByWhiteMove(node, m) == EMPTY)
            continue;
        TChessboard& child = CopyToChildSlot(node);
        TMove made = m;
        if (child.MakeWhiteMove(made))
            return true;
    }
    return false;
}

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
                                   !node.IsSquareAttackedByBlack(SquareFile(last), SquareRank(last));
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

// The move captures the man that checks the white king.
bool CapturesChecker(const TChessboard& node, const TMove& move)
{
    return node.m_whiteKingChecker >= 0 && node.m_whiteKingChecker < 64 && move.m_to == node.m_whiteKingChecker;
}

// A capture of a man that could have got away is worth its class; a trapped
// one is no gain.
int AdjustForCapture(TChessboard& node, const TFirstPassNode& v, TFirstPassMove& facts, const TMoveTrial& trial,
                     const TMove& move, int S)
{
    const int c = facts.capturedClass;
    const int T = move.m_to;
    const bool bHadMove = c == 1 || node.CanBlackPieceMoveAt(SquareFile(T), SquareRank(T));
    const int trapped = IsBlackPieceTrapped(node, T);
    facts.nTrappedClass = static_cast<int8_t>(trapped);
    if (trapped >= 2)
        return S + 1;
    if (trapped == 1)
        return S;
    S = std::max(0, S - (bHadMove ? std::min(c, 3) : std::min(c, 3) / 2));
    if (c == 1)
        return S;
    const int K = node.BlackKingSquare();
    if (Touches(T, K) && EvaluateBlackPieceMobility(node, T) && node.CountBlackPiecesWithin2OfBlackKing() <= 1) {
        S = S / c;
        if (PieceKind(facts.moverCode) == KIND_PAWN && SquareRank(T) >= 5 &&
            !IsPawnPathAttackedByBlack(*trial.m_pChild, SquareFile(T), SquareRank(T)))
            S = S / 2;
    }
    if (v.nBlackOfficers == 1 && (v.sqFirstBlackPawn < 0 || v.sqFirstBlackPawn >= 16))
        S = S / 4;
    return S;
}

// No move of the line from the root ended on the square: its man has stood
// there since the root.
bool IsUntouchedSinceRoot(const TChessboard& node, int square)
{
    for (const TChessboard* p = &node; p->m_pParent; p = p->m_pParent)
        if (p->m_lastMove.m_to == square)
            return false;
    return true;
}

bool IsEdgeSquare(int square)
{
    return SquareFile(square) == 0 || SquareFile(square) == 7 || SquareRank(square) == 0 || SquareRank(square) == 7;
}

// A black pawn beside the square can take on it: one not pinned to its king
// along another line (a rook's-file pawn counts as pinned only with its king
// on that same edge file).
bool CanBlackPawnTakeOn(const TChessboard& node, int target, int pawnFile, int pawnRank)
{
    if (pawnFile < 0 || pawnFile > 7 || node.m_squares[MakeSquare(pawnFile, pawnRank)] != BLACK_PAWN)
        return false;
    const int pawn = MakeSquare(pawnFile, pawnRank), K = node.BlackKingSquare();
    const int d = g_Direction[K][pawn];
    bool bPinned = d != DIR_NONE && g_Direction[K][target] != d && node.IsPinnedToBlackKing(pawnFile, pawnRank);
    if (bPinned && (pawnFile == 0 || pawnFile == 7))
        bPinned = node.m_blackKingFile == pawnFile;
    return !bPinned;
}

// Under SH_DONTLETFIGUREUNBLOCK: the officer taken on one of the unblock
// squares had just come there to guard its king, which it could not from
// where it stood, and Black cannot take back.
bool IsCaptureOfNewKingGuard(const TChessboard& node, TChessboard& C, int T)
{
    const TChessboard* parent = node.m_pParent;
    if (!(node.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK) || !node.m_pContext || !parent ||
        node.m_lastMove.m_to != T)
        return false;
    const int n = std::min<int>(node.m_pContext->Fields().m_guardedFigures.m_nCount, 8);
    if (std::find(node.m_dontLetFigureUnblockSquares, node.m_dontLetFigureUnblockSquares + n, T) ==
        node.m_dontLetFigureUnblockSquares + n)
        return false;
    const int from = node.m_lastMove.m_from;
    return CanBlackPieceGuardKing(node, SquareFile(T), SquareRank(T)) &&
           !CanBlackPieceGuardKing(*parent, SquareFile(from), SquareRank(from)) &&
           !CanBlackOccupySquare(C, SquareFile(T), SquareRank(T));
}

// Where Black's pawns stand blocked: minor promotions and rook moves beside
// a blocked pawn are worth more, a rook Black's pawn can take less.
int ScoreRookBesideBlockedPawns(const TChessboard& node, const TFirstPassMove& facts, const TMove& move, int S)
{
    const int k = move.PromotionKind();
    if (k == KIND_BISHOP || k == KIND_ROOK || k == KIND_KNIGHT)
        S /= 2;
    const int T = move.m_to, f = SquareFile(T), r = SquareRank(T);
    if (PieceKind(facts.moverCode) != KIND_ROOK ||
        !((f > 0 && HasBlockedBlackPawnOnFile(node, f - 1)) || (f < 7 && HasBlockedBlackPawnOnFile(node, f + 1))))
        return S;
    S /= 2;
    bool bPassed = false;
    const int below = FindPawnBelowOnFile(node, f, r, bPassed);
    if (below != 0) {
        S /= 2;
        if (bPassed)
            S += 1;
        if (below <= 2) {
            S /= 2;
            if (below == 1)
                S /= 2;
        }
    }
    if (r < 6 && node.m_nBlackPawns > 0 &&
        (CanBlackPawnTakeOn(node, T, f - 1, r + 1) || CanBlackPawnTakeOn(node, T, f + 1, r + 1))) {
        S += 1;
        if (r > 0 && ((f > 0 && IsWhitePiece(node.m_squares[MakeSquare(f - 1, r - 1)])) ||
                      (f < 7 && IsWhitePiece(node.m_squares[MakeSquare(f + 1, r - 1)]))))
            S += 1;
    }
    return S;
}

} // namespace

int ApplyOfficerCaptureRule(TChessboard& node, const TFirstPassMove& facts, const TMoveTrial& trial, const TMove& move, int S)
{
    const int T = move.m_to;
    const uint32_t mask = node.m_specialHeuristics;
    if (trial.m_nOfficerCaptureDefences > 0 || !(mask & SH_DONTLETFIGUREUNBLOCK) || !node.m_pContext ||
        node.m_pContext->Fields().m_bGuardedFiguresSuspended || !node.CanBlackPieceMoveAt(SquareFile(T), SquareRank(T)) ||
        IsBlackPieceTrapped(node, T) != 0)
        return S;
    TChessboard& C = *trial.m_pChild;
    const uint8_t* unblock = node.m_dontLetFigureUnblockSquares;
    if (facts.moverCode == WHITE_QUEEN && C.m_blackKingChecker == NO_CHECK &&
        std::find(unblock, unblock + 8, T) != unblock + 8 && IsUntouchedSinceRoot(node, T) &&
        IsOnlyExtraBlackOfficerRookNextToKing(node))
        return S;
    if (trial.m_bGivesCheck)
        return 1;
    if (S <= 2)
        return S;
    const bool bInCheck = node.m_whiteKingChecker != NO_CHECK;
    if (!bInCheck && (trial.m_nPromotionDefences > 0 || trial.m_bCheckDefence))
        return S;
    if (bInCheck)
        return 2;
    const bool bSafeCheck = HasSafeCheckingCapture(node, T);
    // The test played its captures on the child's slot: the child is made
    // again for the rules that still read it.
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    child.MakeWhiteMove(made);
    return bSafeCheck ? S : 2;
}

namespace {

// The queen in the hunt of the black rook, heading for the target square X:
// arriving there with a pin is best, lines through X come early, a check
// along the edge king's file or rank that leaves it a king move comes late,
// and stepping off X away from the king is worth less unless a diagonal
// detour brings it back.
int ApplyRookHuntQueenRule(const TChessboard& node, TChessboard& C, const TMoveTrial& trial, const TMove& move,
                           TPieceCode captured, int S)
{
    const int X = node.m_pContext->Fields().m_queenTargetSquare;
    const int F = move.m_from, T = move.m_to, K = node.BlackKingSquare();
    const bool bCheck = trial.m_bGivesCheck;
    if (!bCheck) {
        if (T == X && FindBlackPiecePinnedByWhitePiece(C, T) != 0)
            S -= 5;
        if (C.HasUncapturableBlackCheck())
            S += std::max(S, 3);
    } else if (node.BlackKingEdgeDistance() == 0 && trial.m_nKingDefences > 0) {
        const int kf = SquareFile(K), kr = SquareRank(K);
        if ((SquareFile(T) == kf && kf >= 1 && kf <= 6) || (SquareRank(T) == kr && kr >= 1 && kr <= 6))
            S *= 4;
    }
    if (T == X || g_Direction[T][X] != DIR_NONE) {
        S -= 1;
        if (bCheck)
            S += T == X ? 2 : SquareDistance(T, K) > 3 ? -1 : -2;
    }
    if (F == X && (captured == EMPTY || captured == BLACK_PAWN) && SquareDistance(T, K) > SquareDistance(F, K) &&
        !HasDiagonalDetourToSquare(node, T, F))
        S += 1;
    return std::max(S, 1);
}

} // namespace

namespace {

// While tags of the unblock squares are in force, a capture nothing takes
// back comes earlier when it lands on a tagged unblock square or takes a man
// that a black pawn's promotion made (under SH_DONTLETPROMOTEDFIGUREMOVE),
// and so does a queen check beside a tagged unblock square Black does not
// attack; a check gains more.
int ApplyTaggedCaptureRule(TChessboard& node, const TFirstPassMove& facts, const TMoveTrial& trial, const TMove& move,
                           TPieceCode captured, int S)
{
    if (!HasActiveUnblockTags(node) || trial.m_nRecaptures != 0)
        return S;
    const int T = move.m_to;
    const auto lessen = [&S] { return S > 4 ? 3 * S / 4 : std::max(S - 1, 0); };
    if (captured != EMPTY) {
        if (IsTaggedUnblockSquare(node, T) || (PieceKind(captured) != KIND_PAWN &&
                                               (node.m_specialHeuristics & SH_DONTLETPROMOTEDFIGUREMOVE) &&
                                               IsPromotedBlackPiece(node, T)))
            return trial.m_bGivesCheck ? (S > 3 ? 2 * S / 3 : std::max(S - 2, 0)) : lessen();
        return S;
    }
    if (trial.m_bGivesCheck && facts.moverCode == WHITE_QUEEN && IsFreeUnblockSquareNear(node, T))
        return lessen();
    return S;
}

} // namespace

int ApplyMoveRules(TChessboard& node, const TFirstPassNode& v, const TFirstPassMove& facts, const TMoveTrial& trial,
                   const TMove& move, int S, int D)
{
    const TChessboard& C = *trial.m_pChild;
    const int F = move.m_from, T = move.m_to, K = node.BlackKingSquare();
    const TChessboard* parent = node.m_pParent;
    const int mover = PieceKind(facts.moverCode);
    const TPieceCode captured = CapturedByWhiteMove(node, move);

    // A promoted man Black takes at once, or one without a check to come,
    // gains little; a safe one that threatens check is worth most as a queen.
    if (const int k = move.PromotionKind()) {
        TChessboard& child = *trial.m_pChild;
        const bool bCheap = CanBlackOccupySquare(child, SquareFile(T), SquareRank(T)) ||
                            (child.m_blackKingChecker == NO_CHECK && !CanPieceGiveCheck(child, T));
        if (bCheap) {
            if (k != KIND_QUEEN)
                S += 1;
        } else {
            S = k == KIND_ROOK ? 3 * S / 4 : k == KIND_QUEEN ? S / 3 : 7 * S / 8;
            if (S < 8 && k != KIND_QUEEN)
                S += 1;
        }
    }

    // The key figure: where Black attacks it and cannot take it back, the
    // move saves it; where it is safe, moving it away comes later, the more
    // so when Black could take it on its new square.
    if (F == v.keyWhiteFigureSquare) {
        if (v.bKeyWhiteFigureAttacked) {
            if (trial.m_nRecaptures == 0)
                S = std::max(S - 4, 0);
        } else {
            S += 4;
            if (trial.m_nRecaptures > 0)
                S += 18;
        }
    }

    if (mover == KIND_KING) {
        if (S >= 2 && parent && parent->m_pParent && parent->m_lastMove.m_to == F &&
            SquareDistance(T, parent->m_lastMove.m_from) == 1)
            S -= 1;
    } else if (node.OneColorPlayMode() != 0 && facts.capturedClass == 0) {
        S += 10;
    }

    if ((move.m_flags & MOVE_MARK_SINGLED_OUT) && trial.m_bDiscoveredCheck) {
        if (mover == KIND_KNIGHT) {
            const int e = SquareDistance(T, K);
            if (e > 3)
                S += (e - 2) / 2;
        } else if (mover == KIND_BISHOP && parent && parent->m_blackKingChecker == F) {
            const TMove& previous = parent->m_lastMove;
            const bool bQuiet =
                previous.IsPass() || (parent->m_pParent && CapturedByWhiteMove(*parent->m_pParent, previous) == EMPTY);
            const int pk = parent->BlackKingSquare();
            const bool bOnDiagonal = std::abs(SquareFile(T) - SquareFile(pk)) == std::abs(SquareRank(T) - SquareRank(pk));
            if (bQuiet && (bOnDiagonal || captured != EMPTY)) {
                S -= 1;
                if (SquareDistance(T, K) > 2 || captured != EMPTY)
                    S -= 1;
                S = std::max(S, 0);
            }
        }
    }

    if (v.bBlackRookHunt && mover == KIND_QUEEN)
        S = ApplyRookHuntQueenRule(node, *trial.m_pChild, trial, move, captured, S);

    if (D != 0) {
        if (!facts.bQuietKingReply)
            S += 8;
    } else {
        ApplyForcedMatePreference(node, v, trial, captured);
    }

    if (S > 1 && mover == KIND_KNIGHT && IsEdgeSquare(T) && trial.m_bGivesCheck && !trial.m_bDiscoveredCheck)
        S += 1;

    // The first move of the rook hunt's line.
    if (v.bBlackRookHunt && (v.nRookTrapDepth > 0 || v.nRookHuntDepth > 0) &&
        move == (v.nRookTrapDepth > 0 ? v.rookTrapFirstMove : v.rookHuntFirstMove))
        S /= 8;

    if (node.m_nWhitePawns == 0 && node.m_nBlackPawns > 0 && trial.m_nPawnDefences > 0 && node.m_nWhiteRooks == 1 &&
        v.nWhiteOfficers == 1) {
        const int firstRank = v.sqFirstBlackPawn < 0 ? 8 : SquareRank(v.sqFirstBlackPawn);
        if (SquareRank(T) >= firstRank && T != v.sqFirstBlackPawn)
            S += 4;
    }

    if (v.bBlackLastMoverHanging) {
        if (T == node.m_lastMove.m_to && parent && parent->m_lastMove.m_to == F)
            S = 1;
        else
            S += 1;
    }

    // Pins on White's own men that the move lifts.
    if (v.nPinnedWhitePieces > 0 && trial.m_nKingZone < v.nPinnedWhitePieces)
        S = std::max(0, S - (v.nPinnedWhitePieces - trial.m_nKingZone));

    if (facts.bQueenCheckMove && S >= 1)
        S -= 1;

    // With the promotion analysis settled and the black king off the edge,
    // White's lone officer taking a black man on a square Black does not
    // guard comes first while the king keeps three flights (white pawns
    // crowding the king's box make it no matter), unless a black bishop on
    // the upper half stands against a white pawn's free run.
    if (captured != EMPTY && captured != BLACK_PAWN && (node.m_nodeFlags & 0x2) && !IsEdgeSquare(K) &&
        v.nWhiteOfficers == 1 && !node.IsSquareAttackedByBlack(SquareFile(T), SquareRank(T)) &&
        !(node.m_nWhitePawns > 1 && GetSquareZone(node) >= 2) && CountLiftedBlackKingFlights(node) >= 3 &&
        (static_cast<int8_t>(FindBlackBishopSquare(node)) < 32 || !node.TestWhitePawnPromotionPath(nullptr)))
        S = 0;
    // A lone bishop taking a pawn whose file below is free and unguarded.
    if (captured != EMPTY && PieceKind(captured) == KIND_PAWN && node.m_nWhitePawns == 0 &&
        node.m_nWhiteBishops == 1 && node.m_nWhiteKnights == 0 && node.m_nWhiteQueens + node.m_nWhiteRooks == 0 &&
        IsPawnRunBelowSquareFree(node, T))
        S /= 4;
    // A pawn taken high up beside a black king on its back ranks opens the
    // king, unless the trial flags the move's queen-check threat.
    if (captured == BLACK_PAWN && SquareRank(K) >= 6 && !trial.m_bQueenCheck &&
        std::abs(SquareFile(T) - SquareFile(K)) <= 1 && SquareRank(T) >= 5)
        S -= S / 4;
    if (facts.capturedClass >= 2 && IsCaptureOfNewKingGuard(node, *trial.m_pChild, T))
        S /= 2;

    if (trial.m_bOnlyDefenceHolds)
        S *= 4;

    // Where the root singled out first moves, taking back the pawn that has
    // just taken White's man comes early, when the taker stays or is a pawn.
    if (captured == BLACK_PAWN && parent && parent->m_lastMove.m_to == T && node.m_pProblem &&
        node.m_pProblem->HasFirstMoveEntries() &&
        (facts.moverCode == WHITE_PAWN || !C.IsSquareAttackedByBlackExceptKing(SquareFile(T), SquareRank(T))))
        S /= 4;

    S = ApplyTaggedCaptureRule(node, facts, trial, move, captured, S);

    if ((node.m_specialHeuristics & SH_KEEPKINGWITHINEXTEDGE) && node.m_nWhiteRooks == 2 && mover == KIND_ROOK &&
        node.m_nWhiteQueens == 0 && node.m_nWhiteBishops + node.m_nWhiteKnights <= 1) {
        const int a = IsFarAlongKingEdge(node, F), b = IsVeryFarAlongKingEdge(C, T);
        if (a >= 0 && b >= 0) {
            const int c = (AreWhiteRooksSideBySide(C) ? 1 : 0) - (AreWhiteRooksSideBySide(node) ? 1 : 0) +
                          (b > 0 ? 1 : 0) - (a > 0 ? 1 : 0);
            if (c > 0)
                S /= 2;
            else if (c < 0)
                S *= 2;
        }
    }

    if ((node.m_specialHeuristics & SH_SWEEPINGWHITEROOK) && facts.moverCode == WHITE_ROOK)
        S = ApplySweepingRookRule(node, v, trial, move, S, D);

    if (node.m_nodeFlags & NF_WHITE_OFFICERS)
        S = ScoreRookBesideBlockedPawns(node, facts, move, S);
    return ApplyDiagonalKeySquareRule(node, v, C, facts.moverCode, move, S);
}

void ApplyForcedMatePreference(TChessboard& node, const TFirstPassNode& v, const TMoveTrial& trial, TPieceCode captured)
{
    TSearchProblem* pProblem = node.m_pProblem;
    if (!pProblem || v.bForcedMatePreferred || node.m_nWhitePawns != 0 || node.m_nWhiteRooks != 1 ||
        trial.m_bGivesCheck || trial.m_nPawnDefences == 0 || v.nBlackOfficers == 0 || v.nWhiteOfficers != 1 ||
        !pProblem->m_pStartBoard || pProblem->m_pStartBoard->m_nWhiteRooks == 0)
        return;
    // Black's officers that no guard holds.
    const int s = node.CountUnguardedBlackOfficers();
    const bool bTakesOfficer = IsBlackPiece(captured) && PieceKind(captured) != KIND_PAWN;
    if (s > 1 || (s == 1 && !bTakesOfficer)) {
        node.m_nodeFlags |= NF_NO_SEASNAKE;
        pProblem->m_bForcedMatePreferred.store(1);
    }
}

bool IsLoneQueenCaptureCapped(const TChessboard& node, int nLoneQueenClass)
{
    if (nLoneQueenClass == 0)
        return false;
    const uint32_t mask = node.m_specialHeuristics;
    if (mask & SH_SAVEQUEENROOK)
        return true;
    // The edge heuristic caps captures only in its strict form, the form that
    // also keeps it from lapsing after a capture.
    return (mask & SH_KEEPKINGONTHEEDGE) && node.m_pContext && node.m_pContext->Fields().m_bKeepKingOnTheEdgeStrict;
}

int LoneQueenCaptureCap(const TFirstPassNode& v, int capturedClass)
{
    if (!v.bLoneQueenCaptureCap || capturedClass == 0)
        return -1;
    return capturedClass == 1 ? 2 : 1;
}

int ApplyKingZoneLossRule(const TFirstPassNode& v, const TFirstPassMove& facts, const TMoveTrial& trial, int S)
{
    if (trial.m_bQueenCheck && facts.capturedClass == 0 && trial.m_nMinKingControlOnCapture < v.nKingZoneControl - 6)
        S *= 2;
    return S;
}

int ApplyQuarterRules(const TChessboard& node, const TFirstPassNode& v, const TFirstPassMove& facts, const TMoveTrial& trial,
                      const TMove& move, int S)
{
    const bool bRisk = trial.m_bQueenCheck != 0;
    if (trial.m_byPieceThreat)
        return bRisk ? (S + 5 * facts.moverValue) / 4 : S / 4;
    if (!bRisk)
        return S;
    const int c = facts.capturedClass;
    if (S != 1 || (v.nWhiteOfficers <= 3 && S >= c)) {
        const int n = trial.m_pChild ? trial.m_pChild->CanBlackWinLoneMajorPiece() : 0;
        const int a = n == 9 ? 4 : n == 5 ? 3 : 0;
        const bool bPromotion = move.PromotionKind() != 0;
        const int b = bPromotion ? 4 : ClassOfCaptured(node, facts.moverCode);
        if (c < std::max(a, b) &&
            !(facts.bMarked && trial.m_pChild && IsEdgeSquareTakenOnlyByKnight(*trial.m_pChild, move.m_to)))
            S += 4 * std::max(n, bPromotion ? 9 : int(facts.moverValue));
    }
    return ApplyKingZoneLossRule(v, facts, trial, S);
}

int ApplyPieceSavingRule(const TChessboard& node, const TChessboard& C, int mover, const TMove& move, int S)
{
    if (!node.m_pContext || !node.m_pContext->Fields().m_bManyFixedBlackPawns)
        return S;
    const int T = move.m_to;
    if (node.m_pParent && T == node.m_lastMove.m_to && node.m_squares[T] == BLACK_PAWN && mover == KIND_BISHOP)
        return S / 4;
    if (mover != KIND_KING || node.m_nWhiteQueens != 0 || node.m_nWhiteRooks == 0)
        return S;
    const int df = std::abs(node.m_whiteKingFile - node.m_blackKingFile),
              dr = std::abs(node.m_whiteKingRank - node.m_blackKingRank);
    const bool bOpposed = (df == 0 && dr == 2) || (dr == 0 && df == 2);
    return bOpposed && SquareDistance(C.WhiteKingSquare(), C.BlackKingSquare()) == 2 ? S / 2 : S;
}

int ApplyTrialDefenceRules(const TMoveTrial& trial, uint32_t mask, int S)
{
    if (trial.m_bQueenCheckDefence)
        S *= 2;
    if (trial.m_nGuardedFigureDefences > 0 && !(mask & SH_SWEEPINGWHITEROOK))
        S *= trial.m_nGuardedFigureDefences + 1;
    return S;
}

// Where the white king is to walk to the black king: a safe capture near
// the black king comes first; a black pawn beside the king that can still
// move, under the key-square switch, pushes the move back; the route's first
// step comes first unless a reply checks, and other moves wait.
int ApplyKingRouteRule(TChessboard& node, const TFirstPassNode& v, TChessboard& C, const TMoveTrial& trial, const TMove& move, int S)
{
    if (!v.bKingRouteNode)
        return S;
    if (IsLastCaptureNearBlackKingSafe(C))
        return S / 3;
    if ((node.m_specialHeuristics & SH_KEYSQUARE) && HasMobileBlackPawnNearKing(C))
        S *= 2;
    const int k = v.whiteKingRouteSquare;
    if (k < 0)
        return trial.m_bGivesCheck ? S : 2 * S;
    if (trial.m_bCheckDefence)
        return 4 * S;
    if (move.m_from == node.WhiteKingSquare() && move.m_to == k)
        return 0;
    return S + 1;
}

int ApplyDiagonalKeySquareRule(const TChessboard& node, const TFirstPassNode& v, const TChessboard& C, int mover,
                               const TMove& move, int S)
{
    const int X = v.sqDiagonalKeySquare, T = move.m_to;
    if (X < 0)
        return S;
    if (T == X)
        return S / 2;
    const int r = CountFreeSquaresOnKingDiagonal(C, X);
    const int e = r - v.nDiagonalFreeSquares;
    if (e > 0)
        return 244 + e;
    if (e < 0)
        return r;
    const int fx = SquareFile(X), ft = SquareFile(T);
    if (mover == WHITE_ROOK && std::abs(fx - ft) == 1) {
        const int toKing = node.m_blackKingFile > fx ? 1 : (node.m_blackKingFile < fx ? -1 : 0);
        return ft == fx + toKing ? 8 : S;
    }
    return std::min(S + 9, 244);
}

// Where the queen's line through the black king meets a black rook, a quiet
// move on a line of the pin's target square that Black cannot answer there,
// threatening mate while the king stays on the edge, comes early.
int ApplyRookPinTargetRule(const TChessboard& node, const TMoveTrial& trial, const TMove& move, int S)
{
    if (!(node.m_nodeFlags & NF_NO_SEASNAKE) || !node.m_pContext || trial.m_bGivesCheck)
        return S;
    const int Y = node.m_pContext->Fields().m_zugzwangTriangle.m_whiteQueenSquares[0];
    const int K = node.BlackKingSquare();
    if (Y > 63 || !IsEdgeSquare(K))
        return S;
    const int T = move.m_to;
    if (T != Y && g_Direction[T][Y] == DIR_NONE)
        return S;
    TChessboard& C = *trial.m_pChild;
    uint8_t found[2];
    if (C.FindBlackPieceReachingSquare(SquareFile(T), SquareRank(T), found) || !CreateChildNode(C))
        return S;
    const bool bKingsNear = SquareDistance(C.WhiteKingSquare(), C.BlackKingSquare()) == 2;
    return CanKeepBlackKingOnEdge(C, 2, bKingsNear) ? S / 2 : S;
}

int ApplyQueenAgainstBishopRule(const TChessboard& node, const TFirstPassNode& v, const TMove& move, int S)
{
    if (!v.bQueenBishopPattern)
        return S;
    const int q = node.m_whiteQueenSquare, F = move.m_from, T = move.m_to;
    if (SquareRank(q) != 7)
        return T == MakeSquare(SquareFile(F), 7) ? S / 16 : S;
    const int p = FindFirstBlackPieceOnLongDiagonal(node.m_squares, q);
    if (p != NO_SQUARE)
        return T == p ? S / 16 : S;
    const bool bDiagonal = std::abs(SquareFile(T) - SquareFile(F)) == std::abs(SquareRank(T) - SquareRank(F));
    return F == q && T != F && bDiagonal && SquareDistance(F, T) <= 2 ? S / 16 : S;
}

bool AnalyzeTwoRookCorner(TChessboard& board, TFirstPassNode& v)
{
    uint8_t rook = 255;
    v.nEdgeRank = FindRookEdgeRank(board, rook);
    v.nEdgeFile = FindRookEdgeFile(board, rook);
    const auto isEdge = [](uint8_t line) { return line == 0 || line == 7; };
    v.bTwoRookCornerCase = isEdge(v.nEdgeRank) && isEdge(v.nEdgeFile);
    if (v.bTwoRookCornerCase)
        v.nCornerPlan = EvaluateCornerPlan(board, v.nEdgeFile, v.nEdgeRank);
    return v.bTwoRookCornerCase;
}

namespace {

// The corner plan after the move against the node's: a better plan divides
// the score, a worse one multiplies it.
int ApplyCornerPlanRule(const TFirstPassNode& v, const TMoveTrial& trial, const TMove& move, int mover, int S)
{
    const int r = EvaluateCornerPlan(*trial.m_pChild, v.nEdgeFile, v.nEdgeRank);
    const auto onEdgeLines = [&](int s) { return SquareFile(s) == v.nEdgeFile || SquareRank(s) == v.nEdgeRank; };
    int e = static_cast<int8_t>(r - v.nCornerPlan);
    if (e == 0 && r == 2 && trial.m_bDiscoveredCheck && mover == KIND_BISHOP && onEdgeLines(move.m_from) &&
        onEdgeLines(move.m_to))
        e = 1;
    const int floor = S >= 1 ? 1 : 0;
    switch (e) {
    case -2: S = 3 * S; break;
    case -1: S = 3 * S / 2; break;
    case 1: S = std::max(floor, 2 * S / 3); break;
    case 2: S = std::max(floor, S / 3); break;
    default: break;
    }
    // In the corner ending a move the trial flags for its queen-check
    // threat wastes the tempo the cage needs.
    return trial.m_bQueenCheck ? 16 * S : S;
}

// The rook move gains a usable line, or a partner on it, that it did not
// have where it stood.
int ApplyRookLineRule(TChessboard& node, const TMoveTrial& trial, const TMove& move, int nTrappedClass, int S)
{
    TChessboard& C = *trial.m_pChild;
    const int F = move.m_from, T = move.m_to, K = node.BlackKingSquare();
    const uint8_t r = AnalyzeRookLines(C, SquareFile(T), SquareRank(T));
    const int v = r & 3;
    if (v == 0)
        return S;
    // From beside the king, or with a free walk to its lines, a rook that
    // already had both lines gains nothing by the move.
    bool bNearKing = SquareDistance(F, K) <= 1;
    if (!bNearKing) {
        int df = 0, dr = 0;
        if (std::abs(SquareFile(F) - SquareFile(K)) <= 1)
            dr = SquareRank(K) > SquareRank(F) ? 1 : -1;
        else if (std::abs(SquareRank(F) - SquareRank(K)) <= 1)
            df = SquareFile(K) > SquareFile(F) ? 1 : -1;
        if (df != 0 || dr != 0) {
            for (int f = SquareFile(F) + df, k = SquareRank(F) + dr; f >= 0 && f < 8 && k >= 0 && k < 8; f += df, k += dr) {
                if (dr != 0 ? std::abs(k - SquareRank(K)) <= 1 : std::abs(f - SquareFile(K)) <= 1) {
                    bNearKing = true;
                    break;
                }
                if (node.m_squares[MakeSquare(f, k)] != EMPTY)
                    break;
            }
        }
    }
    if (bNearKing && !(v == 3 && nTrappedClass <= 0))
        return S;
    const uint8_t before = AnalyzeRookLines(node, SquareFile(F), SquareRank(F));
    const int vBefore = before & 3;
    if (v <= vBefore || (v == 2 && vBefore == 1))
        return S;
    const uint8_t m = r & static_cast<uint8_t>(~before);
    if (!(m & 0x0C))
        return std::max(1, S / 2);
    const int divisor = (m & 0x30) && (m & 0xC0) ? 6 : 3;
    return std::max(1, S / divisor);
}

} // namespace

namespace {

// A bishop move onto a long diagonal of the king's colour that holds the
// edge king, with no white rook already behind the square: when it takes an
// officer, or comes from off the long diagonals, and the king has no flight,
// the move is worth more, the more so when it threatens a quick mate, as
// long as Black cannot simply take the bishop.
int ApplyLongDiagonalBishopRule(TChessboard& node, TChessboard& C, const TMove& move, int S)
{
    const int F = move.m_from, T = move.m_to, K = node.BlackKingSquare();
    if (!IsOnLongDiagonal(T) || ((SquareFile(T) + SquareRank(T) + SquareFile(K) + SquareRank(K)) & 1) ||
        !IsBishopSquareForEdge(C, SquareFile(T), SquareRank(T)) || IsSquareBackedByWhiteRook(C, SquareFile(T), SquareRank(T)))
        return S;
    const bool bOfficerTaken = PieceKind(node.m_squares[T]) >= KIND_BISHOP;
    const bool bFromOffDiagonal = !IsOnLongDiagonal(F) && !IsBishopSquareForEdge(node, SquareFile(F), SquareRank(F));
    if (!(bOfficerTaken || bFromOffDiagonal) || HasMoreBlackKingFlightSquaresThan(node, 0))
        return S;
    const TPassThreat threat = TestThreatAfterBlackPass(C);
    if (threat == TPassThreat::NoPass)
        return S;
    const bool bThreat = threat == TPassThreat::Threat;
    if ((bOfficerTaken || bThreat) && (!CanBlackOccupySquare(C, SquareFile(T), SquareRank(T)) || DoAllBlackRepliesLose(C)))
        S = std::max(1, bThreat ? S / 3 : S / 2);
    return S;
}

// While White's rooks shuttle, a new move that threatens a quick mate Black
// cannot simply take away is worth trying early.
int ApplyShuttleThreatRule(TChessboard& node, const TFirstPassNode& v, const TMoveTrial& trial, const TMove& move, int S)
{
    const int lo = static_cast<int8_t>(v.nRookShuttle & 0xFF), hi = v.nRookShuttle >> 8;
    const TChessboard* earlier = node.m_pParent ? node.m_pParent->m_pParent : nullptr;
    if (move.m_from == lo || move.m_from == hi || !earlier || WasMovePossibleTwoPliesAgo(*earlier, move))
        return S;
    TChessboard& child = *trial.m_pChild;
    if (!HasThreatAfterBlackPass(child))
        return S;
    if (!CanBlackOccupySquare(child, SquareFile(move.m_to), SquareRank(move.m_to)) || DoAllBlackRepliesLose(child))
        S = std::max(1, S / 6);
    return S;
}

} // namespace

int ApplyCornerAndRookLineRules(TChessboard& node, const TFirstPassNode& v, const TFirstPassMove& facts,
                                const TMoveTrial& trial, const TMove& move, int S)
{
    const int mover = PieceKind(facts.moverCode);
    if (v.bTwoRookCornerCase)
        S = ApplyCornerPlanRule(v, trial, move, mover, S);
    // The rook-line, shuttle-threat and bishop/king rules weigh only a move
    // still scored 2 or more here; once past that, each applies in turn to
    // what the previous one left.
    if (S < 2)
        return S;
    if (mover == KIND_ROOK && (node.m_nodeFlags & NF_MANY_PIECES) && node.m_nBlackPawns >= 5 && !trial.m_bQueenCheck)
        S = ApplyRookLineRule(node, trial, move, facts.nTrappedClass, S);
    if (v.nRookShuttle != 0)
        S = ApplyShuttleThreatRule(node, v, trial, move, S);
    if (mover == KIND_BISHOP)
        S = ApplyLongDiagonalBishopRule(node, *trial.m_pChild, move, S);
    // A king step that clears a pawn's way to promotion.
    if (mover == KIND_KING && !trial.m_bCheckDefence && CanPawnBesideKingPromote(*trial.m_pChild))
        S /= 2;
    return S;
}

int ApplyKingsNearRule(TChessboard& child, int routeLength, bool bCapture, int S)
{
    S *= 4;
    if (bCapture)
        return S / 2;
    uint8_t route[2];
    FindWhiteKingRouteToBlackKing(child, route);
    const int a = static_cast<int8_t>(route[0]), b = static_cast<int8_t>(route[1]), L = routeLength;
    if (a < 0)
        return L > 0 ? 4 * S : S;
    if (L < 0)
        return S / 4;
    return b < L ? S / (L - b + 1) : S * (b - L + 1);
}

int ApplyCheckForkRule(TChessboard& C, int K, int mover, const TMove& move, int S)
{
    if (C.m_nBlackBishops + C.m_nBlackRooks + C.m_nBlackQueens + C.m_nBlackKnights != 1)
        return S;
    int h = 0;
    while (h < 64 && !(IsBlackPiece(C.m_squares[h]) && PieceKind(C.m_squares[h]) != KIND_PAWN &&
                       PieceKind(C.m_squares[h]) != KIND_KING))
        ++h;
    if (h == 64)
        return S;
    const int T = move.m_to;
    const int df = std::abs(SquareFile(T) - SquareFile(h)), dr = std::abs(SquareRank(T) - SquareRank(h));
    const bool bStraight = df == 0 || dr == 0, bDiagonal = df == dr;
    bool bFork = false;
    switch (mover) {
    case KIND_QUEEN: bFork = bStraight || bDiagonal; break;
    case KIND_ROOK: bFork = bStraight; break;
    case KIND_BISHOP: bFork = bDiagonal; break;
    case KIND_KNIGHT: bFork = df + dr == 3 && df != 0 && dr != 0; break;
    case KIND_PAWN: bFork = C.CanWhitePawnCaptureOn(SquareFile(h), SquareRank(h)); break;
    default: break;
    }
    if (!bFork)
        return S;
    uint8_t found[2];
    if (C.FindBlackPieceReachingSquare(SquareFile(T), SquareRank(T), found))
        return S;
    // Beside the king the checker must be covered: by the white king next to
    // it, or by a man whose capture keeps its own king safe.
    if (SquareDistance(T, K) < 2) {
        uint8_t covers[MAX_ATTACKERS];
        if (SquareDistance(T, C.WhiteKingSquare()) > 1 &&
            C.ListWhitePiecesAttackingSquareDirect(SquareFile(T), SquareRank(T), covers) == 0)
            return S;
    }
    if (CountBlackTakersOfWhiteMan(C, h) != 0)
        return S;
    const int m = SquareDistance(h, K);
    if (m >= 3 || (m == 2 && TestCommonNeighbourSquares(C, h, K)))
        S /= 2;
    return S;
}

namespace {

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
            node.IsSquareNextToGuardedFigure(T + 8) && !CanBlackOccupySquare(*trial.m_pChild, SquareFile(T), SquareRank(T)))
            S = 3 * S / 4;
        // Where the white king has no route yet, the move that opens one, and
        // a safe capture after which it has one, come early.
        if (v.bKingRouteNode && v.whiteKingRouteSquare < 0) {
            if (move.m_from == v.routeOpeningFrom && T == v.routeOpeningTo)
                S /= 2;
            if (facts.capturedClass > 0 && trial.m_nRecaptures == 0 && TestBlackPiecesMobility(*trial.m_pChild) != 0xFF) {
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
            if (!C.IsSquareAttackedByBlackExceptKing(SquareFile(T), SquareRank(T)) &&
                !(SquareDistance(T, K) <= 1 && !C.IsSquareAttackedByWhite(SquareFile(T), SquareRank(T)))) {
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

} // namespace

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

namespace {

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

// The key figure's move off its line stays only when a sort indication of
// the move number names it.
bool IsKeyFigureMoveIndicated(TChessboard& node, const TPreselectionFrame& frame, const TMove& move)
{
    if (!frame.bSortIndicationsApply)
        return false;
    TChessboard& child = CopyToChildSlot(node);
    TMove made = move;
    if (!child.MakeWhiteMove(made))
        return false;
    const TIndicationKind kind = FitSortIndications(child, frame.nWhiteMoveNumber).m_kind;
    return kind == TIndicationKind::Named || kind == TIndicationKind::Weighted;
}

// The score byte a sort indication gives the tried move: 0 for a named move,
// the more exact patterns the lower; the negated marker; 255 for none.
uint8_t IndicationScore(const TPreselectionFrame& frame, const TIndicationFit& fit)
{
    switch (fit.m_kind) {
    case TIndicationKind::Negated: return FIRST_PASS_NEGATED;
    case TIndicationKind::Named: return 0;
    case TIndicationKind::Weighted: return static_cast<uint8_t>(std::max(0, frame.nMaxIndicationLetters + 1 - fit.m_nLetters));
    default: return 255;
    }
}

} // namespace

bool CanBlackOccupySquare(TChessboard& board, int file, int rank)
{
    const int X = MakeSquare(file, rank);
    const int K = board.BlackKingSquare();
    const int checker = board.m_blackKingChecker;
    const bool bKingGoes = Touches(X, K) && !board.IsAttackedWithSquareVacated(file, rank, K);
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
        trial.m_pChild->GetMaxBlackKingFlightsAfterReply() == 0) {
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
    // A negative score is no reason to sort a move behind every other: it
    // counts as the best score, never as one of the marker bytes.
    return static_cast<uint8_t>(std::clamp(S, 0, static_cast<int>(FIRST_PASS_MAX_SCORE)));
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
        if (frame.nIndicationBias != 0 && frame.bSortIndicationsApply && trial.m_pChild) {
            const uint8_t named = IndicationScore(frame, FitSortIndications(*trial.m_pChild, frame.nWhiteMoveNumber));
            if (named != 255) {
                move.m_score = named;
                frame.bIndicationMatched = true;
                if (named != FIRST_PASS_NEGATED && facts.nSurviving <= 1) {
                    if (!trial.m_bRegisterMate)
                        move.m_flags |= MOVE_MARK_SINGLED_OUT;
                    ++*pMarkedMoves;
                }
                continue;
            }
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
            } else if (trial.m_bMate && !v.bMateMoveSeen) {
                v.bMateMoveSeen = true;
                v.mateMove = move;
            }
        }
        if (facts.nSurviving >= 1)
            S = ScoreTriedMove(node, v, facts, trial, D);
        S = AdjustScore(node, v, facts, trial, move, S, D, nAttacksBefore);
        move.m_score = FinishFirstPassScore(S, frame.nIndicationBias, TablebaseScoreOf(frame, move));
    }
    // Without a named move the bias only lifted every score; a score of 0
    // stays 0 rather than turning into the dropped marker.
    if (frame.nIndicationBias != 0 && !frame.bIndicationMatched && !frame.bTablebaseScoresSaved)
        for (int i = 0; i < count; ++i)
            if (!dropped[i] && moves[i].m_score != 0)
                --moves[i].m_score;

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
