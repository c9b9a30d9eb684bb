#pragma once
#include <cstdint>

class TChessboard;

// Whether White's rook should take the black pawn in front of a square.

// The first man above `square` on its file is an undefended black pawn that
// the rook takes with profit: the pawn's square (8 to 55), else 0.  The
// capture is played on the node for the test (the rook from its first
// tracked square, or the first white rook of the board when the tracked
// squares are not valid) and put back exactly.
uint8_t TestRookTakesPawnOnFile(TChessboard& node, int square);
// With a white rook standing on s in place of the pawn it took: a check along
// an open line that Black cannot escape, or a forcing White move (after a
// Black pass when Black is to move) that Black cannot parry.
bool DoesRookOnSquareWin(TChessboard& node, int s);
// Black to move: after a Black pass (none in check) White mates in one; the
// mating move is recorded in the solving state.
bool RecordMateInOneAfterBlackPass(TChessboard& node);
// Black to move: some reply reaches `a` at once, or brings the moved man to
// bear on it a move later, or cuts the line; false as soon as a reply goes
// to `stop`.
bool CanBlackReplyAttackSquare(TChessboard& node, int a, int stop);
