#pragma once
#include <cstdint>

class TChessboard;

// Move-trial services the heuristic decisions ask for their answers only.

// A short sub-search from the man on the square succeeds.
bool TrySubsearchAtNode(TChessboard& node, int square, int mode);
// The white pawn on the square promotes whatever Black does.
bool CanWhitePawnPromote(TChessboard& node, int square);
