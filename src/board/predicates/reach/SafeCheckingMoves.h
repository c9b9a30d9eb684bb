#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// White's checks that Black cannot simply take away, judged by playing each
// move on the child slot.  A check by the moved man is safe when Black can
// take nothing on its square (the king only where White does not cover it,
// a double step also en passant); a discovered check is safe unless the
// black king takes the moved man.  With Black to move (and not in check)
// both ask the question after a Black pass.

// Keeps the listed White moves that give a safe check, in list order, in
// `out`; returns their number.
uint8_t FilterSafeCheckingMoves(TChessboard& node, const TMove* moves, int count, TMove* out);
// The number of White's safe checks among all its checking moves.
uint8_t CountSafeCheckingMoves(TChessboard& node);
