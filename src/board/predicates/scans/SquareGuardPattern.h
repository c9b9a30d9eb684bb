#pragma once

class TChessboard;

// The white queen on the square guards the black king's squares in the known pattern.
bool TestSquareGuardPattern(TChessboard& b, int square);
