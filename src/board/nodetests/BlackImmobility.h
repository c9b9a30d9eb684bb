#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Every black man but the king is boxed in where it stands (pawns: the
// square ahead taken, no capture); the second form judges a pawn by
// whether it can ever reach the first rank.  `scratch` is left as it was.
bool AreBlackPiecesImmobile(const TChessboard& node, struct TSquareList& scratch);
bool AreBlackPiecesImmobileWithCaptureTest(const TChessboard& node, struct TSquareList& scratch);
bool IsBlackBlockedWithoutQueen(TChessboard& node, uint8_t selector);
// IsBlackBlockedWithoutQueen by either selector, the queen lifted once.
bool IsBlackBlockedWithoutQueenByEitherTest(TChessboard& node);
