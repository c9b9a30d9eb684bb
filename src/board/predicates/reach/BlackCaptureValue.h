#pragma once
#include <cstdint>

#include "board/checks/MovingPieceCapture.h"

class TChessboard;

// The value of the best white man Black can take at once (king 10, pawn 1,
// bishop 3, rook 5, queen 9, knight 3): in check, the men beside the black
// king it may take, or the checker when Black can take it; otherwise the
// white officers Black can take.  The node is left as it was.
uint8_t GetBestBlackCaptureValue(TChessboard& node);
