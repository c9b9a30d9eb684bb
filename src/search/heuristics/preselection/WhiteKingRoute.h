#pragma once
#include <cstdint>

class TChessboard;

// A walk of the white king from start to target over squares Black does not
// attack (with the king lifted), never coming back next to an earlier
// square; forbidden squares (up to 64, their count in byte 64) are never
// entered.  On success the 64-byte route is copied to route when given:
// start, the squares walked, the target last.  A stop command ends the search
// with false.
bool FindWhiteKingRoute(TChessboard& node, int start, int target, uint8_t* route, const uint8_t* forbidden);
