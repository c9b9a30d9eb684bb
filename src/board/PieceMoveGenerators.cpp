#include "board/BoardGeometry.h"
#include "board/Chessboard.h"
#include "board/MoveWriting.h"

using namespace geometry;
using move_writing::Put;
using move_writing::PutPromotions;

namespace {

// One ray of a slider: empty squares, then the first piece when it belongs to
// the other side.
inline int SlideRay(const TPieceCode* sq, int from, int dir, TPieceCode enemy, TMove* out, int n)
{
    int step = kDirStep[dir], s = from;
    for (int k = g_RayLength[from][dir]; k > 0; --k) {
        s += step;
        TPieceCode code = sq[s];
        if (code) {
            if (code & enemy)
                Put(out + n++, from, s);
            return n;
        }
        Put(out + n++, from, s);
    }
    return n;
}

inline uint8_t RookMoves(const TPieceCode* sq, int from, TPieceCode enemy, TMove* out)
{
    int n = SlideRay(sq, from, DIR_UP, enemy, out, 0);
    n = SlideRay(sq, from, DIR_DOWN, enemy, out, n);
    n = SlideRay(sq, from, DIR_RIGHT, enemy, out, n);
    return static_cast<uint8_t>(SlideRay(sq, from, DIR_LEFT, enemy, out, n));
}

inline uint8_t BishopMoves(const TPieceCode* sq, int from, TPieceCode enemy, TMove* out)
{
    int n = SlideRay(sq, from, DIR_UP_RIGHT, enemy, out, 0);
    n = SlideRay(sq, from, DIR_UP_LEFT, enemy, out, n);
    n = SlideRay(sq, from, DIR_DOWN_RIGHT, enemy, out, n);
    return static_cast<uint8_t>(SlideRay(sq, from, DIR_DOWN_LEFT, enemy, out, n));
}

inline uint8_t KnightMoves(const TPieceCode* sq, int from, TPieceCode own, TMove* out)
{
    const TKnightTargets& t = g_KnightTargets[from];
    int n = 0;
    for (int i = 0; i < t.m_nTargets; ++i)
        if (!(sq[t.m_targets[i]] & own))
            Put(out + n++, from, t.m_targets[i]);
    return static_cast<uint8_t>(n);
}

} // namespace

uint8_t TChessboard::GenerateWhiteRookMoves(int square, TMove* out) const
{
    return RookMoves(m_squares, square, COLOR_BLACK, out);
}

uint8_t TChessboard::GenerateWhiteBishopMoves(int square, TMove* out) const
{
    return BishopMoves(m_squares, square, COLOR_BLACK, out);
}

uint8_t TChessboard::GenerateBlackRookMoves(int square, TMove* out) const
{
    return RookMoves(m_squares, square, COLOR_WHITE, out);
}

uint8_t TChessboard::GenerateBlackBishopMoves(int square, TMove* out) const
{
    return BishopMoves(m_squares, square, COLOR_WHITE, out);
}

uint8_t TChessboard::GenerateWhiteKnightMoves(int file, int rank, TMove* out) const
{
    return KnightMoves(m_squares, file + 8 * rank, COLOR_WHITE, out);
}

uint8_t TChessboard::GenerateBlackKnightMoves(int file, int rank, TMove* out) const
{
    return KnightMoves(m_squares, file + 8 * rank, COLOR_BLACK, out);
}

bool TChessboard::IsLastMoveFromTo(int from, int to) const
{
    return m_pParent != nullptr && m_lastMove.m_from == from && m_lastMove.m_to == to;
}

uint8_t TChessboard::GenerateWhitePawnMoves(int f, int r, TMove* out) const
{
    if (m_whiteKingChecker >= 0)
        return GenerateWhitePawnMovesOutOfCheck(f, r, out);
    return GenerateWhitePawnMovesIgnoringCheck(f, r, out);
}

uint8_t TChessboard::GenerateWhitePawnMovesIgnoringCheck(int f, int r, TMove* out) const
{
    const TPieceCode* sq = m_squares;
    int s = f + 8 * r, n = 0;
    if (sq[s + 8] == EMPTY) {
        if (r == 6) {
            n += PutPromotions(out, s, s + 8);
        } else {
            Put(out + n++, s, s + 8);
            if (r == 1 && sq[s + 16] == EMPTY)
                Put(out + n++, s, s + 16);
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        if (f + side < 0 || f + side > 7)
            continue;
        int to = s + 8 + side;
        if (sq[to] & COLOR_BLACK) {
            if (r == 6)
                n += PutPromotions(out + n, s, to);
            else
                Put(out + n++, s, to);
        }
        if (r == 4 && sq[s + side] == BLACK_PAWN && IsLastMoveFromTo(s + side + 16, s + side))
            Put(out + n++, s, to);
    }
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::GenerateWhitePawnMovesOffKingLine(int f, int r, TMove* out) const
{
    uint8_t n = GenerateWhitePawnMoves(f, r, out);
    int king = BlackKingSquare(), s = f + 8 * r;
    bool onFile = f == m_blackKingFile, onRank = r == m_blackKingRank;
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        int to = out[i].m_to;
        bool straight = ((to ^ s) & 7) == 0;
        if (straight ? onFile : (!onFile && !onRank && IsDiagonal(g_Direction[king][to])))
            continue;
        out[kept++] = out[i];
    }
    return static_cast<uint8_t>(kept);
}

uint8_t TChessboard::GenerateBlackPawnMoves(int f, int r, TMove* out) const
{
    const TPieceCode* sq = m_squares;
    int s = f + 8 * r, n = 0;
    if (sq[s - 8] == EMPTY) {
        if (r == 1) {
            n += PutPromotions(out, s, s - 8);
        } else {
            Put(out + n++, s, s - 8);
            if (r == 6 && sq[s - 16] == EMPTY)
                Put(out + n++, s, s - 16);
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        if (f + side < 0 || f + side > 7)
            continue;
        int to = s - 8 + side;
        if (sq[to] & COLOR_WHITE) {
            if (r == 1)
                n += PutPromotions(out + n, s, to);
            else
                Put(out + n++, s, to);
        }
        if (r == 3 && sq[s + side] == WHITE_PAWN && IsLastMoveFromTo(s + side - 16, s + side))
            Put(out + n++, s, to);
    }
    return static_cast<uint8_t>(n);
}
