#pragma once
#include <cstdint>

#include "board/Chessboard.h"

// The cut-offs of a White move by the special heuristics of its child, in
// the pass with heuristics: the reason of the cut (the switch's value, or 2
// for the sweeping rook), 0 when the move is searched.  They may also drop a
// switch from the child or mark it.
int32_t FindHeuristicCut(TChessboard& node, TChessboard& child, const TMove& move);
// The same tests on a White first move at the root before it is searched,
// in every pass that tests first moves: the sweeping rook's only in the pass
// with heuristics, the main diagonal's under the state's diagonal switch.
int32_t FindFirstMoveHeuristicCut(TChessboard& root, TChessboard& child, const TMove& move);
