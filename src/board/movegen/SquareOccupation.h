#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// White can put a man on (file, rank) that Black cannot simply take back.
bool CanWhiteOccupySquareSafely(TChessboard& node, int file, int rank);
