#pragma once
#include <cstdint>

#include "board/predicates/PromotionValues.h"

class TChessboard;

// Move-trial services the heuristic decisions ask for their answers only.

// A short sub-search from the man on the square succeeds.
bool TrySubsearchAtNode(TChessboard& node, int square, int mode);
