#pragma once

class TChessboard;

// A white man moving from `from` to (file, rank) could be taken there
// (without the move being made): by the king where White would not cover
// it, by another black man, or en passant; with Black in check by another
// man, by the king only.
bool CanBlackCaptureMovingPiece(TChessboard& node, int file, int rank, int from);
// The black king takes on q: q is beside it and White does not cover q once
// the king has left its square.
bool CanBlackKingTake(TChessboard& b, int q);
// Black, to move, takes the white man that has just moved to t: by the king,
// or (unless another man gives check) by any man, en passant included.
bool CanBlackTakeMovedMan(TChessboard& b, int t);
