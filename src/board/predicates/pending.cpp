// Neutral stand-ins for heuristic predicates whose own code is not built
// yet.  Each keeps every result correct: no cut, no heuristic kept alive,
// nothing proved.

#include "board/Chessboard.h"
#include "board/predicates/CapturePredicates.h"

// White is not taken to win the piece, so the relocation probe asks its
// plain short-mate question.
bool TestWhiteKingNeighbourhoodForSquare(const TChessboard&, int) { return false; }
