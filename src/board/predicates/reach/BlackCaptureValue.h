#pragma once
#include <cstdint>

class TChessboard;

// The value of the best white man Black can take at once (king 10, pawn 1,
// bishop 3, rook 5, queen 9, knight 3): in check, the men beside the black
// king it may take, or the checker when Black can take it; otherwise the
// white officers Black can take.  The node is left as it was.
uint8_t GetBestBlackCaptureValue(TChessboard& node);

// The black king takes on q: q is beside it and White does not cover q once
// the king has left its square.
bool CanBlackKingTake(TChessboard& b, int q);
// Black, to move, takes the white man that has just moved to t: by the king,
// or (unless another man gives check) by any man, en passant included.
bool CanBlackTakeMovedMan(TChessboard& b, int t);
