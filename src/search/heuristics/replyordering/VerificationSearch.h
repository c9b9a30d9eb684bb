#pragma once
#include <cstdint>

class TChessboard;

// A compact mate search that confirms a mate claim: every White move at a
// White node, every Black reply at a Black node, the replies' depth raised
// step by step, with the node's problem's temporary register probed and
// written.  1 when White mates within the node's plies, else 0.  A stop for
// every worker answers 0.
//
// With an empty heuristics mask the answer is exact and a mate found is
// stored as a mate.  Under heuristics the move makers' restrictions and the
// queen-check rule (a black queen checking again from a new square counts
// as answered) make a "mate" hold only under those heuristics: it is not
// stored, and no-mates are stored under the node's heuristics key.
uint8_t VerifyMateWithRegister(TChessboard& node);
