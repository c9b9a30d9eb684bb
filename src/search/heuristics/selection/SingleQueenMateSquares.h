#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// The black king on (file, rank) could be mated by the lone white queen two
// squares away on its one open side: the square is free, the king's other
// neighbours on that side are not, and no black piece can reach the queen's
// square.
bool IsSingleQueenMateSquare(const TChessboard& node, int file, int rank);
// qsort order of mate squares: corners last, the more central first.
int CompareSingleQueenMateSquares(uint8_t p, uint8_t q);
// Packed squares of a single-queen mate: the four first mate squares in this
// order, the last in the low byte, 255 above them; 255 alone when there is
// none.
uint32_t FindSingleQueenMateSquares(TChessboard& root);

// Orders White's moves for the lone-queen mate towards target t (byte 3 of
// each move, ascending): pawn moves first without a queen; the queen's
// approach to the square beside the king towards t; in pawn mode, driving the
// king into the nearest clean corner.  Returns 1, unsorted, when the king
// already stands on t and White mates at once.  With no target (255) or no
// clean corner the moves are left as they were.
uint8_t OrderWhiteMovesForSingleQueenMate(TChessboard& node, uint8_t count, TMove* moves, uint8_t t);

// Orders Black's replies in the lone-queen mate, the king's steps farthest
// from target t first, refused moves last; returns how many were made.  -1
// when a reply repeats an earlier position, refutes White, or moves a man
// other than the king (or a pawn in pawn mode), or when White has neither
// the one queen nor a pawn.  With no target (255) the made moves keep
// their order.
int OrderBlackKingMovesForSingleQueenMate(TChessboard& node, uint8_t count, TMove* moves, uint8_t t);
