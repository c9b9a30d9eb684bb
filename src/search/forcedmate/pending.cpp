// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/Chessboard.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/runtime/SearchResults.h"

// The position test's forced-mate sub-search finds no mate.
template <>
int8_t FindForcedMate<3, 0, false, true, false, 3>(TChessboard&, uint16_t) { return 0; }

