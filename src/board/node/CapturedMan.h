#pragma once

#include "board/node/Chessboard.h"

// The man a move of the side takes: the man on its to-square, or the pawn
// beside it when a pawn steps diagonally onto an empty square (en passant);
// EMPTY for a quiet move or a pass.
template <bool kWhite>
inline TPieceCode CapturedBySideMove(const TChessboard& node, const TMove& move)
{
    if (move.IsPass())
        return EMPTY;
    const TPieceCode code = node.m_squares[move.m_to];
    if (code == EMPTY && node.m_squares[move.m_from] == (kWhite ? WHITE_PAWN : BLACK_PAWN) &&
        SquareFile(move.m_from) != SquareFile(move.m_to))
        return kWhite ? BLACK_PAWN : WHITE_PAWN;
    return code;
}

inline TPieceCode CapturedByWhiteMove(const TChessboard& node, const TMove& move)
{
    return CapturedBySideMove<true>(node, move);
}

inline TPieceCode CapturedByBlackMove(const TChessboard& node, const TMove& move)
{
    return CapturedBySideMove<false>(node, move);
}
