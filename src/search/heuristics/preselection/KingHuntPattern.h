#pragma once

class TChessboard;

// The king hunt (White to move): the black king, more than three squares
// from the white king and with a flight square, holds Black's heavy pieces
// beside it, while White has few officers to spare, a safe check and a walk
// for its king; Black has no check and no saving pawn move beside the king.
// bGuarded: only under SH_DONTLETFIGUREUNBLOCK.
bool IsBlackKingFarFromWhiteKing(TChessboard& node, bool bGuarded);

// A forcing line leads to the king hunt: a White check (threat moves above
// depth 1) answered by Black's single defence, then the hunt, or (depth
// above 0) such a line again one level lower.  False with three plies left
// or fewer.
bool IsMateInOneForAnyWhiteMove(TChessboard& node, int depth);
