#pragma once

#include "board/node/Chessboard.h"

// The black man a White move takes: the man on its to-square, or the pawn
// beside it when a white pawn steps diagonally onto an empty square (en
// passant); EMPTY for a quiet move or a pass.
inline TPieceCode CapturedByWhiteMove(const TChessboard& node, const TMove& move)
{
    if (move.IsPass())
        return EMPTY;
    const TPieceCode code = node.m_squares[move.m_to];
    if (code == EMPTY && node.m_squares[move.m_from] == WHITE_PAWN && SquareFile(move.m_from) != SquareFile(move.m_to))
        return BLACK_PAWN;
    return code;
}

// The white man a Black move takes, en passant included, as above.
inline TPieceCode CapturedByBlackMove(const TChessboard& node, const TMove& move)
{
    if (move.IsPass())
        return EMPTY;
    const TPieceCode code = node.m_squares[move.m_to];
    if (code == EMPTY && node.m_squares[move.m_from] == BLACK_PAWN && SquareFile(move.m_from) != SquareFile(move.m_to))
        return WHITE_PAWN;
    return code;
}
