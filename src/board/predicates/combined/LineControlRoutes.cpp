// Whether a white queen or rook can take control of a square next to the
// black king along a file (or a rank) with one move: by the piece's own rank
// (file), by the line itself with one man to clear, or (the queen) by a
// diagonal landing.

#include "board/predicates/combined/LineControlRoutes.h"

#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"
#include "board/predicates/combined/PawnStops.h"

namespace {

// Coordinates along the two axes: for the file form `a` is the file and `b`
// the rank; the rank form swaps them.
struct TAxes {
    bool bFile;
    int Square(int a, int b) const { return bFile ? a + 8 * b : b + 8 * a; }
};

// The squares strictly between two squares on a common line are empty.
bool IsWalkEmpty(const TChessboard& node, int from, int to)
{
    const int df = Sign((to & 7) - (from & 7)), dr = Sign((to >> 3) - (from >> 3));
    for (int f = (from & 7) + df, r = (from >> 3) + dr; f + 8 * r != to; f += df, r += dr)
        if (node.m_squares[f + 8 * r] != EMPTY)
            return false;
    return true;
}

// A piece pinned to its king cannot leave the pin line for `to`.
bool IsPinnedOffLine(const TChessboard& node, int q, int to)
{
    const int qf = q & 7, qr = q >> 3, df = to & 7, dr = to >> 3;
    const int kf = node.m_whiteKingFile, kr = node.m_whiteKingRank;
    return (qf - df) * (qr - kr) - (qr - dr) * (qf - kf) != 0 && IsPinnedToWhiteKing(node, qf, qr);
}

bool IsReachedByBlack(const TChessboard& node, int s)
{
    uint8_t found[64];
    return node.FindBlackPieceReachingSquare(s & 7, s >> 3, found);
}

bool CanPieceControlSquareAlong(TChessboard& node, TAxes axes, int x, int y, int q, bool bDiagonals)
{
    // (x, y) and the queen's (qa, qb) in the form's own axes: the target line
    // is a = x.
    const int qa = axes.bFile ? q & 7 : q >> 3, qb = axes.bFile ? q >> 3 : q & 7;
    const int target = axes.Square(x, y);
    if (qa == x) {
        // Already on the line: exactly one man between, which White owns or
        // may take.
        int between = -1, count = 0;
        const int step = Sign(qb - y);
        for (int b = y + step; b != qb; b += step)
            if (node.m_squares[axes.Square(x, b)] != EMPTY) {
                between = axes.Square(x, b);
                ++count;
            }
        if (count != 1)
            return false;
        return IsWhitePiece(node.m_squares[between]) || (!IsPinnedOffLine(node, q, between) && !IsReachedByBlack(node, between));
    }
    // Along the queen's own rank (file) to the corner square C, then along the line.
    const int corner = axes.Square(x, qb);
    if (IsWalkEmpty(node, q, corner) && IsWalkEmpty(node, corner, target) && !IsWhitePiece(node.m_squares[corner]) &&
        !IsPinnedOffLine(node, q, corner) && !IsReachedByBlack(node, corner))
        return true;
    if (!bDiagonals)
        return false;
    // Diagonal landings on the line, the higher one first; no black man (the
    // king among them) may be able to go to the landing square now.
    const int d = qa > x ? qa - x : x - qa;
    const auto landingOpen = [&](int lb) {
        const int landing = axes.Square(x, lb);
        return IsWalkEmpty(node, q, landing) && IsWalkEmpty(node, landing, target) && !IsWhitePiece(node.m_squares[landing]) &&
               !ListBlackKingNeighbourAttackers(node, landing & 7, landing >> 3, nullptr);
    };
    if (qb + d <= 7 && landingOpen(qb + d))
        return true;
    return qb - d >= 0 && landingOpen(qb - d);
}

} // namespace

bool CanQueenControlSquareAlongFile(TChessboard& node, int x, int y, int q)
{
    return CanPieceControlSquareAlong(node, TAxes{true}, x, y, q, true);
}

bool CanQueenControlSquareAlongRank(TChessboard& node, int x, int y, int q)
{
    // In the rank form the line is rank y: swap the target's coordinates.
    return CanPieceControlSquareAlong(node, TAxes{false}, y, x, q, true);
}

bool CanRookControlSquareAlongFile(TChessboard& node, int x, int y, int r)
{
    return CanPieceControlSquareAlong(node, TAxes{true}, x, y, r, false);
}

bool CanRookControlSquareAlongRank(TChessboard& node, int x, int y, int r)
{
    return CanPieceControlSquareAlong(node, TAxes{false}, y, x, r, false);
}
