#pragma once
#include <cstdint>

class TChessboard;
struct TMove;

// The moves by which a black king or pawn standing on a line to the white
// king leaves it and uncovers a black line piece behind it.  Each writes
// from, to and the kind and returns the number written.

// The black king's steps off its line to the white king (pseudo-legal), and
// castling when it uncovers a rook on the eighth rank towards the white king.
uint8_t GenerateBlackKingDiscoveringMoves(const TChessboard& b, int file, int rank, TMove* out);
// The black pawn's moves that leave its line to the white king: pushes off
// the king's file, captures off the king's diagonals (promotions as queen,
// rook, bishop, knight), en passant.
uint8_t GenerateBlackPawnDiscoveringMoves(const TChessboard& b, int file, int rank, TMove* out);
