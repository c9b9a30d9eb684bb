#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Remove, in place and keeping the order, the moves that leave the own
// king attacked; the new count.
uint8_t FilterLegalBlackMoves(TChessboard& node, TMove* moves, uint8_t count);
uint8_t FilterLegalWhiteMoves(TChessboard& node, TMove* moves, uint8_t count);
// Only the moves of pinned white men (all of FilterLegalWhiteMoves under
// SH_SINGLEQUEENMATE).
uint8_t FilterPinnedWhiteMoves(TChessboard& node, TMove* moves, uint8_t count);
