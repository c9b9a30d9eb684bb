#pragma once
#include <cstdint>

class TChessboard;

// A shallow probe of White's checks: 1 when Black survives every line of
// White checks within `plies` (odd at White-to-move nodes; the callers pass
// 3 after a Black reply), 0 when White has a check Black cannot answer by a
// capture, now or after the recursion.  King flights and interpositions are
// not looked at; nothing is stored.
uint8_t TryBlackMovesAgainstMate(TChessboard& node, int plies);

// Black takes the single checker on t of the child (the king where White
// does not cover t, another man, or a pawn's double step en passant).
bool IsCheckAnswered(TChessboard& child, int t);
