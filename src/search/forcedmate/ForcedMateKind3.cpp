// The "threat #1" search of the position test: kind 3 with no heuristics in
// its pre-search and the short quicker-mate plan.  The registry instantiates
// kind 3's other variants with the rest.
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/runtime/SearchEntries.h"

template int8_t FindForcedMate<3, 0, false, true, false, 3>(TChessboard& node, uint16_t nMoves);

int8_t FindForcedMateForPositionTest(TChessboard& node)
{
    return FindForcedMate<3, 0, false, true, false, 3>(node, 4);
}
