#pragma once
#include <cstdint>

class TChessboard;

// Whether the black men can still move, without move lists.  Both leave the
// node as they found it.

// A protected black pawn on the second rank is stopped by a white officer on
// its promotion square.
bool AreBlackSecondRankPawnsBlocked(TChessboard& node);

// The black man on the square can move without loss.
uint8_t EvaluateBlackPieceMobility(TChessboard& b, int square);

// Black, not in check, has no move: no king flight, no pawn that may move and
// no other man that can move without breaking a pin.
bool IsBlackStalemate(TChessboard& node);
