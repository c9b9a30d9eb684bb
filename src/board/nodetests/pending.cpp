// Neutral stand-ins for board operations whose own code is not built yet.
// Each keeps every result correct: no cut, no table found, no heuristic
// kept alive, nothing proved.

#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"

// The heuristic queries not built yet: answers that choose and keep no
// heuristic on their own strength (no forced-mate run, no strictness kept).

// No bishop is taken to hold the edge: the king's walk to the black king is
// measured over the squares the other rules leave open.
bool IsBishopSquareForEdge(TChessboard&, int, int) { return false; }
