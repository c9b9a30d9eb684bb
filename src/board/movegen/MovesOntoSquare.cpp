#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/MoveWriting.h"

using namespace geometry;
using move_writing::Put;
using move_writing::PutPromotions;

uint8_t TChessboard::GenerateWhiteMovesOntoSquare(int t, TMove* out) const
{
    const TPieceCode* sq = m_squares;
    const int king = WhiteKingSquare();
    const int checker = m_whiteKingChecker;
    int n = 0;
    // In check only the king's step may go elsewhere than onto the checker or
    // between it and the king.
    if (checker >= 0 && checker != t && (checker == DOUBLE_CHECK || !IsSquareStrictlyBetween(t, king, checker))) {
        if (IsAdjacent(king, t))
            Put(out + n++, king, t);
        return static_cast<uint8_t>(n);
    }

    if (m_nWhiteKnights) {
        const TKnightJumps& jumps = g_KnightJumps[t];
        for (int i = 0; i < jumps.m_nJumps; ++i) {
            const int from = t + jumps.m_offsets[i];
            if (sq[from] == WHITE_KNIGHT)
                Put(out + n++, from, t);
        }
    }

    if (m_bWhitePieceSquaresValid) {
        if (m_nWhiteQueens && sq[m_whiteQueenSquare] == WHITE_QUEEN && SlidesTo(sq, m_whiteQueenSquare, t, KIND_QUEEN))
            Put(out + n++, m_whiteQueenSquare, t);
        for (int i = 0; i < m_nWhiteBishops && i < 2; ++i)
            if (SlidesTo(sq, m_whiteBishopSquares[i], t, KIND_BISHOP))
                Put(out + n++, m_whiteBishopSquares[i], t);
        for (int i = 0; i < m_nWhiteRooks && i < 2; ++i)
            if (SlidesTo(sq, m_whiteRookSquares[i], t, KIND_ROOK))
                Put(out + n++, m_whiteRookSquares[i], t);
    } else {
        if (m_nWhiteBishops + m_nWhiteQueens) {
            for (int d : {DIR_DOWN_LEFT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_UP_RIGHT}) {
                const int p = FirstPieceOnRay(sq, t, d);
                if (p >= 0 && (sq[p] == WHITE_BISHOP || sq[p] == WHITE_QUEEN))
                    Put(out + n++, p, t);
            }
        }
        if (m_nWhiteRooks + m_nWhiteQueens) {
            for (int d : {DIR_LEFT, DIR_RIGHT, DIR_DOWN, DIR_UP}) {
                const int p = FirstPieceOnRay(sq, t, d);
                if (p >= 0 && (sq[p] == WHITE_ROOK || sq[p] == WHITE_QUEEN))
                    Put(out + n++, p, t);
            }
        }
    }

    const int tf = t & 7, tr = t >> 3;
    if (tr >= 2 && m_nWhitePawns) {
        if (sq[t] == EMPTY) {
            if (sq[t - 8] == WHITE_PAWN) {
                if (tr == 7)
                    n += PutPromotions(out + n, t - 8, t);
                else
                    Put(out + n++, t - 8, t);
            } else if (tr == 3 && sq[t - 8] == EMPTY && sq[t - 16] == WHITE_PAWN) {
                Put(out + n++, t - 16, t);
            } else if (tr == 5 && IsLastMoveFromTo(t + 8, t - 8) && sq[t - 8] == BLACK_PAWN) {
                if (tf > 0 && sq[t - 9] == WHITE_PAWN)
                    Put(out + n++, t - 9, t);
                if (tf < 7 && sq[t - 7] == WHITE_PAWN)
                    Put(out + n++, t - 7, t);
            }
        } else if (sq[t] & COLOR_BLACK) {
            for (int from : {t - 9, t - 7}) {
                if ((from == t - 9 && tf == 0) || (from == t - 7 && tf == 7) || sq[from] != WHITE_PAWN)
                    continue;
                if (tr == 7)
                    n += PutPromotions(out + n, from, t);
                else
                    Put(out + n++, from, t);
            }
        }
    }

    if (IsAdjacent(king, t))
        Put(out + n++, king, t);
    return static_cast<uint8_t>(n);
}

// White's moves that end on the square, or take en passant the black pawn
// standing there after its double step; pseudo-legal, the maker judges.
uint8_t TChessboard::GenerateWhiteMovesToSquare(int square, TMove* out) const
{
    // Out of check the pawns would only answer the check; castling comes from
    // the node itself, whose generator tests the check.
    TChessboard scratch = *this;
    scratch.m_whiteKingChecker = NO_CHECK;
    const bool bPassedPawn = square < 56 && m_squares[square] == BLACK_PAWN;
    int n = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = m_squares[s];
        if (!(code & COLOR_WHITE))
            continue;
        TMove own[64];
        const int k = code == WHITE_KING ? GenerateWhiteMovesFromSquare(s, own) : scratch.GenerateWhiteMovesFromSquare(s, own);
        for (int i = 0; i < k; ++i) {
            const int to = own[i].m_to;
            const bool bEnPassant = code == WHITE_PAWN && ((s ^ to) & 7) && m_squares[to] == EMPTY;
            if (to == square || (bPassedPawn && bEnPassant && to == square + 8))
                out[n++] = own[i];
        }
    }
    return static_cast<uint8_t>(n);
}
