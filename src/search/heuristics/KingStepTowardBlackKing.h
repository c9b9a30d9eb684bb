#pragma once
#include <cstdint>

class TChessboard;

// The first step of the white king's shortest safe walk to the black king:
// the admission map leaves out squares of white men, squares
// Black attacks (but the king) unless a promotion would contest them, and
// squares some Black move could cover other than a black king step beside
// them; 0xFF when no walk exists.  (The solving state keeps no closed-square
// list of preselection: none is left out for it.)
uint8_t FindWhiteKingStepTowardBlackKing(TChessboard& node);
