#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// The white slider on the square aims at the black king through exactly
// one man that cannot take it along the line: a pin or a discovered
// check follows.
bool DoesLinePieceAimAtBlackKingThroughOne(const TChessboard& node, int square);
