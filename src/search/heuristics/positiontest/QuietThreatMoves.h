#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// The root's quiet White moves that threaten mate: neither a check nor a
// move of a man left en prise, and White mates in one after a Black pass
// (or the position is taken as a threat by the node test).  Their number.
uint8_t CountQuietThreatMoves(TChessboard& root, uint8_t count, const TMove* moves);
