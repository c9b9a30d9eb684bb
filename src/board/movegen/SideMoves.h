#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// White's moves of the node as the searches and analyses try them: the
// evasions when White is in check, otherwise every white man's moves in
// square order (pseudo-legal).  `moves` holds MOVE_LIST_SIZE moves; a list
// that would pass MAX_MOVES is reduced to legal moves on the way, so no move
// is ever dropped.
uint8_t GenerateWhiteMovesBySquare(TChessboard& b, TMove* moves);
// Black's replies the same way, followed by a pass (from = to = the black
// king's square) when the node's one-colour play lets Black pass.  Same
// capacity rule.
uint8_t GenerateBlackMovesBySquare(TChessboard& b, TMove* moves);
// Black to move, not in check and without a legal move by the rules of chess
// (a pass that one-colour play allows is not counted).
bool IsBlackStalematedOnBoard(TChessboard& b);
