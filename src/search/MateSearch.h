#pragma once
#include <cstdint>

#include "board/Chessboard.h"

// The main mate search: 1 when White mates within the node's plies left.
// (An exact full-width stand-in until the main search is built.)
int8_t FindMate(TChessboard& node, char bLookUp);
// The verification search: a mate within `depth` plies (at most the plies
// left).
uint8_t FindMateToDepth(TChessboard& node, uint16_t depth);

