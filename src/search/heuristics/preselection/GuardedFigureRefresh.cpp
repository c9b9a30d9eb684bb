// The selection's refresh of the guarded figures: the board's rebuild of
// the node's list from the solving state.

#include "search/heuristics/preselection/GuardedFigureRefresh.h"

#include "board/node/Chessboard.h"
#include "board/predicates/figures/GuardedFigureLines.h"

void RefreshGuardedFigures(TChessboard& root)
{
    RebuildDontLetFigureUnblockList(root);
}
