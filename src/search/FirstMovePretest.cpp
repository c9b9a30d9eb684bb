#include "search/FirstMovePretest.h"

#include "search/MoveCutoffs.h"
#include "search/RootMoveTests.h"

// The first move meets the same cut-offs as every White move of the main
// search; only the node it is made from differs.
bool PretestFirstMove(TChessboard& child)
{
    return child.m_pParent && FindHeuristicCut(*child.m_pParent, child, child.m_lastMove) != 0;
}

bool RejectFirstMoveByPendingHeuristicTests(TChessboard& child, TChessboard&)
{
    return PretestFirstMove(child);
}
