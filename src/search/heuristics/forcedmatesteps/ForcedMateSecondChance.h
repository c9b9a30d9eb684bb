#pragma once
#include <cstdint>

class TChessboard;

// The second chance of a reply the forced-mate search did not mate, after a
// White move (node to child) that took a black officer into a simplified
// ending: the main search without the forced-mate switch, and once more
// with the edge and encirclement heuristics traded for saving White's heavy
// pieces.  True when one of them mates next (the board after the reply)
// within its plies left; false at once when the ending does not qualify.
// The heuristics changed stay on next.  A search that writes the moves log
// (bLog) runs the logging main search.
bool MatesBySecondChance(const TChessboard& node, TChessboard& child, TChessboard& next, bool bLog = false);

// The square the second chance's later run keeps from unblocking: the first
// from a1 up whose code is a black officer's or above, so that a blocked
// black pawn before the officer is the one kept; NO_SQUARE when there is none.
uint8_t SecondChanceGuardSquare(const TChessboard& board);
