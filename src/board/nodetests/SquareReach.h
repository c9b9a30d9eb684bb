#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Square reach: whether a side can occupy a square by a legal move.
bool IsBlackMoveLegal(TChessboard& node, int file, int rank, int lifted);
// The White mirror of IsBlackMoveLegal.
bool ScoreBlackKingMobility(TChessboard& node, int file, int rank, int lifted);
bool CanBlackReachSquareAfterWhiteMove(TChessboard& node, int target, const TMove& move);
bool CanWhiteReachSquareAfterMove(TChessboard& node, int target, const TMove& move);
bool CanBlackCaptureSingleWhiteMajorPiece(TChessboard& node);
bool CanWhiteWinPieceNextToBlackKing(TChessboard& node);
