#pragma once
#include <cstdint>

#include "board/Chessboard.h"

// The cut-offs of a White move by the special heuristics of its child, in
// the pass with heuristics: the reason of the cut (the switch's value, or 2
// for the sweeping rook), 0 when the move is searched.  They may also drop a
// switch from the child or mark it.
int32_t FindHeuristicCut(TChessboard& node, TChessboard& child, const TMove& move);
