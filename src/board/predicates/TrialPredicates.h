#pragma once
#include <cstdint>

class TChessboard;

// Board predicates the move trial's probes ask that are not built yet;
// neutral stand-ins in pending.cpp until they are.

// The man that made the last move, by a move that was no capture, can be won
// at once.
bool IsLastMovedPieceHanging(TChessboard& node);
