#pragma once
#include <cstdint>

class TChessboard;

// A forced-mate sub-search from a White-to-move node: does White mate within
// n moves (and the node's plies) with the candidates of forced-mate kind K
// (K, K + 1 or K + 2 when the line repeats an earlier position but for a
// taken pawn), against every Black reply?  Instances K = 2, which retries an
// unrefuted reply with K = 3 after a cycle of checks, and K = 3.  A proved
// mate is stored in the problem's temporary register.  1: mate (or a jump
// command asks for it one ply below the jump level); 0: no mate found, or
// stopped, cancelled or redirected.  The node is left as it was.
template <int K>
uint8_t SubSearchStep(TChessboard& node, uint16_t n);
