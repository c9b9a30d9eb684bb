// Neutral stand-ins for solving operations not built yet.  Each keeps every
// result correct.

#include "search/RootSolve.h"
#include "solving/MultithreadedSolve.h"

// One thread solves all first moves until the workers are built.
TSearchResult SolveMultithreaded(TChessboard& start, uint16_t plies, TMoveVector& result, bool bMayAdjust, bool)
{
    return SolvePosition<false>(start, plies, &result, false, bMayAdjust, false, false, true, 1);
}
