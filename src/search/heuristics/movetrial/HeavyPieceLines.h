#pragma once
#include <cstdint>

class TChessboard;

// The lines of White's rooks and queens that reach the black king's
// neighbourhood: a rook line along a file or rank beside the king, and for a
// queen also a diagonal that comes next to the king (0 to the rooks plus
// twice the queens).
uint8_t CountHeavyPieceLinesAtBlackKing(const TChessboard& node);
