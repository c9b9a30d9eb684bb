#include "search/main/FirstMovePretest.h"

#include "search/main/RootMoveTests.h"

// A worker's first move meets the root solve's own pre-tests, in the pass
// with heuristics only (pass 1); only the thread that makes it differs.
bool PretestFirstMove(TChessboard& child)
{
    return child.m_passState == PASS_HEURISTICS && child.m_pParent && RejectFirstMoveByHeuristics(child, *child.m_pParent) != 0;
}
