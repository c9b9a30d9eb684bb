#pragma once
#include <cstdint>

#include "solving/ResultReports.h"

class TChessboard;

// White's mates after a Black pass on the node, searched by increasing length
// up to nMaxPlies and stopping at the first length that has any; the threats
// go into `threats` by their plies.  Returns the number of threats found.
int FindThreats(TChessboard& node, int16_t nMaxPlies, TThreatMap& threats);
