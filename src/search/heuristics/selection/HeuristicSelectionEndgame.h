#pragma once
#include <cstdint>

#include "search/heuristics/selection/SelectionRecords.h"

class TChessboard;

// The endgame heuristic choice (mask bits and parameters); the class word.
uint16_t SelectEndgameHeuristics(TChessboard& root, bool bFewPieces, bool bOldBit11, THeuristicTrialCache& trials);
