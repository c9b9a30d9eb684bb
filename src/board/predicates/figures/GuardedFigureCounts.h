#pragma once
#include <cstdint>

class TChessboard;

// Values of the guarded black figures within reach of the square.
uint16_t SumGuardedFigureValuesNear(TChessboard& b, int square);

// Guarded figures of SH_DONTLETFIGUREUNBLOCK still shut in, by kind.
uint8_t CountSpecialHeuristicPieceTestsQ(TChessboard& node);
uint8_t CountSpecialHeuristicPieceTestsR(TChessboard& node);
uint8_t CountSpecialHeuristicPieceTestsB(TChessboard& node);
uint8_t CountSpecialHeuristicPieceTestsN(TChessboard& node);
// Black's officers that no guard of the guarded-figure heuristic holds.
int CountUnguardedBlackOfficers(TChessboard& node);
uint8_t CountGuardedMajorSquares(const TChessboard& node);
