#include "board/predicates/figures/GuardedFigureLines.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/scans/BlackPawnMoves.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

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
            if ((!df && !dr) || !OnBoard(f, r))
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
                !IsSquareAttackedByBlack(b, SquareFile(corner), SquareRank(corner))) {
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
        if (!IsBlackPawnCode(b.m_squares[s]))
            continue;
        uint8_t defenders[32];
        const int n = b.ListBlackPiecesAttackingSquareDirect(SquareFile(s), SquareRank(s), defenders);
        bool bOfficer = false;
        for (int i = 0; i < n; ++i)
            bOfficer |= (b.m_squares[defenders[i] & 63] & KIND_MASK) != KIND_PAWN;
        if (!bOfficer)
            continue;
        // A blocked pawn cannot push: only its captures make it mobile.
        if (b.m_squares[s] == BLACK_PAWN && (b.m_squares[s - 8] == EMPTY || b.m_squares[s - 8] == BLACK_KING))
            return true;
        for (int df : {-1, 1})
            if (SquareFile(s) + df >= 0 && SquareFile(s) + df <= 7 && IsWhitePiece(b.m_squares[s - 8 + df]))
                return true;
    }
    return false;
}

void SetDontLetFigureUnblockSquares(TChessboard& b, uint8_t count, const uint8_t* squares)
{
    if (b.m_passState >= PASS_FINAL || !b.m_pContext)
        return;
    TGuardedFigureList& list = b.m_pContext->Fields().m_guardedFigures;
    list.m_nCount = std::min<uint8_t>(count, 8);
    list.m_nKeySquares = list.m_nCount;
    for (int i = 0; i < list.m_nCount; ++i)
        list.m_currentSquares[i] = list.m_keySquares[i] = squares[i];
    RebuildDontLetFigureUnblockList(b);
}

void RebuildDontLetFigureUnblockList(TChessboard& b)
{
    b.m_specialHeuristics |= SH_DONTLETFIGUREUNBLOCK;
    std::fill(std::begin(b.m_dontLetFigureUnblockSquares), std::end(b.m_dontLetFigureUnblockSquares), uint8_t {255});
    if (!b.m_pContext) {
        b.m_heurParams = ComputeHeurParams(b);
        return;
    }
    TBoardSolveFields& st = b.m_pContext->Fields();
    TGuardedFigureList& list = st.m_guardedFigures;
    list.m_nCount = std::min<uint8_t>(list.m_nCount, 8);
    for (int i = 0; i < list.m_nCount; ++i)
        b.m_dontLetFigureUnblockSquares[i] = list.m_currentSquares[i];
    for (int i = 0; i < st.m_lstExtraGuardedFigures.m_nCount && list.m_nCount < 8; ++i) {
        const uint8_t x = st.m_lstExtraGuardedFigures.m_squares[i];
        if (geometry::ListHolds(b.m_dontLetFigureUnblockSquares, list.m_nCount, x))
            continue;
        list.m_currentSquares[list.m_nCount] = x;
        b.m_dontLetFigureUnblockSquares[list.m_nCount] = x;
        ++list.m_nCount;
    }
    const bool bAtRoot = b.m_shPliesLeft == b.m_shPliesAtRoot;
    st.m_bGuardedListAtRoot = bAtRoot ? 1 : 0;
    st.m_shGuardedListPly = b.m_shPliesLeft;
    bool bPawn = false;
    st.m_nGuardedMinorPieces = 0;
    for (int i = 0; i < list.m_nCount; ++i) {
        const uint8_t s = list.m_currentSquares[i];
        if (s >= 64)
            continue;
        bPawn |= b.m_squares[s] == BLACK_PAWN;
        st.m_nGuardedMinorPieces += b.m_squares[s] == BLACK_BISHOP || b.m_squares[s] == BLACK_KNIGHT;
        list.m_rootSquares[i] = bAtRoot ? s : b.TraceSquareBackToRoot(s);
    }
    if (bAtRoot)
        st.m_bGuardedPawnAtRoot = bPawn ? 1 : 0;
    b.m_heurParams = ComputeHeurParams(b);
}

bool CanBlackPawnFreeGuardedFigure(TChessboard& b, const uint8_t* keySquares, int nKeySquares)
{
    if (GuardedCount(b) == 0 || b.m_nBlackPawns == 0)
        return false;
    for (int i = 0; i < nKeySquares; ++i) {
        const int k = keySquares[i];
        const TPieceCode code = k < 64 ? b.m_squares[k] : TPieceCode{EMPTY};
        if (code < BLACK_BISHOP || code == MARKED_EMPTY || code == BLOCKED_BLACK_PAWN)
            continue;
        for (int p = 8; p < 64; ++p) {
            if (b.m_squares[p] != BLACK_PAWN)
                continue;
            const int df = std::abs(SquareFile(p) - SquareFile(k)), dr = std::abs(SquareRank(p) - SquareRank(k));
            bool bBeside;
            switch (code) {
            case BLACK_KNIGHT: bBeside = df * dr == 2; break;
            case BLACK_BISHOP: bBeside = df == 1 && dr == 1; break;
            case BLACK_ROOK: bBeside = std::max(df, dr) == 1 && (df == 0 || dr == 0); break;
            default: bBeside = std::max(df, dr) == 1; break;
            }
            if (bBeside && CanBlackPawnMoveLegally(b, p))
                return true;
        }
    }
    return false;
}

bool IsOnlyExtraBlackOfficerRookNextToKing(const TChessboard& b)
{
    const int officers = b.m_nBlackQueens + b.m_nBlackRooks + b.m_nBlackBishops + b.m_nBlackKnights;
    if (officers != GuardedCount(b) + 1)
        return false;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = b.m_squares[s];
        if (code != BLACK_BISHOP && code != BLACK_ROOK && code != BLACK_QUEEN && code != BLACK_KNIGHT)
            continue;
        if (geometry::ListHolds(b.m_dontLetFigureUnblockSquares, 8, s))
            continue;
        if (code != BLACK_ROOK || std::abs(SquareFile(s) - b.m_blackKingFile) > 1 || std::abs(SquareRank(s) - b.m_blackKingRank) > 1)
            return false;
    }
    return true;
}
