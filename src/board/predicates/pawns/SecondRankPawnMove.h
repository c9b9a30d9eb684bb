#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Pawn and promotion tests.
bool CanBlackPawnOnSecondRankMove(TChessboard& node);
