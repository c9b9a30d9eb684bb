#pragma once

class TChessboard;

// Whether a white queen or rook can take control of the square (x, y) next
// to the black king along file x (or rank y) with one move: along its own
// rank (file) to the line and on along it to the square, or standing on the
// line already with exactly one man between that White owns or may take
// without Black winning it back; the queen also by landing diagonally on the
// line where no black man attacks.  A move off the line of a pin to the
// white king does not count.  q is the piece's square; what stands there is
// not looked at.
bool CanQueenControlSquareAlongFile(TChessboard& node, int x, int y, int q);
bool CanQueenControlSquareAlongRank(TChessboard& node, int x, int y, int q);
bool CanRookControlSquareAlongFile(TChessboard& node, int x, int y, int r);
bool CanRookControlSquareAlongRank(TChessboard& node, int x, int y, int r);
