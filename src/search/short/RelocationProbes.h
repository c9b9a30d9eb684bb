#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Moves the man on (fromFile, fromRank) to (toFile, toRank) (taking what stands
// there off the board) and asks the short solvers whether White then mates
// quickly; the node is left byte for byte as it was.
bool IsShortMateAfterRelocation(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);

// The problem restricts the root to a set of moves: the move is in it (from,
// to and promotion kind), or the set is empty.
bool IsMoveInProblemMoveSet(const TChessboard& node, const TMove& move);
