// The node stack's short searches, which the move makers' endgame steps ask
// for: a search context answers them with the short solvers.

#include "search/runtime/SearchContext.h"
#include "search/short/NodeTests.h"
#include "search/short/ShortSolvers.h"

bool TSearchContext::MatesInOne(TChessboard& node)
{
    return FindMateInOne(node);
}

bool TSearchContext::MatesInTwo(TChessboard& node)
{
    return FindMateInTwo(node);
}
