#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Pawn and promotion tests.
uint16_t GetMinWhitePawnPromotionDistance(const TChessboard& node);
bool CanWhitePawnCapture(const TChessboard& node);
bool AreWhitePawnsOnOneRookFile(const TChessboard& node);
bool CanWhitePawnPromoteSafely(TChessboard& node, int file, int rank);
bool HasBlackPawnFreeAdvance(TChessboard& node, int square);
// A record of 23 squares and its count (the layout of TSquareList).
bool HasBlackPawnWithFreeAdvance(TChessboard& node, const uint8_t* record);
uint8_t ListPawnsBesideSquare(const TChessboard& node, const TMove& move, uint8_t* out);
// Black pawns within two squares of the black king (its 5x5 box).
uint8_t CountBlackPawnsNearBlackKing(const TChessboard& node);
