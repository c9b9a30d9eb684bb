#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Black can take a white man arriving on (file, rank) from `fromSquare`:
// with the king, another man or en passant.
bool CanBlackTakeOnSquareWithout(TChessboard& node, int file, int rank, int fromSquare);
