#pragma once
#include <cstdint>

class TChessboard;

// The threat tests of the forced-mate kinds that admit quiet White moves of
// longer reach ("#2+", "#3", "#4", "#5").  Each is asked on the node after a
// White move, Black to move, and is false when Black is in check there (a
// check is admitted without a threat).  Otherwise Black passes on the next
// slot and the question is White's mate from there; the node is unchanged.

// Kind 6 ("#2+"): after the pass White mates in one; or, with two or three
// plies left after it, in two; or, with more, the "#2+" test holds.
bool ThreatensMateKind6(TChessboard& node);

// White to move: a move after which every Black reply allows a mate in one,
// or a check that leaves Black at most two legal replies, each allowing a
// mate in one.  A Black side without replies counts only when it is mated.
// Whatever it answers true is a mate within five plies.
bool HoldsTwoPlusTest(TChessboard& node);

// Kinds 7 to 9 ("#3", "#4", "#5"): after the pass White mates within
// kind - 4 moves (the plies left permitting).
bool ThreatensMateInMoves(TChessboard& node, int moves);

// The threat test of a kind from 6 to 9.
bool ThreatensMateForKind(TChessboard& node, uint8_t kind);
