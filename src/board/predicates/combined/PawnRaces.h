#pragma once
#include <cstdint>

class TChessboard;

// White pawn races.  The node comes back as it was; the child
// slots below it are overwritten.

// The moves the fastest white pawn needs to promote unstoppably (with Black
// to move after Black passes, or its first way out of check), 1 when Black is
// mated on the way, 255 when none is found.  bCaptures lets pawns take on
// the way.
uint8_t FindUnstoppableWhitePawn(TChessboard& b, bool bCaptures);
// The white king steps to t (Black has no officer, or its only one stands
// there) and the race is asked with captures; 255 when the step is not
// possible.
uint8_t TryWhiteKingStepForPawnRace(TChessboard& b, int t);
// Every legal step or capture of the white sixth-rank pawn on the square
// leaves a pawn Black can stop.
bool AreAllPawnStepsStoppable(TChessboard& b, int square);
// A white pawn Black cannot stop: a promotion run with White to move, a
// pawn breakthrough after every Black move (at least one) with Black to move,
// or (Black without officers) a pawn outside the black king's square with no
// black man ahead.
bool HasUnstoppableWhitePawn(TChessboard& b);

// Before the search: where a pawn race or a lone, precarious
// white queen can make the forced-mate heuristics unreliable, the forced-mate
// roots are armed to run with verification (selector 1, the kind's parameter
// copied into the verifying run's; 3 for it against a black pawn mass).
// Only the solving state's verify fields change.
void DecideHeuristicsVerification(TChessboard& b);
