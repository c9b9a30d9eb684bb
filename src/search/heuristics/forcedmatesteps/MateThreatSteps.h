#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// The cheap mate-in-one threat steps of the forced-mate candidates, each on
// a White-to-move node with two plies or more left (with fewer they add
// nothing).  Each appends to list, behind its first `start` entries, the
// moves after which a Black pass would be mated in one, in generation order,
// up to MAX_MOVES entries, and returns the new count.  Their find-first forms
// (ForcedMateSteps.h) stop at the first such move.

// White's captures, man by man from a1, that give no check and leave the
// capturer safe from Black (a pawn need not be).
uint8_t AddSafeCapturesThreateningMate(TChessboard& node, uint8_t start, TMove* list);
// The white pawns' moves onto empty squares, pawn by pawn from a1.
uint8_t AddPawnMovesThreateningMate(TChessboard& node, uint8_t start, TMove* list);
// The white bishops' moves onto empty squares Black does not attack, giving
// no check.  The list is not consulted: a bishop move already listed may be
// appended again.
uint8_t AddBishopMovesThreateningMate(TChessboard& node, uint8_t start, TMove* list);

// White's legal moves onto a black queen or onto the man checking the white
// king that give no check, in the order of White's moves square by square
// (or of the replies to the check).
uint8_t AddCapturesOfQueenOrChecker(TChessboard& node, uint8_t start, TMove* list);
