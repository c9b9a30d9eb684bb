#pragma once
#include <cstdint>

class TChessboard;
struct TMove;

// Black's legal moves that end on the square (empty or holding a white
// man): knights, diagonals, lines, pawns (a capture onto the first rank as
// the four promotions, queen first; en passant), the king last.  In check
// only the moves that meet it.  At most 25.
uint8_t ListLegalBlackMovesToSquare(TChessboard& b, int square, TMove* out);
// The square is attacked by Black once the move (castling and en passant
// included) stands on the board; counters and kings are not looked at.
bool IsSquareAttackedByBlackAfterMove(TChessboard& b, int file, int rank, const TMove& move);
