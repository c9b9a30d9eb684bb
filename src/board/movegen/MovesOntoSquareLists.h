#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// The moves of unpinned men but the king that capture on the square (a
// pawn onto the last rank as a knight promotion); none while in check
// unless the square holds the checker.
uint8_t ListBlackMovesOntoSquare(const TChessboard& node, int square, TMove* out);
uint8_t ListWhiteMovesOntoSquare(const TChessboard& node, int square, TMove* out);
