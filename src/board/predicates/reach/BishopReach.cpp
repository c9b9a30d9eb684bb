#include "board/predicates/reach/BishopReach.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/Chessboard.h"

namespace {

bool IsDiagonalFree(const TChessboard& node, int file, int rank, int n, int df, int dr)
{
    for (int k = 1; k <= n; ++k) {
        const int f = file + k * df, r = rank + k * dr;
        if (!OnBoard(f, r) || node.m_squares[f + 8 * r] != EMPTY)
            return false;
    }
    return true;
}

} // namespace

bool IsDiagonalFreeUpRight(const TChessboard& node, int file, int rank, int n) { return IsDiagonalFree(node, file, rank, n, 1, 1); }
bool IsDiagonalFreeDownRight(const TChessboard& node, int file, int rank, int n) { return IsDiagonalFree(node, file, rank, n, 1, -1); }
bool IsDiagonalFreeUpLeft(const TChessboard& node, int file, int rank, int n) { return IsDiagonalFree(node, file, rank, n, -1, 1); }
bool IsDiagonalFreeDownLeft(const TChessboard& node, int file, int rank, int n) { return IsDiagonalFree(node, file, rank, n, -1, -1); }

bool CanBishopReachKingZone(const TChessboard& node, int square, int king)
{
    if (square < 0 || square > 63 || king < 0 || king > 63)
        return false;
    const int af = square & 7, ar = square >> 3, kf = king & 7, kr = king >> 3;
    const int x0 = std::max(kf - 3, 0), x1 = std::min(kf + 3, 7), y0 = std::max(kr - 3, 0), y1 = std::min(kr + 3, 7);
    const int m = af > x1 ? af - x1 : af < x0 ? x0 - af : 0;
    const int o = ar > y1 ? ar - y1 : ar < y0 ? y0 - ar : 0;
    const int r = std::max(m, o);
    if (r <= 1)
        return true;
    const int n = r - 1;
    const auto skew = [&](int cx, int cy) { return std::abs(std::abs(af - cx) - std::abs(ar - cy)); };
    const auto upRight = [&] { return IsDiagonalFreeUpRight(node, af, ar, n); };
    const auto downRight = [&] { return IsDiagonalFreeDownRight(node, af, ar, n); };
    const auto upLeft = [&] { return IsDiagonalFreeUpLeft(node, af, ar, n); };
    const auto downLeft = [&] { return IsDiagonalFreeDownLeft(node, af, ar, n); };
    if (af <= x0 + 1) {
        if (ar <= y0 + 1)
            return skew(x0, y0) <= 3 && upRight();
        if (ar >= y1 - 1)
            return skew(x0, y1) <= 3 && downRight();
        if (skew(x0, y1) <= 3 && upRight())
            return true;
        return skew(x0, y0) <= 3 && downRight();
    }
    if (af >= x1 - 1) {
        if (ar <= y0 + 1)
            return skew(x1, y0) <= 3 && upLeft();
        if (ar >= y1 - 1)
            return skew(x1, y1) <= 3 && downLeft();
        if (skew(x1, y1) <= 3 && upLeft())
            return true;
        return skew(x1, y0) <= 3 && downLeft();
    }
    if (ar >= y1 - 1) {
        if (skew(x1, y1) <= 3 && downRight())
            return true;
        return skew(x0, y1) <= 3 && downLeft();
    }
    if (skew(x1, y0) <= 3 && upRight())
        return true;
    return skew(x0, y0) <= 3 && upLeft();
}

bool CanBishopStepIntoCentre(const TChessboard& node, int square)
{
    if (square < 0 || square > 63)
        return false;
    const bool bWhite = node.m_squares[square] == WHITE_BISHOP;
    const TPieceCode own = bWhite ? COLOR_WHITE : COLOR_BLACK;
    const int bk = node.BlackKingSquare();
    for (const int df : {-1, 1})
        for (const int dr : {-1, 1}) {
            const int f = (square & 7) + df, r = (square >> 3) + dr;
            if (!OnBoard(f, r))
                continue;
            const int t = f + 8 * r;
            if (SquareDistance(t, bk) == 1)
                return true;
            const bool bCentre = f >= 2 && f <= 5 && r >= 2 && r <= 5;
            if (!bCentre || (node.m_squares[t] & own))
                continue;
            const bool bPinned = bWhite ? attacker_scan::IsPinnedFor<true>(node, square, t)
                                        : attacker_scan::IsPinnedFor<false>(node, square, t);
            if (!bPinned)
                return true;
        }
    return false;
}
