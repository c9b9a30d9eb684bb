#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// The move choices of the forcing-line search, which looks for long mates
// made of White threats each answered by a single Black defence.  Children
// are made in the node's child slot; the node itself is left as it was.

// White to move: the moves worth following, written to out (room for
// MAX_MOVES): quiet moves that threaten mate (in one when the moved man or
// a black queen can be taken, else in two) and moves that leave a
// materially weaker Black short of king squares.  Answers their count.
uint8_t SelectWhiteThreatMoves(TChessboard& node, TMove* out);
// Black to move: 1 when exactly one reply avoids a short mate (at most five
// plies searched), written to defence; 0 otherwise, and when a reply shows
// that White can no longer mate.
uint8_t FindUniqueBlackDefence(TChessboard& node, TMove& defence);
// The cheaper rule of the last level: the black king has at most one free
// square and exactly one reply counts as a defence (out of check every legal
// reply does; in check all but an interposition that allows mate in one).
uint8_t FindOnlyBlackReply(TChessboard& node, TMove& defence);
