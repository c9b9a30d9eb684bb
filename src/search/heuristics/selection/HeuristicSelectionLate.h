#pragma once
#include <cstdint>
#include <map>
#include <vector>

#include "board/node/Move.h"
#include "search/heuristics/selection/SelectionRecords.h"

class TChessboard;

// The problem's side of the selection: its per-first-move map holds
// entries; the positions it has proved so far go into its register.
bool HasFirstMoveEntries(const TChessboard& root);
void StoreSolvedNodesInRegister(TChessboard& root);

// The last stage for eight men and more, up to its final corrections.  It
// may add to the result word.
void SelectLateStage(TChessboard& root, const TSelectionFacts& facts, TSelectionRun& run, uint16_t& result,
                     const std::map<int, std::vector<TMove>>& rootScores);
