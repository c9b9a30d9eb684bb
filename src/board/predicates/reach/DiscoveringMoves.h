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
