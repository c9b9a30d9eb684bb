#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// White's candidate moves of a forced-mate kind (0 to 12; 9 to 12 share the
// kind-9 generator) at a White-to-move node; bFilter applies the threat
// filter.  Returns the count written to out (room for MOVE_LIST_SIZE).
uint8_t GenerateFFMMovesByKind(TChessboard& node, uint8_t kind, TMove* out, bool bFilter);

// The kind whose candidates a forced-mate node of kind 1 to 9 takes: two
// above its own when, with 13 plies or more left, the node repeats an earlier
// White-to-move position of the line but for one black pawn taken by the
// black king; one above when its previous White node does (six plies played
// at least); at most kind 9, which also serves the kinds beyond it.
uint8_t ChooseFFMThreatKind(const TChessboard& node, uint8_t kind);
