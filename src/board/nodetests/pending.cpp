// Neutral stand-ins for board operations whose own code is not built yet.
// Each keeps every result correct: no cut, no table found, no heuristic
// kept alive, nothing proved.

#include "board/node/Chessboard.h"
#include "board/nodetests/HeuristicQueries.h"
#include "board/node/SeaSnakeRecords.h"
#include "board/node/SquareList.h"

// The heuristic queries not built yet: answers that choose and keep no
// heuristic on their own strength (no forced-mate run, no strictness kept).
// No white rook or queen is taken to be free to leave its post, so a line
// of the black king's flight squares that White can take counts as held
// and no line is cut for it.
bool CanWhiteRookOrQueenLeaveBlockade(TChessboard&, int) { return false; }

// No bishop is taken to hold the edge: the king's walk to the black king is
// measured over the squares the other rules leave open.
bool IsBishopSquareForEdge(TChessboard&, int, int) { return false; }
