// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/node/Chessboard.h"
#include "search/short/BlackDefenceTests.h"
#include "search/short/NodeTests.h"
#include "search/short/QueenAgainstRook.h"
#include "search/short/QuickMateMoves.h"
#include "search/short/RegisterProbes.h"
#include "search/short/ShortSolverSupport.h"
#include "search/short/ShortSolvers.h"
#include "search/short/ShortWinTests.h"
