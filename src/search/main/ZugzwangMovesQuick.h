#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// ListWhiteMovesKeepingZugzwang (search/short/ZugzwangMoves.h) with each
// reply's mate asked of the node test QuickMateTest instead of the short
// solvers.
uint8_t ListWhiteMovesKeepingZugzwangQuick(TChessboard& node, TMove* out);
