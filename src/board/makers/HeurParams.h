#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Heuristic parameter word and guarded figures.
uint32_t ComputeHeurParams(const TChessboard& node);
// Index of the new entry, or 255 when refused.
uint8_t AddDontLetFigureUnblockSquare(TChessboard& node, uint8_t square);
// Removes entry `index`; pCount, or the solving state's count, is lowered.
void RemoveDontLetFigureUnblockSquare(TChessboard& node, uint8_t index, uint8_t* pCount);
