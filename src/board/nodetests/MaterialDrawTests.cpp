#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/EndgameMaterial.h"

using namespace geometry;
using endgame_material::FirstSquareHolding;

bool TChessboard::AreWhiteBishopsOnSameColor() const
{
    if (m_nWhiteBishops < 2)
        return false;
    int first = FirstSquareHolding(*this, WHITE_BISHOP);
    int second = first < 0 ? -1 : FirstSquareHolding(*this, WHITE_BISHOP, first + 1);
    return second >= 0 && SquareColor(first) == SquareColor(second);
}

bool TChessboard::AreWhiteBishopsOnDifferentColors() const
{
    if (m_nWhiteBishops < 2)
        return false;
    if (m_bWhitePieceSquaresValid)
        return SquareColor(m_whiteBishopSquares[0]) != SquareColor(m_whiteBishopSquares[1]);
    int first = FirstSquareHolding(*this, WHITE_BISHOP);
    for (int s = first + 1; first >= 0 && s < 64; ++s)
        if (m_squares[s] == WHITE_BISHOP && SquareColor(s) != SquareColor(first))
            return true;
    return false;
}

void TChessboard::RecomputeTrackedWhitePieceSquares()
{
    auto fill = [&](TPieceCode code, uint8_t count, uint8_t* slots) {
        if (count == 0)
            return;
        int first = FirstSquareHolding(*this, code);
        slots[0] = static_cast<uint8_t>(first < 0 ? NO_SQUARE : first);
        if (count >= 2) {
            int second = first < 0 ? -1 : FirstSquareHolding(*this, code, first + 1);
            slots[1] = static_cast<uint8_t>(second < 0 ? NO_SQUARE : second);
        }
    };
    fill(WHITE_QUEEN, m_nWhiteQueens ? 1 : 0, &m_whiteQueenSquare);
    fill(WHITE_ROOK, m_nWhiteRooks, m_whiteRookSquares);
    fill(WHITE_BISHOP, m_nWhiteBishops, m_whiteBishopSquares);
    fill(WHITE_KNIGHT, m_nWhiteKnights, m_whiteKnightSquares);
    m_bWhitePieceSquaresValid = 1;
}

bool TChessboard::TestWhitePawnSquareRule() const
{
    int n = (m_shPliesLeft + 1) / 2;
    int kf = m_blackKingFile, kr = m_blackKingRank;
    for (int s = 8; s < 64; ++s) {
        if (m_squares[s] != WHITE_PAWN)
            continue;
        int f = s & 7, r = s >> 3;
        if (r == 1 ? n >= 5 : n >= 7 - r)
            return false; // this pawn can still promote
        if (std::abs(kf - f) > n + 1)
            continue;
        if (kr > r) {
            int k = kr - r - 1;
            if (r == 1 && k != 0)
                --k;
            if (n < k)
                continue;
            return false;
        }
        if (m_shPliesLeft == 1)
            return false;
        if (r - kr + 3 > n)
            continue;
        return false;
    }
    return true;
}

bool TChessboard::IsKingAndPawnDraw() const
{
    int p = FirstSquareHolding(*this, WHITE_PAWN);
    if (p < 0)
        return false;
    int f = p & 7, r = p >> 3;
    int kf = m_blackKingFile, kr = m_blackKingRank, bk = kf + 8 * kr;
    int wf = m_whiteKingFile, wr = m_whiteKingRank;
    if (f == 0 || f == 7)
        return std::abs(kf - f) <= 1 && kr > r;
    if (r <= 1)
        return false;
    if ((bk == p + 8 || bk == p + 16) && kr != 7)
        return true;
    if (r >= 5)
        return false;
    if (SquareDistance(bk, p + 8) != 1)
        return false;
    if (wr == r + 2 && std::abs(wf - f) <= 1)
        return false;
    int c = kf == f - 1 ? f + 1 : f - 1;
    int r0 = kr == r ? r : r + 1;
    if (std::abs(wf - c) > 1)
        return true;
    if (std::abs(wr - r0) <= 1)
        return false;
    return std::abs(wr - (r + 2)) > 1;
}

bool TChessboard::IsWrongBishopRookPawnDraw() const
{
    int p = FirstSquareHolding(*this, WHITE_PAWN);
    if (p < 0)
        return false;
    int f = p & 7, r = p >> 3;
    if (f != 0 && f != 7)
        return false;
    int kf = m_blackKingFile, kr = m_blackKingRank;
    if (std::abs(kf - f) > 1 || kr <= r)
        return false;
    int bishop = m_bWhitePieceSquaresValid ? m_whiteBishopSquares[0] : FirstSquareHolding(*this, WHITE_BISHOP);
    if (bishop < 0)
        return false;
    // The bishop must not cover the promotion square (a8 light, h8 dark).
    if (SquareColor(bishop) != (f == 0 ? 0 : 1))
        return false;
    if (kr >= 6)
        return true;
    int t = f == 0 ? MakeSquare(1, 6) : MakeSquare(6, 6);
    return SquareDistance(kf + 8 * kr, t) < SquareDistance(WhiteKingSquare(), t) - 1;
}

uint8_t TChessboard::RemoveIrrelevantWhiteMinorPiece(uint8_t& square)
{
    if (m_nWhiteBishops + m_nWhiteKnights != 1)
        return 0;
    int s = -1;
    for (int i = 0; i < 64 && s < 0; ++i)
        if (m_squares[i] == WHITE_BISHOP || m_squares[i] == WHITE_KNIGHT)
            s = i;
    if (s < 0)
        return 0;
    TPieceCode code = m_squares[s];
    int king = BlackKingSquare();
    int d = g_Direction[king][s];
    // A minor piece masking a white line piece aimed at the black king stays.
    bool mayMask = d != DIR_NONE && (code == WHITE_KNIGHT || !IsDiagonal(d));
    if (mayMask && IsLineClear(m_squares, king, s)) {
        int p = FirstPieceOnRay(m_squares, s, d);
        TPieceCode pattern = IsDiagonal(d) ? 0x44 : 0x48;
        if (p >= 0 && (m_squares[p] & pattern) == pattern)
            return 0;
    }
    m_squares[s] = EMPTY;
    if (code == WHITE_BISHOP)
        --m_nWhiteBishops;
    else
        --m_nWhiteKnights;
    square = static_cast<uint8_t>(s);
    return code;
}
