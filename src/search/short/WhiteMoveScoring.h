#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// White's moves scored for the order of the mate searches, forcing moves
// first: each is made on the child slot and scored (signed) -8 for a check,
// else -4 for a threat of mate in one after a Black pass; -4 more for a
// queen promotion Black cannot take, +2 for a moved officer Black can take,
// +4 when Black then has a promotion with a gain; 127 when the move maker
// refuses it.  The list is sorted ascending and the number of moves the maker
// accepted is returned.  Allocates nothing.
uint8_t ScoreAndSortWhiteMoves(TChessboard& node, TMove* moves, uint8_t count);
