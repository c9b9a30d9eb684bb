#pragma once

#include "board/nodetests/WhitePieceSteps.h"

class TChessboard;

// The white man on the square, judged where it stands.

// It has a move after which it is not lost by a simple exchange count: a
// capture of a dearer man, a square no black man reaches, or one where the
// cheapest defender and the mover are worth less than the cheapest
// attacker and what stands there.  In a single check only an answer to the
// check counts; in a double check nothing does.
bool HasWhitePieceSafeMove(TChessboard& b, int square);
// White in a single check: the man takes the checker or steps between
// without being lost.
bool CanWhitePieceAnswerCheck(TChessboard& b, int square);
