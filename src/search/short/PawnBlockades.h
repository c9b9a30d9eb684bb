#pragma once

#include "board/node/Chessboard.h"

// A black man other than the king has a legal move that gives no check and
// after which White has no mate in one (a move that cuts the line counts).
// With White to move the question is asked after a White pass.
bool HasBlackSafeNonKingMove(TChessboard& node);
// With more than 15 plies left: at least three black pawns can step forward
// only onto squares a white bishop covers and Black cannot retake, no black
// man but the king has a safe move, and no pawn can take a white man.
bool AreBlackPawnsHeldByWhiteBishop(TChessboard& node);
