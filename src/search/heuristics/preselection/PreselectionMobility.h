#pragma once
#include <cstdint>

class TChessboard;

// Black pawns among the guarded figures.
uint8_t CountGuardedBlackPawns(TChessboard& node);
