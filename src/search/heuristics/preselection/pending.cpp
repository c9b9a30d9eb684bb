// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/Chessboard.h"
#include "search/heuristics/preselection/FirstPassCornerPlan.h"

// The move trial's test of the two-rook corner ending: never the ending, so
// the first pass scores such moves like any other.
bool TestTwoRookCornerEnding(TChessboard&) { return false; }
