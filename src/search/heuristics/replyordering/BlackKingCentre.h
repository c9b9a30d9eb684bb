#pragma once
#include <cstdint>

class TChessboard;

// How many king steps the black king needs to reach the central zone (files
// c to f, ranks 3 to 6) over squares White does not attack: 0 in the zone,
// at most 6 (also when there is no way).  The walk is memoised in visiting
// order (files outer, ranks inner, from -1 to +1), so a square keeps the
// first count found for it, which may exceed the shortest.  The king is
// lifted for the attack tests and put back; the board is unchanged.

// From the black king's square by BlackKingStepsToCentreWithCaptures: the
// king may take a white man on its second step.
int BlackKingCapturingStepsToCentre(TChessboard& node);
// From the black king's square by BlackKingStepsToCentre: over empty squares
// only.
int BlackKingQuietStepsToCentre(TChessboard& node);

// The walks themselves, over the caller's attack cache and memo (64 bytes
// each, 255 = not known yet), from square s at the given depth (0 for the
// king's own square); 64 when no way is found.
int8_t BlackKingStepsToCentre(const TChessboard& b, int s, int8_t* attacks, int8_t* memo, int depth);
int8_t BlackKingStepsToCentreWithCaptures(const TChessboard& b, int s, int8_t* attacks, int8_t* memo, int depth);
