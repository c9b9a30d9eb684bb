#pragma once
#include <cstdint>

class TChessboard;

// After Black's move has emptied the square s (White to move): the white
// queens, rooks and bishops on a line through s that win the first black
// officer they see along it towards s and on (a cheaper attacker, or no
// black man defending it and, for a single attacker, the black king not
// beside it).  With the white men's squares known the officer may also stand
// between the piece and s; without them only officers beyond s are seen.  Each capture is appended as its
// target square and its attacker's square (255 when the attacker entry was
// unknown); their number.  Under SH_SWEEPINGWHITEROOK only rooks count.
uint8_t FindWinningLineCapturesThroughSquare(TChessboard& b, int s, uint8_t* targets, uint8_t* attackers);
