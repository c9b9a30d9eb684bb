#include "board/CapturePredicates.h"

#include "board/BoardSolveFields.h"
#include "board/Chessboard.h"
#include "board/NodeStack.h"
#include "board/SpecialHeuristics.h"

namespace {

inline bool OnBoard(int file, int rank) { return static_cast<unsigned>(file) < 8 && static_cast<unsigned>(rank) < 8; }

// The pawn on `from` may capture onto `to`: not pinned to its king, or the
// capture keeps it on the line through the king.
bool WhitePawnMayCapture(const TChessboard& b, int from, int to)
{
    const int kf = b.m_whiteKingFile, kr = b.m_whiteKingRank, f = from & 7, r = from >> 3;
    const int lf = f - kf, lr = r - kr;
    const bool bOnLine = lf == 0 || lr == 0 || lf == lr || lf == -lr;
    if (!bOnLine)
        return true;
    const int mf = (to & 7) - f, mr = (to >> 3) - r;
    if (lf * mr == lr * mf)
        return true;
    return !b.IsPinnedToWhiteKing(f, r);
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
        if (OnBoard(f, r) && b.m_squares[MakeSquare(f, r)] == WHITE_KNIGHT && !b.IsPinnedToWhiteKing(f, r))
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
            const int kf = b.m_blackKingFile, kr = b.m_blackKingRank, lf = f - kf, lr = r - kr;
            const bool bOnLine = lf == 0 || lr == 0 || lf == lr || lf == -lr;
            if (!bOnLine || lf * (-1) == lr * (-df) || !b.IsPinnedToBlackKing(f, r))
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
    b.m_heurParams = b.ComputeHeurParams();
    return true;
}
