#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Whether Black can win a white piece.
bool CanBlackWinWhiteQueenOrRook(TChessboard& node, int skip);
bool CanBlackWinRookAfterMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);
bool CanBlackWinMinorPieceAfterMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);
bool CanBlackWinPawnAfterMove(TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);
bool IsLastCaptureNearBlackKingSafe(TChessboard& node);
