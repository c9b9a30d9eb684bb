#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// A one-step move of the white king.
bool IsWhiteKingStep(const TChessboard& node, const TMove& move);
// A one-step king move that opens a white line piece's line onto the black
// king (the only check such a step can give).
bool KingStepUncoversCheck(const TChessboard& node, const TMove& move);
// White's legal checks after which Black cannot take the moved man (a king
// step counts only when it uncovers a line onto the black king); with Black
// to move, White's after a Black pass, and 0 when Black is in check.
uint8_t CountUncapturableWhiteChecks(TChessboard& node);
