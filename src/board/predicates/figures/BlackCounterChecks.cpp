// Black's counter-chances by check (board/nodetests/HeuristicQueries.h).

#include "board/movegen/BoardScratch.h"
#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/figures/BlackCounterChecks.h"
#include "board/node/NodeStack.h"
#include "board/movegen/SideMoves.h"
#include "board/predicates/reach/WhiteCaptureTests.h"

bool TestBlackRepliesRecursively(TChessboard& b)
{
    return b.HasUncapturableBlackCheck();
}
