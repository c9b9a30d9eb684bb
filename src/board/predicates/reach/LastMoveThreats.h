#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Material threats after the last move.  The side to move wins the man
// that the last move put on its square.
bool DoesLastMoveHangPiece(TChessboard& node);
// After White's move: Black wins the moved man (en passant included).
bool CanBlackWinLastMovedPiece(TChessboard& node);
// After Black's move: White can take the moved man with profit.
bool CanWhiteTakeLastMovedPiece(TChessboard& node);
// White's lone queen (9) or lone rook (5) that Black wins where it
// stands, its square noted as the threatened square; else 0.
uint8_t CanBlackWinLoneMajorPiece(TChessboard& node);
// After White's move: the level of material Black can win (0 nothing,
// 1 a pawn, 2 to 5 by piece, 9 the queen or a promoted man).
// bExchangeFlag: an even exchange of the moved man counts one less.
int8_t EvaluateBlackCaptureThreat(TChessboard& node, uint8_t bExchangeFlag);
// The black king takes on the edge square (file, rank): the value of the
// black man it leaves to White there (0 none).
uint8_t ValueLeftHangingByKingCapture(TChessboard& node, int file, int rank);
// On the node after such a king step.
uint8_t ValueLeftHangingByKingStep(TChessboard& node);
