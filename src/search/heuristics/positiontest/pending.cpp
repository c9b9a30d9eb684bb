// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/node/Chessboard.h"
#include "search/heuristics/positiontest/PositionTest.h"

// A pawn beside an advancing black pawn always sends the harmless-
// advance test to White's forcing step, so no advance is judged harmful for
// want of it.
bool TestSideFileForPawn(TChessboard&, int, int) { return true; }
