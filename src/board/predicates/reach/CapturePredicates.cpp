#include "board/predicates/reach/CapturePredicates.h"

#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardSolveFields.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/ReachingLists.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/movegen/AttackTests.h"
#include "board/makers/HeurParams.h"

namespace {

// The pawn on `from` may capture onto `to`: not pinned to its king, or the
// capture keeps it on the line through the king.
bool WhitePawnMayCapture(const TChessboard& b, int from, int to)
{
    return !attacker_scan::IsPinnedFor<true>(b, from, to);
}

} // namespace

bool CanWhitePawnCaptureOnSquareExt(const TChessboard& b, int s)
{
    if (s < 16 || s >= 64)
        return false;
    if (b.m_whiteKingChecker >= 0 && b.m_whiteKingChecker != s)
        return false;
    if ((s & 7) != 0 && b.m_squares[s - 9] == WHITE_PAWN && WhitePawnMayCapture(b, s - 9, s))
        return true;
    if ((s & 7) != 7 && b.m_squares[s - 7] == WHITE_PAWN && WhitePawnMayCapture(b, s - 7, s))
        return true;
    if ((s >> 3) == 4 && s + 16 < 64 && b.m_squares[s] == BLACK_PAWN && b.m_pParent && b.m_lastMove.m_from == s + 16 &&
        b.m_lastMove.m_to == s) {
        if ((s & 7) != 0 && b.m_squares[s - 1] == WHITE_PAWN && WhitePawnMayCapture(b, s - 1, s + 8))
            return true;
        if ((s & 7) != 7 && b.m_squares[s + 1] == WHITE_PAWN && WhitePawnMayCapture(b, s + 1, s + 8))
            return true;
    }
    return false;
}

bool CanWhiteKnightCaptureOn(const TChessboard& b, int file, int rank)
{
    if (b.m_nWhiteKnights == 0)
        return false;
    static constexpr int kJumps[8][2] = {{-1, -2}, {1, -2}, {-2, -1}, {2, -1}, {-2, 1}, {2, 1}, {-1, 2}, {1, 2}};
    for (const auto& j : kJumps) {
        const int f = file + j[0], r = rank + j[1];
        if (OnBoard(f, r) && b.m_squares[MakeSquare(f, r)] == WHITE_KNIGHT && !IsPinnedToWhiteKing(b, f, r))
            return true;
    }
    return false;
}

bool IsBlackProtectedSquareSafeFromCapture(const TChessboard& b, int a, int rank)
{
    bool bProtected = false;
    if (rank < 6 && b.m_nBlackPawns > 0) {
        for (int df : {-1, 1}) {
            const int f = a + df, r = rank + 1;
            if (!OnBoard(f, r) || b.m_squares[MakeSquare(f, r)] != BLACK_PAWN)
                continue;
            if (!attacker_scan::IsPinnedFor<false>(b, MakeSquare(f, r), MakeSquare(a, rank)))
                bProtected = true;
        }
    }
    if (!bProtected) {
        for (int df : {-1, 1}) {
            const int f = a + df, r = rank - 1;
            if (OnBoard(f, r) && b.m_squares[MakeSquare(f, r)] == BLACK_BISHOP)
                bProtected = true;
        }
    }
    if (!bProtected)
        return false;
    return !b.CanWhitePawnCaptureOn(a, rank) && !b.CanWhiteBishopCaptureOn(a, rank) && !CanWhiteKnightCaptureOn(b, a, rank);
}

bool HasWhitePawnInRect(const TChessboard& b, int ff, int rf, int ft, int rt)
{
    auto inside = [&](int s) { return (s & 7) >= ff && (s & 7) <= ft && (s >> 3) >= rf && (s >> 3) <= rt; };
    if (b.m_nWhitePawns == 0)
        return false;
    for (int s = 0; s < 64; ++s)
        if (b.m_squares[s] == WHITE_PAWN && (b.m_nWhitePawns == 1 || inside(s)))
            return inside(s);
    return false;
}

