// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/node/Chessboard.h"
#include "search/heuristics/common/NodeHeuristics.h"
#include "search/heuristics/common/QuickerMateProbes.h"
#include "search/heuristics/common/SelectionQueries.h"
#include "search/heuristics/common/TrialServices.h"


// Analyses of the confinement and late selection stages not built yet: each
// answers "nothing found", so no switch is set, kept or confirmed on its
// strength; the lists stay empty and nothing is guarded, stored or proved.
bool HasManyFixedBlackPawns(TChessboard&) { return false; }

