#include "board/predicates/figures/ShutInPieces.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/predicates/figures/FigureMobility.h"
#include "board/predicates/figures/TrappedWhitePieces.h"

namespace {

bool IsInterior(int f, int r) { return f >= 1 && f <= 6 && r >= 1 && r <= 6; }

bool IsCorner(int f, int r) { return (f == 0 || f == 7) && (r == 0 || r == 7); }

// The black pawn on (pf, pr) may capture on (f, r) by the pin rule.
bool IsBlackPawnFreeToTake(const TChessboard& node, int pf, int pr, int f, int r)
{
    return OnBoard(pf, pr) && node.m_squares[pf + 8 * pr] == BLACK_PAWN &&
           !attacker_scan::IsPinnedFor<false>(node, pf + 8 * pr, f + 8 * r);
}

enum class TRay : uint8_t { Shut, Open };

// The ray from the closed, empty neighbour (nf, nr) on along (df, dr).
TRay WalkRay(TChessboard& node, int nf, int nr, int df, int dr)
{
    for (int f = nf + df, r = nr + dr; OnBoard(f, r); f += df, r += dr) {
        const TPieceCode code = node.m_squares[f + 8 * r];
        if (IsSquareClosedToWhite(node, f, r)) {
            if (code != EMPTY)
                return TRay::Shut;
            continue;
        }
        if (IsWhitePiece(code))
            return IsPawnOrKingMoveSafe(node, f, r) ? TRay::Open : TRay::Shut;
        return TRay::Open;
    }
    return TRay::Shut;
}

// The square beside an edge neighbour that the piece could reach along the
// edge: the neighbour's coordinate off the edge plus the step, the piece's
// own coordinate on the edge axis.
int EdgeTarget(int sf, int sr, int nf, int nr, int df, int dr)
{
    const bool bFileEdge = nf == 0 || nf == 7;
    return bFileEdge ? sf + 8 * (nr + dr) : (nf + df) + 8 * sr;
}

template <bool bDeep>
bool AreLinesShut(TChessboard& node, int square, bool bProbe);

// The bishop moved from s to the edge square n for the probe; the node is
// put back whole.
bool IsShutInFromEdgeSquare(TChessboard& node, int s, int n)
{
    board_scratch::TSavedNode saved(node);
    board_scratch::RemoveMan(node, s);
    board_scratch::RemoveMan(node, n);
    node.SetSquare(static_cast<uint8_t>(n), WHITE_BISHOP);
    return AreLinesShut<true>(node, n, false);
}

template <bool bDeep>
bool AreLinesShut(TChessboard& node, int square, bool bProbe)
{
    const int sf = square & 7, sr = square >> 3;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            if ((df == 0 && dr == 0) || (bDeep && (df == 0 || dr == 0)))
                continue;
            const int nf = sf + df, nr = sr + dr;
            if (!OnBoard(nf, nr))
                continue;
            if (IsSquareClosedToWhite(node, nf, nr)) {
                if (node.m_squares[nf + 8 * nr] == EMPTY && WalkRay(node, nf, nr, df, dr) == TRay::Open)
                    return false;
                continue;
            }
            if (IsInterior(nf, nr))
                return false;
            if (IsCorner(nf, nr))
                continue;
            const int t = EdgeTarget(sf, sr, nf, nr, df, dr);
            const int tf = t & 7, tr = t >> 3;
            if (!OnBoard(tf, tr) || IsSquareClosedToWhite(node, tf, tr))
                continue;
            if (!bDeep || IsInterior(tf, tr))
                return false;
            if (!bProbe || !IsShutInFromEdgeSquare(node, square, nf + 8 * nr))
                return false;
        }
    return true;
}

bool IsOfficerShutIn(TChessboard& node, int square)
{
    switch (node.m_squares[square]) {
    case WHITE_BISHOP: return TestLinesThroughNeighboursDeep(node, square);
    case WHITE_ROOK: return IsWhiteRookShutIn(node, square);
    case WHITE_QUEEN: return TestLinesThroughNeighbours(node, square);
    case WHITE_KNIGHT: return IsWhiteKnightTrapped(node, square);
    default: return false;
    }
}

} // namespace

bool IsSquareClosedToWhite(const TChessboard& node, int file, int rank)
{
    if (!OnBoard(file, rank))
        return false;
    const TPieceCode code = node.m_squares[file + 8 * rank];
    if (code == WHITE_PAWN && rank < 7 && IsBlackPiece(node.m_squares[file + 8 * (rank + 1)])) {
        const bool bLeft = file > 0 && IsBlackPiece(node.m_squares[file - 1 + 8 * (rank + 1)]);
        const bool bRight = file < 7 && IsBlackPiece(node.m_squares[file + 1 + 8 * (rank + 1)]);
        if (!bLeft && !bRight)
            return true;
    }
    if (code > BLACK_PAWN)
        return false;
    if (node.m_nBlackPawns == 0 || rank >= 6)
        return false;
    return IsBlackPawnFreeToTake(node, file - 1, rank + 1, file, rank) ||
           IsBlackPawnFreeToTake(node, file + 1, rank + 1, file, rank);
}

bool TestLinesThroughNeighbours(TChessboard& node, int square)
{
    if (square < 0 || square > 63)
        return false;
    return AreLinesShut<false>(node, square, false);
}

bool TestLinesThroughNeighboursDeep(TChessboard& node, int square)
{
    if (square < 0 || square > 63)
        return false;
    return AreLinesShut<true>(node, square, true);
}

bool TestAreaBelowBlackPawn(TChessboard& node, int file, int rank)
{
    if (!OnBoard(file, rank))
        return false;
    if (rank == 0)
        return std::abs(node.m_whiteKingFile - file) > 1 || node.m_whiteKingRank > 1;
    for (int r = rank - 1; r >= 0; --r)
        for (int f = std::max(file - 1, 0); f <= std::min(file + 1, 7); ++f) {
            const int s = f + 8 * r;
            const TPieceCode code = node.m_squares[s];
            if (f == file && IsBlackPiece(code) && code != BLACK_KING &&
                attacker_scan::IsPinnedFor<false>(node, s, file + 8 * (r + 1)))
                return false;
            if (code == WHITE_KING || code == WHITE_PAWN)
                return false;
            if (!IsWhitePiece(code))
                continue;
            bool bStops = f == file;
            for (int p = rank - 1; p >= 0 && !bStops; --p)
                bStops = node.CanPieceReach(file + 8 * p, s);
            if (bStops && IsOfficerShutIn(node, s))
                return false;
        }
    return true;
}
