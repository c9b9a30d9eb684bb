#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Black's replies at the node after White's move, scored, pruned and
// sorted: the new count, or a negative value when White's move fails here.
int OrderMovesByHeuristics(TChessboard& node, uint8_t count, TMove* moves);
