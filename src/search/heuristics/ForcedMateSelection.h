#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Does White keep a candidate of the current forced-mate kind at this node
// (White to move)?  The early-stopping counterpart of the kind generators:
// the same groups in the same order, ending at the first group that yields
// a move.  Writes scratch moves into list (room for MOVE_LIST_SIZE) and
// returns their count; only zero or not carries meaning.  bRepeated: the
// position repeats within 8 moves (read by kinds 1 and 2).  Kinds above 9
// give 0.
uint8_t SelectFFMMovesByKind(TChessboard& node, TMove* list, bool bRepeated);
// One member: kind 0 to 9; bFirst the VerifyHeuristics-1 member.
uint8_t SelectFFMMoves(TChessboard& node, uint8_t kind, bool bFirst, TMove* list, bool bRepeated);
