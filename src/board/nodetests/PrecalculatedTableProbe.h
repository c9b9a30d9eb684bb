#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Endgame steps of the move makers.
void ProbePrecalculatedTables(TChessboard& node, const TMove& move);
// The same mark for a solve's start node, which knows only the move that
// led to it.
void UpdatePrecalcMark(TChessboard& node, TPrecalcMarkRule rule);
