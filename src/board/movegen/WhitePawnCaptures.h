#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// The white pawns with a move that leaves no pin: a step onto an empty
// square, or a capture of a black man other than the king (en passant is
// not looked at).
uint8_t CountWhitePawnsWithLegalMove(const TChessboard& node);
