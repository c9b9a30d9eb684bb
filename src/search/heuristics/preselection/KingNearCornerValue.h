#pragma once
#include <cstdint>

class TChessboard;

// Bishops against rook pawns (IsBishopsAgainstRookPawnsOnly): the black
// king's closeness to a corner as SH_KEEPKINGNEARCORNER's parameter, 1 in
// the corner up to 7 in the centre (3 on b2 as on c1); 0 for other endings.
uint8_t GetKingNearCornerValue(const TChessboard& b);
