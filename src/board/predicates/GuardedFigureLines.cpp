#include "board/predicates/GuardedFigureLines.h"

#include <algorithm>

#include "board/AttackerScan.h"
#include "board/BoardGeometry.h"
#include "board/BoardSolveFields.h"
#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "board/SpecialHeuristics.h"

namespace {

int GuardedCount(const TChessboard& b)
{
    return b.m_pContext ? std::min<int>(b.m_pContext->Fields().m_guardedFigures.m_nCount, 8) : 0;
}

} // namespace

bool IsLastMoveToGuardedFigureSquare(const TChessboard& b)
{
    if (!(b.m_specialHeuristics & SH_DONTLETFIGUREUNBLOCK))
        return false;
    const int n = GuardedCount(b);
    for (int i = 0; i < n; ++i)
        if (b.m_dontLetFigureUnblockSquares[i] < 64 && b.m_dontLetFigureUnblockSquares[i] == b.m_lastMove.m_to)
            return true;
    return false;
}

bool CanGuardedFigureReachSquare(const TChessboard& b, int s)
{
    const int n = GuardedCount(b);
    for (int i = 0; i < n; ++i) {
        const int p = b.m_dontLetFigureUnblockSquares[i];
        if (p >= 64 || p == s || !b.CanPieceReach(s, p))
            continue;
        const bool bPinned = IsWhitePiece(b.m_squares[p]) ? attacker_scan::IsPinnedFor<true>(b, p, s)
                                                           : attacker_scan::IsPinnedFor<false>(b, p, s);
        if (!bPinned)
            return true;
    }
    return false;
}

bool IsBlackKingSurroundedByOwnPieces(const TChessboard& b)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    int own = 0, neighbours = 0;
    for (int df = -1; df <= 1; ++df)
        for (int dr = -1; dr <= 1; ++dr) {
            const int f = kf + df, r = kr + dr;
            if ((!df && !dr) || f < 0 || f > 7 || r < 0 || r > 7)
                continue;
            ++neighbours;
            own += IsBlackPiece(b.m_squares[MakeSquare(f, r)]) && b.m_squares[MakeSquare(f, r)] != MARKED_EMPTY;
        }
    return own == neighbours;
}

bool HasTwoMajorPiecesForSquare(const TChessboard& b, int file, int rank)
{
    const int t = MakeSquare(file, rank);
    int rooks = 0;
    for (int s = 0; s < 64; ++s) {
        if (b.m_squares[s] != WHITE_ROOK || s == t)
            continue;
        if ((SquareFile(s) == file || SquareRank(s) == rank) && geometry::IsLineClear(b.m_squares, s, t)) {
            ++rooks;
            continue;
        }
        for (const int corner : {MakeSquare(SquareFile(s), rank), MakeSquare(file, SquareRank(s))}) {
            if (corner == s || corner == t || IsWhitePiece(b.m_squares[corner]))
                continue;
            if (geometry::IsLineClear(b.m_squares, s, corner) && geometry::IsLineClear(b.m_squares, corner, t) &&
                !b.IsSquareAttackedByBlack(SquareFile(corner), SquareRank(corner))) {
                ++rooks;
                break;
            }
        }
    }
    return b.m_nWhiteQueens + rooks > 1;
}

bool HasMobileBlackPawnBesideOfficer(const TChessboard& b)
{
    for (int s = 8; s < 64; ++s) {
        if (b.m_squares[s] != BLACK_PAWN)
            continue;
        uint8_t defenders[32];
        const int n = b.ListBlackPiecesAttackingSquareDirect(SquareFile(s), SquareRank(s), defenders);
        bool bOfficer = false;
        for (int i = 0; i < n; ++i)
            bOfficer |= (b.m_squares[defenders[i] & 63] & KIND_MASK) != KIND_PAWN;
        if (!bOfficer)
            continue;
        if (b.m_squares[s - 8] == EMPTY || b.m_squares[s - 8] == BLACK_KING)
            return true;
        for (int df : {-1, 1})
            if (SquareFile(s) + df >= 0 && SquareFile(s) + df <= 7 && IsWhitePiece(b.m_squares[s - 8 + df]))
                return true;
    }
    return false;
}
