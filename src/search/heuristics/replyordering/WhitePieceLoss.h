#pragma once

class TChessboard;

// The white man on the square can be lost: Black can take it (its king
// where White does not cover the square, another man when Black is free to,
// a double-stepped pawn en passant), and White has neither a check with
// that man that Black cannot meet by taking it nor a profitable capture
// with it.  False for square 255.
bool CanWhitePieceBeLost(TChessboard& node, int square);
