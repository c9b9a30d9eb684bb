#pragma once
#include <cstdint>

class TChessboard;
struct TMove;

// Narrow generators of one man's moves.  Each writes from, to and the kind
// and returns the number written.

// The queen promotions of the white pawn on the seventh-rank square: the
// push (in check only onto the check line) and the captures (in check only
// of the checker), pins respected.
uint8_t GenerateWhitePawnQueenPromotions(const TChessboard& b, TMove* out, int square);
// The black king's steps off its line to the white king (pseudo-legal), and
// castling when it uncovers a rook on the eighth rank towards the white king.
uint8_t GenerateBlackKingDiscoveringMoves(const TChessboard& b, int file, int rank, TMove* out);
// The black pawn's moves that leave its line to the white king: pushes off
// the king's file, captures off the king's diagonals (promotions as queen,
// rook, bishop, knight), en passant.
uint8_t GenerateBlackPawnDiscoveringMoves(const TChessboard& b, int file, int rank, TMove* out);
