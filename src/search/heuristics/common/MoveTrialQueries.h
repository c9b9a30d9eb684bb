#pragma once
// The promotion values the heuristic decisions read beside the move trial.
#include "board/predicates/pawns/PromotionValues.h"

