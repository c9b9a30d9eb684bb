#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// White's moves that end on the square (a reply to a check only when it
// meets the check).
uint8_t GenerateWhiteMovesOntoSquare(const TChessboard& node, int square, TMove* out);
// Black's moves onto the square, pseudo-legal: in check, when the square
// neither holds the checker nor lies between it and the king, only the
// king's step; otherwise knights, diagonals, lines, pawns (promotions as
// queen, rook, bishop, knight; en passant), the king last.  At most 25.
uint8_t GenerateBlackMovesToSquare(const TChessboard& node, int square, TMove* out);
uint8_t GenerateWhiteMovesToSquare(const TChessboard& node, int square, TMove* out);
