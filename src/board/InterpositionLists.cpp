#include "board/BoardGeometry.h"
#include "board/Chessboard.h"

using namespace geometry;

namespace {

inline void PutSquare(TAttackerSquare* out, int& n, int s)
{
    out[n].m_file = static_cast<uint8_t>(s & 7);
    out[n].m_rank = static_cast<uint8_t>(s >> 3);
    ++n;
}

} // namespace

uint8_t TChessboard::ListWhitePiecesForInterposition(int f, int r, TAttackerSquare* out) const
{
    const TPieceCode* sq = m_squares;
    int t = f + 8 * r, n = 0;
    if (r >= 2 && sq[t - 8] == WHITE_PAWN)
        PutSquare(out, n, t - 8);
    else if (r == 3 && sq[t - 8] == EMPTY && sq[t - 16] == WHITE_PAWN)
        PutSquare(out, n, t - 16);
    if (m_nWhiteKnights) {
        if (m_bWhitePieceSquaresValid) {
            for (int i = 0; i < m_nWhiteKnights && i < 2; ++i)
                if (IsKnightJump(m_whiteKnightSquares[i], t))
                    PutSquare(out, n, m_whiteKnightSquares[i]);
        } else {
            const TKnightJumps& j = g_KnightJumps[t];
            for (int i = 0; i < j.m_nJumps; ++i)
                if (sq[t + j.m_offsets[i]] == WHITE_KNIGHT)
                    PutSquare(out, n, t + j.m_offsets[i]);
        }
    }
    if (m_bWhitePieceSquaresValid) {
        auto reaches = [&](int from, bool straight, bool diagonal) {
            int d = g_Direction[from][t];
            if (d == DIR_NONE || (IsDiagonal(d) ? !diagonal : !straight))
                return false;
            return IsLineClear(sq, from, t);
        };
        if (m_nWhiteQueens && reaches(m_whiteQueenSquare, true, true))
            PutSquare(out, n, m_whiteQueenSquare);
        for (int i = 0; i < m_nWhiteRooks && i < 2; ++i)
            if (reaches(m_whiteRookSquares[i], true, false))
                PutSquare(out, n, m_whiteRookSquares[i]);
        for (int i = 0; i < m_nWhiteBishops && i < 2; ++i)
            if (reaches(m_whiteBishopSquares[i], false, true))
                PutSquare(out, n, m_whiteBishopSquares[i]);
        return static_cast<uint8_t>(n);
    }
    auto ray = [&](int d, TPieceCode pattern) {
        int p = FirstPieceOnRay(sq, t, d);
        if (p >= 0 && (sq[p] & pattern) == pattern)
            PutSquare(out, n, p);
    };
    if (m_nWhiteBishops + m_nWhiteQueens)
        for (int d : {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_DOWN_LEFT})
            ray(d, 0x44);
    if (m_nWhiteRooks + m_nWhiteQueens)
        for (int d : {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT})
            ray(d, 0x48);
    return static_cast<uint8_t>(n);
}

uint8_t TChessboard::ListBlackPiecesForInterposition(int f, int r, TAttackerSquare* out) const
{
    const TPieceCode* sq = m_squares;
    int t = f + 8 * r, n = 0;
    if (r <= 5 && sq[t + 8] == BLACK_PAWN)
        PutSquare(out, n, t + 8);
    else if (r == 4 && sq[t + 8] == EMPTY && sq[t + 16] == BLACK_PAWN)
        PutSquare(out, n, t + 16);
    if (m_nBlackKnights) {
        const TKnightJumps& j = g_KnightJumps[t];
        for (int i = 0; i < j.m_nJumps; ++i)
            if (sq[t + j.m_offsets[i]] == BLACK_KNIGHT)
                PutSquare(out, n, t + j.m_offsets[i]);
    }
    auto ray = [&](int d, TPieceCode pattern) {
        int p = FirstPieceOnRay(sq, t, d);
        if (p >= 0 && (sq[p] & pattern) == pattern)
            PutSquare(out, n, p);
    };
    if (m_nBlackBishops + m_nBlackQueens)
        for (int d : {DIR_UP_RIGHT, DIR_DOWN_RIGHT, DIR_UP_LEFT, DIR_DOWN_LEFT})
            ray(d, 0x84);
    if (m_nBlackRooks + m_nBlackQueens)
        for (int d : {DIR_DOWN, DIR_UP, DIR_LEFT, DIR_RIGHT})
            ray(d, 0x88);
    return static_cast<uint8_t>(n);
}
