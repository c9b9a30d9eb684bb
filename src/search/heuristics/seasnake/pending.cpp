// Neutral stand-ins for operations of this room not built yet.  Each keeps
// every result correct: nothing is pruned, reordered, proved or stored that
// an exact search would not give.

#include "board/node/Chessboard.h"
#include "search/heuristics/seasnake/SeaSnakeEnclosure.h"
#include "search/heuristics/seasnake/SeaSnakeMoveTests.h"

// The black-king line test these two apply is not defined: every knight and
// rook is taken to reach the king's lines, which records nothing more.
uint8_t CountKnightSquaresPassing(TChessboard&, int, int) { return 1; }
bool HasSideSquareOnBlackKingLine(TChessboard&, int, int) { return true; }
