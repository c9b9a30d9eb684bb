#pragma once

class TChessboard;

// A white man moving from `from` to (file, rank) could be taken there
// (without the move being made): by the king where White would not cover
// it, by another black man, or en passant; with Black in check by another
// man, by the king only.
bool CanBlackCaptureMovingPiece(TChessboard& node, int file, int rank, int from);
