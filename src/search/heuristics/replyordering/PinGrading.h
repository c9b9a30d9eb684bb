#pragma once
#include <cstdint>

class TChessboard;

// Whether Black's reply pins a white man against the white king, and how
// firmly White holds that man.  Read-only.
namespace pin_grading {

// On the node reached by the reply: 0 no counted pin, 1 a pinned man that
// White holds, 2 a pinned man that White does not hold.  A pinned pawn
// counts only when a black man below it makes the pin bite (a capture it
// may not make) or when it could not step down the pin anyway.
uint8_t GradeReplyPin(const TChessboard& board);
// The same, with a pinned pawn never counted.
uint8_t GradeReplyPinA(const TChessboard& board);

// A white man other than the king attacks the square; the man standing on
// the square itself never counts.
bool IsSquareDefendedByWhitePiece(const TChessboard& board, int square);

} // namespace pin_grading
