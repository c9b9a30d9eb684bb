#pragma once
#include <cstdint>

class TChessboard;

// Values of the guarded black figures within reach of the square.
uint16_t SumGuardedFigureValuesNear(TChessboard& b, int square);
