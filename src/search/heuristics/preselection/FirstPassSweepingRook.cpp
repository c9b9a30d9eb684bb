// The first pass's rules for a rook move under the sweeping-rook heuristic:
// the rook is to win Black's loose pawns from behind, so quiet checks, loose
// officers, safe pawn captures and moves towards the corner below a pawn
// weigh by the plan the node found.

#include "search/heuristics/preselection/FirstPass.h"

#include <algorithm>
#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/predicates/reach/BlackLineMoves.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "search/heuristics/preselectionpredicates/FirstPassPredicates.h"
#include "search/heuristics/preselection/FirstPassReach.h"
#include "search/heuristics/movetrial/MoveTrial.h"
#include "search/heuristics/movetrial/RookTakesPawn.h"
#include "search/heuristics/movetrial/SweepingRook.h"
#include "search/short/QueenAgainstRook.h"
#include "board/predicates/reach/LastMovedPieceEnPrise.h"
#include "board/movegen/AttackTests.h"

namespace {

bool IsAttackedByBlack(const TChessboard& b, int s) { return IsSquareAttackedByBlack(b, SquareFile(s), SquareRank(s)); }

// The rook now on the black king's file sees through exactly one man to the
// king, a black officer that Black guards: the rook is tied to it.
bool IsRookFacingGuardedOfficer(const TChessboard& node, const TChessboard& C, int T, int K)
{
    const int step = K > T ? 8 : -8;
    int blocker = -1;
    for (int s = T + step; s != K; s += step) {
        if (C.m_squares[s] == EMPTY)
            continue;
        if (blocker >= 0)
            return false;
        blocker = s;
    }
    if (blocker < 0)
        return false;
    const TPieceCode code = node.m_squares[blocker];
    return IsBlackPiece(code) && PieceKind(code) != KIND_PAWN && PieceKind(code) != KIND_KING &&
           IsAttackedByBlack(node, blocker);
}

// Every square of the rank strictly between the two files is empty.
bool IsRankFreeBetween(const TChessboard& b, int rank, int fileA, int fileB)
{
    const int lo = std::min(fileA, fileB), hi = std::max(fileA, fileB);
    for (int f = lo + 1; f < hi; ++f)
        if (b.m_squares[MakeSquare(f, rank)] != EMPTY)
            return false;
    return true;
}

int LowestBlackPawn(const TChessboard& b)
{
    for (int s = 8; s < 56; ++s)
        if (b.m_squares[s] == BLACK_PAWN)
            return s;
    return -1;
}

// The captured pawn: a lone white pawn below it makes the capture cheap for
// Black; a pawn Black cannot take back is worth the most where it stood high
// with another pawn still above it.
int ScorePawnCapture(TChessboard& node, TChessboard& C, int T, int S)
{
    if (IsWhitePawnBelowInert(node.m_squares, SquareFile(T), SquareRank(T)) && node.m_nBlackPawns > 1)
        return 2 * S;
    // A black pawn about to promote (on the second rank) with no mate
    // threat behind the capture leaves the capture no better than any other
    // move.
    const int lowest = LowestBlackPawn(C);
    if (lowest >= 0 && SquareRank(lowest) <= 1 && C.m_blackKingChecker == NO_CHECK &&
        !CreateChildNode(C))
        return S;
    if (IsLastMovedPieceEnPrise(C))
        return S;
    if (SquareRank(T) >= 4 && IsBlackPawnAboveOnFile(C, SquareFile(T), SquareRank(T)))
        return S / 6;
    return S / 10;
}

} // namespace

int ApplySweepingRookRule(TChessboard& node, const TFirstPassNode& v, const TMoveTrial& trial, const TMove& move, int S,
                          int D)
{
    TChessboard& C = *trial.m_pChild;
    const int F = move.m_from, T = move.m_to, K = node.BlackKingSquare();
    const TPieceCode captured = node.m_squares[T];
    const bool bCheck = trial.m_bGivesCheck != 0;
    // The trial's queen-check flag, set by a pawn move that threatens one.
    const bool bPawnMoveFlag = trial.m_bQueenCheck != 0;

    if (bCheck && captured == EMPTY) {
        if (trial.m_nKingDefences > 0)
            return 2 * S;
        return v.nSweepResult > 0 ? S / 6 : 4 * S;
    }
    if (captured != EMPTY && PieceKind(captured) != KIND_PAWN) {
        if (SquareRank(T) == 0 && trial.m_nCapturesOfMovedPiece == 0)
            return S / 12;
        const int kind = PieceKind(captured);
        if ((kind == KIND_BISHOP || kind == KIND_KNIGHT) && CanBlackOccupySquare(C, SquareFile(T), SquareRank(T)))
            return 12 * S;
        return S;
    }
    if (captured != EMPTY)
        S = ScorePawnCapture(node, C, T, S);

    if (SquareFile(T) == SquareFile(K) && !bCheck && v.nSweepResult > 0 && IsRookFacingGuardedOfficer(node, C, T, K))
        S *= 4;

    // Black's officer that moved last can come back to take the rook: the
    // more pawn moves Black then has in hand, the worse.
    const int q = FindLastMovedBlackOfficer(node);
    if (q >= 0 && q != T && C.CanPieceReach(T, q) && !IsBlackKingLineBlocked(C, SquareFile(q), SquareRank(q)))
        S = S + C.CountAllBlackPawnMoves() - trial.m_nPawnDefences + 1;

    if (SquareRank(K) == 0)
        return S;
    if (!bPawnMoveFlag && SquareRank(T) == 0 && IsRookFileEntryOpen(C, T))
        S /= 2;
    const bool bTOnKingLines = SquareRank(T) == SquareRank(K) || SquareFile(T) == SquareFile(K);
    if (!bTOnKingLines && SquareFile(T) != SquareFile(F) && v.nSweepResult >= 0 && TestRookTakesPawnOnFile(C, T) != 0)
        S /= 3;
    const bool bFOnKingLines = SquareRank(F) == SquareRank(K) || SquareFile(F) == SquareFile(K);
    if (bFOnKingLines && !bTOnKingLines && SquareDistance(F, T) == 2) {
        S += 1;
        if (D <= 1)
            S += 4;
    }
    if (!v.bBlackOfficerWinnable && SquareRank(F) < SquareRank(K) - 1 && SquareFile(F) != SquareFile(K) &&
        IsRankFreeBetween(node, SquareRank(F), SquareFile(F), SquareFile(K))) {
        if (S > 0 && TestRookTakesPawnOnFile(C, T) != 0)
            S -= 1;
        if (SquareRank(T) < SquareRank(F))
            S += 1;
    }
    return S;
}
