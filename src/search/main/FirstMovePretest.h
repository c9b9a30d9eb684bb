#pragma once

#include "board/node/Chessboard.h"

// The cheap positional tests a White first move must pass before a worker
// searches it in the pass with heuristics (the sweeping rook, the surrounded
// king, the main diagonal, the guarded and promoted figures).  `child` is the
// node after the move, linked to its parent; the tests run only when that
// parent is in the pass with heuristics and holds one of the switches they
// serve.  True rejects the move for this pass: it stays open until the
// heuristics are relaxed.  May drop SH_SWEEPINGWHITEROOK from the child or
// mark a lost officer on it.
bool PretestFirstMove(TChessboard& child);
