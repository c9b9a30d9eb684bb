#pragma once

#include "board/node/Chessboard.h"

// The black man on the square has a move (with bCapturesOnly only a capture,
// en passant included) that cuts the line, or after which it does not hang
// (IsLastMovedPieceHanging), no single black queen stands on the move's
// diagonal for White to take, and White has no mate in one.
bool HasBlackPieceQuietEscape(TChessboard& node, int square, bool bCapturesOnly);
