// The "threat #1" search of the position test: kind 3 with no heuristics in
// its pre-search and the position test's short quicker-mate plan.  The
// registry instantiates kind 3's rows with the rest.
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/runtime/SearchEntries.h"

template int8_t FindForcedMate<FFM_POSITION_TEST_VARIANT>(TChessboard& node, uint16_t nMoves);

int8_t FindForcedMateForPositionTest(TChessboard& node)
{
    return FindForcedMate<FFM_POSITION_TEST_VARIANT>(node, 4);
}
