#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// White wins a lone black officer and Black must take back: the node two
// plies deeper in the context, or null.
TChessboard* FindForcedExchange(TChessboard& node);
// 255 when there is no forced exchange.
uint8_t CountFlightSquaresAfterForcedExchange(TChessboard& node);
