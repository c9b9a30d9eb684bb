#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Black's last move took a man from X to Y.  White to move.

// A White move after which every Black reply takes the man back from Y to
// X, or refills X and cannot avoid a short mate, or is mated within four
// moves; the first such move in *pMove.  No repetition rule.
bool FindMoveForcingReturnOrMate(TChessboard& node, TMove* pMove);
// White's move from `from` to `to` leaves Black only replies (pawn moves and
// the man on `excluded`, -1 none, aside) that capture nothing and that
// FindMoveForcingReturnOrMate answers.
bool TestWhiteMoveWithForcedReturns(TChessboard& node, int from, int to, int8_t excluded);
