#pragma once
#include <cstdint>

class TChessboard;

// The winning line captures (FindWinningLineCapturesThroughSquare) through
// the squares Black's last move emptied: its origin and, after an en-passant
// capture, the square of the white pawn taken, appended.  White to move;
// 0 without a parent or after a pass.  The lists hold 32 entries each; the
// answer is the total.
uint8_t ListWhiteLinePiecesOpenedByLastMove(TChessboard& b, uint8_t* targets, uint8_t* attackers);
