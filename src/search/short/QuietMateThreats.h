#pragma once
#include <cstdint>

#include "board/Chessboard.h"
#include "board/Move.h"

// White to move: appends to list (count n on entry) the quiet moves of the
// white man on `square` that Black cannot simply take and after which White
// threatens mate in one, or mate in two when the plies allow; a move already
// listed is not added again.  Returns the new count.
uint8_t CollectQuietMateThreats(TChessboard& node, int square, uint8_t n, TMove* list);
// The black pawns on the second rank that can step to the first: the square
// below empty, or a white man diagonally below.  Pins and checks are not
// considered.
uint8_t CountBlackPawnsAbleToPromote(const TPieceCode* squares);

// Black to move, just after White's move: Black can take the white man on
// q, by the king (q next to it and not covered by White with the king
// lifted), by another man (not while a man elsewhere checks), or en passant
// after the pawn's double step onto q.
bool CanBlackCaptureOn(TChessboard& child, int q);
// The same for the man White's move m just moved: it is safe.
bool IsWhiteMoveSafeFromCapture(TChessboard& child, const TMove& m);
