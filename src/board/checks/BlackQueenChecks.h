#pragma once

class TChessboard;

// Checking moves of one black line piece, with the pin against the black
// king.  Both only read the node.

// The black line piece on the square has an allowed move to a square (empty,
// or a white man it takes) from which it attacks the white king; the safe
// form skips the moves the white side's reach test rejects.
bool HasBlackQueenCheckingMove(const TChessboard& node, int square);
bool HasBlackQueenSafeCheckingMove(TChessboard& node, int square);
