#pragma once

#include "search/heuristics/common/SelectionQueries.h"

class TChessboard;
struct TSquareList;

// Adds (once each) the squares of the white bishops, rooks, queens and
// knights that bear on the block of nine squares around the black king; the
// list's count.
uint8_t AddActiveWhitePieces(const TChessboard& node, TSquareList& list);

// The stage for eight men and more that weighs the black king's
// confinement.  It may add to the result word.
void SelectConfinementStage(TChessboard& root, const TSelectionFacts& facts, TSelectionRun& run);
