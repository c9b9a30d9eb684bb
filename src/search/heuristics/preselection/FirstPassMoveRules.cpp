// The move rules of the first preselection pass: captures, the rook hunt,
// the lone queen, the king route and zone, the corner plan, rook lines and
// the check forks, each adjusting one tried move's score.

#include "search/heuristics/preselection/FirstPassRuleSupport.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/nodetests/BoardPredicates.h"
#include "board/movegen/BoardScratch.h"
#include "board/movegen/KingMoves.h"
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
#include "board/nodetests/WinningWhitePieces.h"
#include "board/predicates/reach/LastMoveThreats.h"
#include "board/predicates/scans/KingZone.h"
#include "board/predicates/figures/GuardedFigureCounts.h"
#include "board/predicates/figures/NodePredicates.h"
#include "board/predicates/figures/ScratchPlyChecks.h"
#include "board/predicates/pawns/PromotionPath.h"
#include "board/movegen/AttackTests.h"

using board_scratch::TSquareOverride;
using geometry::DIR_NONE;
using geometry::g_Direction;

int AdjustForCapture(TChessboard& node, const TFirstPassNode& v, TFirstPassMove& facts, const TMoveTrial& trial,
                     const TMove& move, int S)
{
    const int c = facts.capturedClass;
    const int T = move.m_to;
    const bool bHadMove = c == 1 || CanBlackPieceMoveAt(node, SquareFile(T), SquareRank(T));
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
    if (Touches(T, K) && EvaluateBlackPieceMobility(node, T) && CountBlackPiecesWithin2OfBlackKing(node) <= 1) {
        S = S / c;
        if (PieceKind(facts.moverCode) == KIND_PAWN && SquareRank(T) >= 5 &&
            !IsPawnPathAttackedByBlack(*trial.m_pChild, SquareFile(T), SquareRank(T)))
            S = S / 2;
    }
    if (v.nBlackOfficers == 1 && (v.sqFirstBlackPawn < 0 || v.sqFirstBlackPawn >= 16))
        S = S / 4;
    return S;
}

namespace {

// The man on the square has stood there since the search's start: the
// start position holds the same man there and no move of the line ended
// there (a rook that castled onto it came by a move ending elsewhere).
bool IsUntouchedSinceRoot(const TChessboard& node, int square)
{
    const uint8_t s = static_cast<uint8_t>(square);
    return GetCastlingRootBoard(node)->m_squares[square] == node.m_squares[square] && LineMovesEndingOn(node, s, s, s) == 0;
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
    bool bPinned = d != DIR_NONE && g_Direction[K][target] != d && IsPinnedToBlackKing(node, pawnFile, pawnRank);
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
        node.m_pContext->Fields().m_bGuardedFiguresSuspended || !CanBlackPieceMoveAt(node, SquareFile(T), SquareRank(T)) ||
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
        if (HasUncapturableBlackCheck(C))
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

// While tags of the unblock squares are in force, a capture nothing takes
// back comes earlier when it lands on a tagged unblock square or takes a man
// that a black pawn's promotion made (under SH_DONTLETPROMOTEDFIGUREMOVE),
// and so does a queen check beside a tagged unblock square Black does not
// attack; a check gains more.
int ApplyTaggedCaptureRule(TChessboard& node, const TFirstPassMove& facts, const TMoveTrial& trial, const TMove& move,
                           TPieceCode captured, int S)
{
    if (!HasActiveUnblockTags(node) || trial.m_nCapturesOfMovedPiece != 0)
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

// A singled-out move that discovers check: a knight far from the black king
// comes later the farther it lands; the bishop whose quiet check Black has
// just met comes earlier when it moves onto a diagonal through the king's
// square before that reply, or takes a man.
int ApplySingledOutDiscoveredCheckRule(const TChessboard& node, int mover, const TMove& move, TPieceCode captured, int S)
{
    const int F = move.m_from, T = move.m_to, K = node.BlackKingSquare();
    const TChessboard* parent = node.m_pParent;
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
            if (trial.m_nCapturesOfMovedPiece == 0)
                S = std::max(S - 4, 0);
        } else {
            S += 4;
            if (trial.m_nCapturesOfMovedPiece > 0)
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

    if ((move.m_flags & MOVE_MARK_SINGLED_OUT) && trial.m_bDiscoveredCheck)
        S = ApplySingledOutDiscoveredCheckRule(node, mover, move, captured, S);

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
        v.nWhiteOfficers == 1 && !IsSquareAttackedByBlack(node, SquareFile(T), SquareRank(T)) &&
        !(node.m_nWhitePawns > 1 && CountWhitePawnsInWideBox(node) >= 2) && CountLiftedBlackKingFlights(node) >= 3 &&
        (static_cast<int8_t>(FindBlackBishopSquare(node)) < 32 || !TestWhitePawnPromotionPath(node, nullptr)))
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
        (facts.moverCode == WHITE_PAWN || !IsSquareAttackedByBlackExceptKing(C, SquareFile(T), SquareRank(T))))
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
    const int s = CountUnguardedBlackOfficers(node);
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
        const int n = trial.m_pChild ? CanBlackWinLoneMajorPiece(*trial.m_pChild) : 0;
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
