#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// The white pawn on the square promotes whatever Black does, by the
// static rules of the promotion tests (not the free function of that
// name, which judges the black king's reach only); and the scan of all
// white pawns (*pClear, when given, is 0 when an accepted pawn is out of
// the black king's reach, else 1).
bool IsWhitePawnUnstoppable(TChessboard& node, int square);
bool TestWhitePawnPromotionPath(TChessboard& node, uint8_t* pClear);
