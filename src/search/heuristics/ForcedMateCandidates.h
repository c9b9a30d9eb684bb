#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// White's candidate moves of a forced-mate kind (0 to 12; 9 to 12 share the
// kind-9 generator) at a White-to-move node; bFilter applies the threat
// filter.  Returns the count written to out (room for MOVE_LIST_SIZE).
uint8_t GenerateFFMMovesByKind(TChessboard& node, uint8_t kind, TMove* out, bool bFilter);
