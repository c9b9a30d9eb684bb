#pragma once

#include "search/heuristics/selection/SelectionRecords.h"

class TChessboard;

// The first of the stages for eight men and more: forced mates and material.
// It may add to the result word.
void SelectForcedMateAndMaterialStage(TChessboard& root, const TSelectionFacts& facts);