bool SwitchEdgeToAssertForQueenBishop(TChessboard& b)
{
    if (!b.m_pContext)
        return false;
    TBoardSolveFields& st = b.m_pContext->Fields();
    const int figures = b.m_nWhiteKnights + b.m_nWhiteRooks + b.m_nWhiteQueens + b.m_nWhiteBishops;
    if (st.m_nFFMFirstCycleRelaxations != 0 || !(b.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) ||
        !st.m_bKeepKingOnTheEdgeStrict || figures != 2 || b.m_nWhiteQueens != 1 || b.m_nWhiteBishops != 1)
        return false;
    b.m_specialHeuristics = (b.m_specialHeuristics & ~SH_KEEPKINGONTHEEDGE) | SH_ASSERTBLACKKINGSURROUNDED;
    b.m_heurParams = ComputeHeurParams(b);
    return true;
}

bool IsSingleBlackQueenOnLastMoveDiagonal(const TChessboard& b)
{
    if (b.m_nBlackQueens != 1)
        return false;
    int q = -1;
    for (int s = 0; s < 64 && q < 0; ++s)
        if (b.m_squares[s] == BLACK_QUEEN)
            q = s;
    const int from = b.m_lastMove.m_from;
    if (q < 0 || from >= 64 || std::abs((q & 7) - (from & 7)) != std::abs((q >> 3) - (from >> 3)))
        return false;
    return TestWhiteKingNeighbourhoodForSquare(b, q);
}

bool HasBlackBishopDiagonallyAdjacent(const TChessboard& b, int file, int rank)
{
    for (int df : {-1, 1})
        for (int dr : {-1, 1})
            if (OnBoard(file + df, rank + dr) && b.m_squares[MakeSquare(file + df, rank + dr)] == BLACK_BISHOP)
                return true;
    return false;
}

bool IsBlackMoveTargetSafe(TChessboard& b, int s, int t)
{
    const int kf = b.m_blackKingFile, kr = b.m_blackKingRank;
    if (attacker_scan::IsPinnedFor<false>(b, s, t))
        return false;
    uint8_t list[64];
    int w = ListWhitePiecesReachingSquareExt(b, t & 7, t >> 3, list);
    if (SquareDistance(t, MakeSquare(b.m_whiteKingFile, b.m_whiteKingRank)) == 1)
        ++w;
    if (w == 0)
        return true;
    const int n = ListBlackPiecesReachingSquareExt(b, t & 7, t >> 3, list);
    int d = 0;
    for (int i = 0; i < n; ++i)
        d += list[i] != s && (list[i] >= 64 || b.m_squares[list[i]] != BLACK_KING);
    const int k = SquareDistance(t, MakeSquare(kf, kr)) == 1 ? 1 : 0;
    if (d + k == 0 || (d == 0 && (w != 1 || k == 0)))
        return false;
    return true;
}

bool IsWhitePawnBelowInert(const uint8_t* sq, int a, int rank)
{
    auto at = [&](int f, int r) { return OnBoard(f, r) ? sq[MakeSquare(f, r)] : TPieceCode {EMPTY}; };
    if (rank < 1 || at(a, rank - 1) != WHITE_PAWN)
        return false;
    return !IsWhitePiece(at(a - 1, rank - 1)) && !IsWhitePiece(at(a + 1, rank - 1)) && !IsBlackPiece(at(a - 1, rank)) &&
           !IsBlackPiece(at(a + 1, rank));
}

bool HasBlackPawnInFileRange(const uint8_t* sq, int fileFrom, int rankFrom, int fileTo)
{
    for (int f = fileFrom; f <= fileTo; ++f)
        for (int r = rankFrom; r <= 6; ++r)
            if (OnBoard(f, r) && sq[MakeSquare(f, r)] == BLACK_PAWN)
                return true;
    return false;
}

