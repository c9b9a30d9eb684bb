#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "search/runtime/MoveVector.h"

class TChessboard;

// The answer of a problem without stipulation: the move that a small static
// evaluation rates best, material after the move less what the opponent
// wins at once by captures, with a centre term early in a game.  Values are
// the men's (king 10, queen 9, rook 5, bishops and knights 3, pawn 1).

// The count of an attacker list (square bytes with 0x40 for a pinned man and
// 0x80 for a man behind another on its line) that can take part: a pinned
// man does not count, nor the men lined up behind one that stands behind
// another.
int EffectiveAttackerCount(const uint8_t* list, int count);

// No man of the colour (0x40 White, 0x80 Black) is en prise: attacked by a
// cheaper man, or by more men than defend it.
bool IsNothingEnPrise(TChessboard& node, uint8_t byColour);

// The material the side to move wins by captures, 0 or more.
int32_t GetWhiteCaptureGain(TChessboard& node);
int32_t GetBlackCaptureGain(TChessboard& node);

// The node just after `move`: its score for the side that played it.
int32_t EvaluateMoveStatically(TChessboard& node, const TMove& move);

// The best move of the side to move by EvaluateMoveStatically (ties keep
// the first in generation order), appended to moves unless the vector is
// unique and holds it already; nothing when the side has no legal move.
void ChooseMoveByStaticEvaluation(TChessboard& node, TMoveVector& moves);
