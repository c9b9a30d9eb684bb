#pragma once

class TChessboard;

// Whether the black man on `from` can bring `target` under Black's control
// with one move: by going to it or to a square attacking it, by castling so
// that the rook attacks it, or by stepping off a line and uncovering a black
// line piece behind it.  Every move respects the pin against the black king.
// The node is changed only for the time of a test and restored.
bool CanBlackPieceCoverSquareInOneMove(TChessboard& node, int from, int target);
