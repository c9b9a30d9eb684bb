#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// A cycle of White checks with a capture and a knight move has brought
// back an earlier position at least nMinMoves moves up the line.
bool IsPositionRepeated(const TChessboard& node, int16_t nMinMoves);
