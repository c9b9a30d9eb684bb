#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Reach, line and pawn primitives.
bool DoesKingMoveReleaseBlackPawn(TChessboard& node, int square);
