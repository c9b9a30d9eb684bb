// Neutral stand-ins for heuristic predicates whose own code is not built
// yet.  Each keeps every result correct: no cut, no heuristic kept alive,
// nothing proved.

#include "board/Chessboard.h"
#include "board/predicates/CapturePredicates.h"
#include "board/predicates/ForcingMovePredicates.h"
#include "board/predicates/FreePieces.h"
#include "board/predicates/PawnRaceSearches.h"
#include "board/predicates/ShutInPieces.h"
#include "board/predicates/TrialPredicates.h"
#include "board/predicates/WhiteMobility.h"

// The moved man is taken as safe where it stands, so no move of it is
// refused as unsafe.
bool IsLastMovedPieceHanging(TChessboard&) { return false; }
// No white man is taken to be shut in where it stands.
bool CanWhitePieceLeaveSquare(const TChessboard&, int) { return true; }
bool IsWhiteKnightShutIn(TChessboard&, int) { return false; }
// No black promotion is taken to reach the square, so no capture of a pawn
// counts as a capture for the boxed-king rule.
bool TestBlackPromotionAgainstSquare(TChessboard&, int) { return false; }
// The moved pawn is taken as safe, so no pawn move is dropped as losing it.
bool IsLastMovedWhitePawnLost(TChessboard&) { return false; }
// Every black move is taken as safe, so no black man counts as trapped.
bool CanBlackPieceMoveSafely(TChessboard&, int, int) { return true; }
