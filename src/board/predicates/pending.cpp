// Neutral stand-ins for heuristic predicates whose own code is not built
// yet.  Each keeps every result correct: no cut, no heuristic kept alive,
// nothing proved.

#include "board/Chessboard.h"
#include "board/predicates/CapturePredicates.h"
#include "board/predicates/PawnPromotionThreat.h"

// No seventh-rank pawn is taken to be unstoppable: no promotion threat is
// claimed on the strength of it.
bool AnyWhitePawnSatisfies(const TChessboard&) { return false; }

// White is not taken to win the piece, so the relocation probe asks its
// plain short-mate question.
bool TestWhiteKingNeighbourhoodForSquare(const TChessboard&, int) { return false; }
