#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Without white pawns, black pawns far from the black king often play no
// part in the mate: the test takes them off and asks the precalculated
// tables whether the rest is a mate within the plies left (plus two).  True
// when the tables prove it is not.  The node is changed (pawns removed, the
// table flag written) and the caller restores it.
bool TestBlockedPawnReduction(TChessboard& node);
// One tried White move stalemates Black (the probe of the reduction: the
// removed pawns may have been Black's tempo moves).
bool CanWhiteStalemateInOne(TChessboard& node);
// White moves that pin the black man on (file, rank) against the black
// king; their number (out holds MOVE_LIST_SIZE).
uint8_t GenerateWhitePinningMoves(TChessboard& node, TMove* out, int file, int rank);
