#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// On the node just after a White move: Black can win the man that moved,
// by a cheaper capturer or by more capturers than White has defenders.
// Nothing is played; attackers and defenders are counted.
bool IsLastMovedPieceEnPrise(const TChessboard& node);
