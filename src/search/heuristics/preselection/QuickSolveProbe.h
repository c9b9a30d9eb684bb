#pragma once
#include <cstdint>

class TChessboard;

// The quick forced-line probe under SH_ASSERTBLACKKINGSURROUNDED with the
// preselected White moves (see the selection's forced-mate stage).
uint8_t TryQuickSolveWithPreselection(TChessboard& node, uint16_t depth, bool bTop);
