#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Two tests of reply ordering on the node after a Black reply (White to
// move): is White itself in danger?  Both try White's moves (the evasions
// in check, else every man's moves square by square) on the next ply slots
// and stop at the first that answers; the node is left as it was.

// Some White move after which Black's men, moving as White on a colour-
// swapped and mirrored copy, have no mate within two moves.  The copy's
// mate-in-two test runs without the temporary register and with castling
// and en passant absent (its line and root are not those of the copy).
// With fewer than 5 plies left there is no room for the copy's search: 1.
uint8_t HasWhiteMoveAvoidingBlackMateInTwo(TChessboard& node);
// Some White move after which every Black checking reply can be met by
// taking the checker or by putting a man between (a reply that cuts the
// line fails the move; a double check cannot be met).
uint8_t HasWhiteMoveMeetingAllBlackChecks(TChessboard& node);
