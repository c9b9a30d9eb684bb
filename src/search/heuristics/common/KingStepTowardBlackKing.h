#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// The first step of the white king's shortest safe walk to the black king:
// the admission map leaves out squares of white men, the solving state's
// black-king path squares, squares Black attacks (but the king) unless a
// promotion would contest them, and squares some Black move could newly
// cover other than a black king step beside them; 0xFF when no walk exists.
uint8_t FindWhiteKingStepTowardBlackKing(TChessboard& node);

// The same walk, and where there is none, once more with a square that
// Black could newly cover admitted when each such cover lets a white pawn on
// the seventh rank promote: the first step, or 0xFF.  The node is left as
// found.
uint8_t TestBlackPiecesMobility(TChessboard& node);

// The black move m, if made, lets the white pawn on `pawn` (seventh rank)
// promote safely: the mover now guards the promotion square, no other black
// man does, and from its new square the mover no longer covers it.
bool CanPawnStopPromotingPiece(TChessboard& node, const TMove& m, int pawn);
