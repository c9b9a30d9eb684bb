#include "search/heuristics/preselectionpredicates/XRayCapturers.h"

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

using geometry::DIR_NONE;
using geometry::g_Direction;

namespace {

constexpr uint8_t kXRay = 0x80;

// The man on `from` may take on `to` without leaving a pin on its king.
bool IsCaptureFree(const TChessboard& b, int from, int to)
{
    const int king = b.WhiteKingSquare();
    const int d = g_Direction[king][from];
    if (d == DIR_NONE || g_Direction[king][to] == d)
        return true;
    return !IsPinnedToWhiteKing(b, SquareFile(from), SquareRank(from));
}

// Walks from (f, r) by (df, dr) over empty squares and white men of the
// line's kind (the first written plain, the later ones marked).
void WalkLine(const TChessboard& b, int target, int f, int r, int df, int dr, uint8_t bits, bool bMarkFirst,
              uint8_t* out, uint8_t& n)
{
    bool bMark = bMarkFirst;
    for (f += df, r += dr; OnBoard(f, r); f += df, r += dr) {
        const int sq = MakeSquare(f, r);
        const TPieceCode code = b.m_squares[sq];
        if (code == EMPTY)
            continue;
        if (!IsWhitePiece(code) || PieceKind(code) == KIND_KING || (code & bits) == 0 ||
            PieceKind(code) == KIND_KNIGHT || PieceKind(code) == KIND_PAWN)
            return;
        if (IsCaptureFree(b, sq, target))
            out[n++] = static_cast<uint8_t>(sq | (bMark ? kXRay : 0));
        bMark = true;
    }
}

} // namespace

uint8_t ListWhiteCapturersWithXRay(const TChessboard& b, int file, int rank, uint8_t* out)
{
    const int s = MakeSquare(file, rank);
    uint8_t n = 0;
    const bool bDiagonals = b.m_nWhiteBishops + b.m_nWhiteQueens > 0;
    const bool bLines = b.m_nWhiteRooks + b.m_nWhiteQueens > 0;
    if (b.m_nWhitePawns > 0 && rank >= 2) {
        for (int df : {-1, 1}) {
            const int f = file + df;
            if (!OnBoard(f, rank - 1))
                continue;
            const int pawn = MakeSquare(f, rank - 1);
            if (b.m_squares[pawn] != WHITE_PAWN)
                continue;
            if (IsCaptureFree(b, pawn, s))
                out[n++] = static_cast<uint8_t>(pawn);
            if (bDiagonals)
                WalkLine(b, s, f, rank - 1, df, -1, 0x04, true, out, n);
        }
    }
    // Knights are found by their jumps to the square: a tracked knight that
    // does not reach it is no capturer.
    static const int jumps[8][2] = {{1, 2}, {2, 1}, {2, -1}, {1, -2}, {-1, -2}, {-2, -1}, {-2, 1}, {-1, 2}};
    for (const auto& j : jumps) {
        const int f = file + j[0], r = rank + j[1];
        if (OnBoard(f, r) && b.m_squares[MakeSquare(f, r)] == WHITE_KNIGHT && IsCaptureFree(b, MakeSquare(f, r), s))
            out[n++] = static_cast<uint8_t>(MakeSquare(f, r));
    }
    if (bDiagonals) {
        static const int diagonals[4][2] = {{1, 1}, {1, -1}, {-1, 1}, {-1, -1}};
        for (const auto& d : diagonals)
            WalkLine(b, s, file, rank, d[0], d[1], 0x04, false, out, n);
    }
    if (bLines) {
        static const int lines[4][2] = {{0, -1}, {0, 1}, {-1, 0}, {1, 0}};
        for (const auto& d : lines)
            WalkLine(b, s, file, rank, d[0], d[1], 0x08, false, out, n);
    }
    return n;
}
