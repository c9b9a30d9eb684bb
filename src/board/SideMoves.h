#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// White's moves as the heuristic analyses try them: the evasions when White
// is in check, otherwise every white man's moves in square order (pseudo-legal).
uint8_t GenerateWhiteMovesBySquare(const TChessboard& b, TMove* moves);
// Black's replies the same way, followed by a pass (from = to = the black
// king's square) when the node's one-colour play lets Black pass.
uint8_t GenerateBlackMovesBySquare(const TChessboard& b, TMove* moves);
