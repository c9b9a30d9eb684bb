#pragma once
#include <vector>

#include "board/node/Chessboard.h"

// The short solvers at a root: White to move with 2n - 1 plies left and n from
// 1 to 4.  Every White first move (in generation order) after which Black is
// mated, or each Black reply is met by the solver of n - 1 moves.
std::vector<TMove> ListShortMateKeys(TChessboard& root, int n);

// The solver of mate within n moves (1 to 4) on a White node.
bool FindShortMate(TChessboard& node, int n);
