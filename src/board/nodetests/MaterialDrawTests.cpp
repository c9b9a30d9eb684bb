#include "board/nodetests/MaterialDrawTests.h"

#include <cstdlib>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/EndgameMaterial.h"

using namespace geometry;
using endgame_material::FirstSquareHolding;

bool AreWhiteBishopsOnSameColor(const TChessboard& node)
{
    if (node.m_nWhiteBishops < 2)
        return false;
    int first = FirstSquareHolding(node, WHITE_BISHOP);
    int second = first < 0 ? -1 : FirstSquareHolding(node, WHITE_BISHOP, first + 1);
    return second >= 0 && SquareColor(first) == SquareColor(second);
}

bool AreWhiteBishopsOnDifferentColors(const TChessboard& node)
{
    if (node.m_nWhiteBishops < 2)
        return false;
    if (node.m_bWhitePieceSquaresValid)
        return SquareColor(node.m_whiteBishopSquares[0]) != SquareColor(node.m_whiteBishopSquares[1]);
    int first = FirstSquareHolding(node, WHITE_BISHOP);
    for (int s = first + 1; first >= 0 && s < 64; ++s)
        if (node.m_squares[s] == WHITE_BISHOP && SquareColor(s) != SquareColor(first))
            return true;
    return false;
}

void RecomputeTrackedWhitePieceSquares(TChessboard& node)
{
    auto fill = [&](TPieceCode code, uint8_t count, uint8_t* slots) {
        if (count == 0)
            return;
        int first = FirstSquareHolding(node, code);
        slots[0] = static_cast<uint8_t>(first < 0 ? NO_SQUARE : first);
        if (count >= 2) {
            int second = first < 0 ? -1 : FirstSquareHolding(node, code, first + 1);
            slots[1] = static_cast<uint8_t>(second < 0 ? NO_SQUARE : second);
        }
    };
    fill(WHITE_QUEEN, node.m_nWhiteQueens ? 1 : 0, &node.m_whiteQueenSquare);
    fill(WHITE_ROOK, node.m_nWhiteRooks, node.m_whiteRookSquares);
    fill(WHITE_BISHOP, node.m_nWhiteBishops, node.m_whiteBishopSquares);
    fill(WHITE_KNIGHT, node.m_nWhiteKnights, node.m_whiteKnightSquares);
    node.m_bWhitePieceSquaresValid = 1;
}

bool TestWhitePawnSquareRule(const TChessboard& node)
{
    int n = (node.m_shPliesLeft + 1) / 2;
    int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    for (int s = 8; s < 64; ++s) {
        if (node.m_squares[s] != WHITE_PAWN)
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
        if (node.m_shPliesLeft == 1)
            return false;
        if (r - kr + 3 > n)
            continue;
        return false;
    }
    return true;
}

bool IsKingAndPawnDraw(const TChessboard& node)
{
    int p = FirstSquareHolding(node, WHITE_PAWN);
    if (p < 0)
        return false;
    int f = p & 7, r = p >> 3;
    int kf = node.m_blackKingFile, kr = node.m_blackKingRank, bk = kf + 8 * kr;
    int wf = node.m_whiteKingFile, wr = node.m_whiteKingRank;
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

bool IsWrongBishopRookPawnDraw(const TChessboard& node)
{
    int p = FirstSquareHolding(node, WHITE_PAWN);
    if (p < 0)
        return false;
    int f = p & 7, r = p >> 3;
    if (f != 0 && f != 7)
        return false;
    int kf = node.m_blackKingFile, kr = node.m_blackKingRank;
    if (std::abs(kf - f) > 1 || kr <= r)
        return false;
    int bishop = node.m_bWhitePieceSquaresValid ? node.m_whiteBishopSquares[0] : FirstSquareHolding(node, WHITE_BISHOP);
    if (bishop < 0)
        return false;
    // The bishop must not cover the promotion square (a8 light, h8 dark).
    if (SquareColor(bishop) != (f == 0 ? 0 : 1))
        return false;
    if (kr >= 6)
        return true;
    int t = f == 0 ? MakeSquare(1, 6) : MakeSquare(6, 6);
    return SquareDistance(kf + 8 * kr, t) < SquareDistance(node.WhiteKingSquare(), t) - 1;
}

uint8_t RemoveIrrelevantWhiteMinorPiece(TChessboard& node, uint8_t& square)
{
    if (node.m_nWhiteBishops + node.m_nWhiteKnights != 1)
        return 0;
    int s = -1;
    for (int i = 0; i < 64 && s < 0; ++i)
        if (node.m_squares[i] == WHITE_BISHOP || node.m_squares[i] == WHITE_KNIGHT)
            s = i;
    if (s < 0)
        return 0;
    TPieceCode code = node.m_squares[s];
    int king = node.BlackKingSquare();
    int d = g_Direction[king][s];
    // A minor piece masking a white line piece aimed at the black king stays.
    bool mayMask = d != DIR_NONE && (code == WHITE_KNIGHT || !IsDiagonal(d));
    if (mayMask && IsLineClear(node.m_squares, king, s)) {
        int p = FirstPieceOnRay(node.m_squares, s, d);
        TPieceCode pattern = IsDiagonal(d) ? 0x44 : 0x48;
        if (p >= 0 && (node.m_squares[p] & pattern) == pattern)
            return 0;
    }
    node.m_squares[s] = EMPTY;
    if (code == WHITE_BISHOP)
        --node.m_nWhiteBishops;
    else
        --node.m_nWhiteKnights;
    square = static_cast<uint8_t>(s);
    return code;
}
