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
// The number of legal moves of the side to move: as many as the filter
// above leaves of White's generated moves, and as many as GenerateBlackMoves
// writes for Black (its pass included), the moves themselves not written
// where their number is known without them.
uint64_t CountLegalWhiteMoves(TChessboard& node);
uint64_t CountLegalBlackMoves(TChessboard& node);
