#pragma once
#include <cstdint>

class TChessboard;

// A small exhaustive search over every move of both sides: within nPlies
// plies (odd: White to move, even: Black to move), and against every Black
// defence, White reaches a position where it has won at least two points
// net of Black's best immediate counter-gain (a capture or a promotion from
// the second rank), and which the solving state's gain test approves.  The
// balance carries White's gains so far.  Black checkmated on its turn counts
// as won, stalemated as lost.  The node is left as it was.
bool CanWhiteWinMaterial(TChessboard& node, uint8_t nPlies, int16_t nBalance);
