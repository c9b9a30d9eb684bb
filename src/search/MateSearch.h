#pragma once
#include <cstdint>

#include "board/Chessboard.h"

// The main mate search: 1 when White mates within the node's plies left.
// (An exact full-width stand-in until the main search is built.)
int8_t FindMate(TChessboard& node, char bLookUp);
// The verification search: a mate within `depth` plies (at most the plies
// left).
uint8_t FindMateToDepth(TChessboard& node, uint16_t depth);

// The Black-to-move step: every legal reply is answered by a mate within the
// node's plies left (1), some reply escapes or the search was stopped (0),
// doubtful (-1), or a code passed up from below.  The node is unchanged; its
// child slot is overwritten.  Level kind 0, 1 or 2 and the moves log choose
// the instance.
template <int kLevelKind, bool bLog>
int8_t FindMateForAllReplies(TChessboard& node);
