#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"
#include "board/predicates/combined/BlackCaptureTests.h"

// White to move: appends to list (count n on entry) the quiet moves of the
// white man on `square` that Black cannot simply take and after which White
// threatens mate in one, or mate in two when the plies allow; a move already
// listed is not added again.  Returns the new count.
uint8_t CollectQuietMateThreats(TChessboard& node, int square, uint8_t n, TMove* list);
// The black pawns on the second rank that can step to the first: the square
// below empty, or a white man diagonally below.  Pins and checks are not
// considered.
uint8_t CountBlackPawnsAbleToPromote(const TPieceCode* squares);

// In the position after White's move m (Black to move), Black cannot take the
// man m moved on its target square (see CanBlackCaptureOn).
bool IsWhiteMoveSafeFromCapture(TChessboard& child, const TMove& m);
