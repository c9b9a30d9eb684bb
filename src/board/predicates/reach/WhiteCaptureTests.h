#pragma once
#include <cstdint>

#include "board/nodetests/WhiteCaptureRule.h"

class TChessboard;

// White taking a black man: stateless queries that leave the node as they
// found it.  Men lifted for a test are off the board with the bookkeeping of
// a removal, so the attack tests no longer see them.

// Can White take on (file, rank) at once, with the man on liftedSquare off
// the board?  In check from elsewhere only the king may take.
bool CanWhiteCaptureOnSquare(TChessboard& node, int file, int rank, int liftedSquare);
// Can White take the man on (file, rank) so that Black cannot take back?
// *pOut receives the first capturer that does (an attacker entry: its square
// in the low six bits).
bool CanWhiteWinPieceOnSquare(TChessboard& node, int file, int rank, uint8_t* pOut);
// Every such capturer, in candidate order, packed from the front of pOut
// (room for 248 entries); answers their count.
uint8_t ListWhitePiecesWinningOnSquare(TChessboard& node, int file, int rank, uint8_t* pOut);
// The value of the most valuable black man White can take at once; black
// pawns count only beside a white king in check.
uint8_t MaxCapturableBlackValue(TChessboard& node);
