#pragma once
#include <cstdint>

class TChessboard;

// Can the white queen on the square come, in one move, to attack a square
// next to the black king?  White to move; 255 (no queen) answers false.
// Lines the queen would open for other white men do not count.  The node is
// left as found.
bool TestQueenSquareForExtEdge(TChessboard& node, uint8_t queenSquare);
