#pragma once

#include "search/heuristics/selection/SelectionRecords.h"

class TChessboard;
struct TSquareList;

// The stage for eight men and more that weighs the black king's
// confinement.  It may add to the result word.
void SelectConfinementStage(TChessboard& root, const TSelectionFacts& facts, TSelectionRun& run);
