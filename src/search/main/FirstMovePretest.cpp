#include "search/main/FirstMovePretest.h"

#include "search/heuristics/common/MoveCutoffs.h"

// A worker's first move meets the chain only in the pass with heuristics
// (pass 1) and only while the node before it holds one of the switches the
// chain serves (the same gate as the search's own cut-offs, read on that
// node); the chain is the search's cut-off test in its worker form.
bool PretestFirstMove(TChessboard& child)
{
    TChessboard* pParent = child.m_pParent;
    if (!pParent || pParent->m_passState != PASS_HEURISTICS || !(pParent->m_specialHeuristics & kHeuristicCutSwitches))
        return false;
    return FindWorkerFirstMoveCut(*pParent, child, child.m_lastMove) != 0;
}
