#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/PieceMoves.h"
#include "board/node/MoveWriting.h"

using namespace geometry;
using move_writing::Put;
using move_writing::PutPromotions;

using namespace piece_moves;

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
    return piece_moves::IsLastMoveFromTo(*this, from, to);
}

uint8_t TChessboard::GenerateWhitePawnMoves(int f, int r, TMove* out) const
{
    if (m_whiteKingChecker >= 0)
        return GenerateWhitePawnMovesOutOfCheck(f, r, out);
    return GenerateWhitePawnMovesIgnoringCheck(f, r, out);
}

uint8_t TChessboard::GenerateWhitePawnMovesIgnoringCheck(int f, int r, TMove* out) const
{
    return PawnMoves<true>(*this, f, r, out);
}

uint8_t TChessboard::GenerateWhitePawnMovesVariant(int f, int r, TMove* out) const
{
    if (m_whiteKingChecker >= 0)
        return GenerateWhitePawnCapturesOfChecker(f, r, out);
    return PawnMoves<true, true>(*this, f, r, out);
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
    return PawnMoves<false>(*this, f, r, out);
}

// The pawn's moves that can answer the check: captures of the checker,
// steps between a line checker and the king, and en passant of a checking
// pawn.  Pins are left to the move maker.
uint8_t TChessboard::GenerateWhitePawnMovesOutOfCheck(int file, int rank, TMove* out) const
{
    int checker = m_whiteKingChecker;
    if (checker < 0 || checker >= 64)
        return 0;
    int king = WhiteKingSquare();
    uint8_t n = GenerateWhitePawnMovesIgnoringCheck(file, rank, out);
    int kept = 0;
    for (int i = 0; i < n; ++i) {
        int to = out[i].m_to;
        bool answers = to == checker || IsSquareStrictlyBetween(to, checker, king) ||
                       (to == checker + 8 && m_squares[checker] == BLACK_PAWN && m_squares[to] == EMPTY);
        if (answers)
            out[kept++] = out[i];
    }
    return static_cast<uint8_t>(kept);
}
