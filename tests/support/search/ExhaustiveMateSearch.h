#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// White to move: a mate within `plies` plies (at most the node's plies left,
// rounded down to an odd count), found by trying every White move and every
// Black reply; the short solvers answer the last seven plies.  Nothing is
// pruned, stored or looked up beyond what the short solvers do.  The node's
// plies left are as before on return.
bool MatesWithinPlies(TChessboard& node, uint16_t plies);
