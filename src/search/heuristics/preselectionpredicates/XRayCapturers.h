#pragma once
#include <cstdint>

class TChessboard;

// White men that can take on the square, line pieces standing behind the
// first one on their line included with bit 7 set; none whose capture would
// leave a pin against the white king (a pinned line piece still screens the
// ones behind it).  Pawns first with the bishops and queens behind them, then
// knights, then the diagonals and the lines.  The count written to out.
uint8_t ListWhiteCapturersWithXRay(const TChessboard& board, int file, int rank, uint8_t* out);
