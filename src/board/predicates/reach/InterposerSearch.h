#pragma once

#include <cstdint>

class TChessboard;

// A white man other than the king that can step onto the empty square
// (file, rank) and so stand between a checking man and its king: a pawn's
// push or double step, a knight, a line piece over open squares; a man
// pinned against its king only along the pin.  1 with its file and rank in
// out[0..1], else 0 (out untouched).
uint8_t FindWhitePieceReachingEmptySquare(const TChessboard& node, int file, int rank, int8_t* out);
