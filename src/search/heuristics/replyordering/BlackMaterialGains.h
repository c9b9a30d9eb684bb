#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// A small material search over Black's replies: balance and
// threshold are signed amounts of material won by Black.  Odd depth (Black
// to move): the Black moves that win at least the threshold within the
// depth, appended to out (room for MOVE_LIST_SIZE) when it is given, else
// 1 at the first; a move that cuts the line is out[0] and answers 1 at once;
// Black without a legal move: 1 when not in check, 0 when mated; otherwise
// the number appended.  Even depth (White to move): 0 when some White move
// holds Black below the threshold, else 1.  A capture's gain is the taken
// man's value, a promotion's the new man's value less 2 (for White less 1).
// A gain counts at once only when it survives White's best seventh-rank
// promotion or capture and White then has no mate in one (the stand-in of
// SearchWhiteMovesVariant).  The node comes back unchanged.
uint8_t FindBlackMaterialGains(TChessboard& node, int depth, int16_t threshold, int16_t balance, TMove* out);
