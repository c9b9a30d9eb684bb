#pragma once
#include <cstdint>

#include "board/predicates/PromotionValues.h"

class TChessboard;

// Move-trial services the heuristic decisions ask for their answers only.

