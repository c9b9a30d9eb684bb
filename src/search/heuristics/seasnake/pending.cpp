// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/Chessboard.h"
#include "search/heuristics/seasnake/SeaSnakeEnclosure.h"

// No interposition counts as refuted, so no pawn counts as safely won
// against the key figure for want of the test.
bool CanWhiteRefuteInterposition(TChessboard&, const TMove&) { return false; }
