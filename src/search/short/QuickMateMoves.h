#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// The White moves the quicker-mate tests try, and the tests that admit them.

// After White's move, every Black reply is met by a quicker mate within 13
// plies (a move that mates at once counts; one that stalemates does not).
bool TryWhiteMoveForQuickerMate(TChessboard& node, const TMove& move);
// A white king move off the first rank that passes that test (the sea-snake
// switch off meanwhile).
bool TryKingMovesForQuickerMate(TChessboard& node);
// A white king move that takes the opposition (two files or two ranks from
// the black king on its line) and passes that test; kings more than three
// squares apart never do.
bool TryOppositionKingMoves(TChessboard& node);

// The White moves the quick mate test tries at deep nodes, in generation
// order: checks, and moves after which a Black pass is mated (in two when
// the moved man is safe, else in one), or that leave Black nearly without
// moves against more White material.
uint8_t ListWhiteMovesForQuickMateTest(TChessboard& node, uint8_t ignored, TMove* out);
// Appends White's captures on the square (a new queen for a pawn on the last
// rank) that Black cannot retake and after which a Black pass is mated in
// two; a move already among the first `count` is not added.  Returns the new
// count (unchanged for a square off the board).
uint8_t AddSafeWhiteCapturesThreateningMate(TChessboard& node, int square, uint8_t count, TMove* out);
