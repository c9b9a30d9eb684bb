#pragma once
#include <cstdint>

class TChessboard;

// Short mate probes after a guarded black figure has moved (White to move,
// the figure's list index in the solving state's m_nGuardedEntry).  1: some
// White move mates against every reply; 2: none does, but one does against
// every reply except quiet ones that leave the figure shut in (a verdict
// that holds only under the heuristic, never stored); 0: neither.  The
// register is read for a known mate only, and nothing is stored: a White
// move the maker refuses for a heuristic makes a failure no proof.
//   AnyMove:      every White move, mate in two (3 plies).
//   ForcingCheck: checks that leave Black no legal reply, or a single one
//                 that is neither a capture nor a king step other than into a
//                 corner (3 plies).
//   MateInThree:  every White move; a reply not mated in one may still be
//                 met by a check leaving at most two replies, each mated in
//                 one (5 plies).
uint8_t TestMateInTwoAfterUnblocking(TChessboard& node);
uint8_t TestForcingCheckAfterUnblocking(TChessboard& node);
uint8_t TestMateInThreeAfterUnblocking(TChessboard& node);

// The node just after a Black reply: the reply refutes the White move under
// the heuristic.  A captured figure refutes only when a more valuable listed
// figure is freed; a quiet step that keeps it next to its entry square does
// not (unless White is in check and an equally valuable figure is freed);
// otherwise it refutes when White cannot take it, or an equally valuable
// listed figure is freed.  An index outside the list always refutes.
bool TestGuardedFigureAfterReply(TChessboard& node, int index);
// Another listed figure worth more (or no less) than figure `index`, near
// its square or its entry square, is freed by the last move.
bool IsStrongerGuardedFigureFreed(TChessboard& node, int index);
bool IsNoWeakerGuardedFigureFreed(TChessboard& node, int index);
