// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/Chessboard.h"
#include "search/heuristics/movetrial/SweepingRook.h"

// No white pawn counts as standing alone below a square, so a rook's pawn
// capture is weighed as any other.
bool IsLoneWhitePawnBelowSquare(const TChessboard&, int, int) { return false; }
