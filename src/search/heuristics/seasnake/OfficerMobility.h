#pragma once
#include <cstdint>

#include "board/predicates/figures/SeaSnakePredicates.h"

class TChessboard;

// What Black can still do with its officers (knights, bishops, rooks and
// queens), and whether Black keeps checking the white king.  With White to
// move the counters ask after a White pass; right after a pass made in check
// the checking officer counts at once.

// Officers with a good move (not mated in one, no forced promotion, not
// hanging); the first doubtful officer is not counted.  At most 127.
uint8_t CountSafelyMobileBlackOfficers(TChessboard& node);
// Black to move: the safe moves of the black man on the square.
uint8_t CountSafeMovesOfBlackPiece(TChessboard& node, int square);
// The same with White to move: after a White pass, or, with White in check,
// 1 when every way out leaves the man a safe move (0 when one takes it).
uint8_t CountSafeMovesOfBlackPieceAfterWhite(TChessboard& node, int square);
// Black can keep checking the white king: whatever king move White makes,
// Black still has a check.
bool CanBlackKeepCheckingWhiteKing(TChessboard& node);
