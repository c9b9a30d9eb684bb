#pragma once

class TChessboard;

// Black to move: one Black move attacks the square, or carries the man on
// it to a square Black defends (or next to the white king, out of Black's
// reach, while another man gives check).  A move that already shows White
// cannot force mate answers true.  Overwrites the node's child slot.
bool CanBlackContestSquare(TChessboard& node, int square);

// Black has a pawn move White cannot simply take: a single push onto a
// square White does not cover or Black defends, or a capture.
bool HasBlackSafePawnMove(TChessboard& node);
