#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Checks by single pieces.
bool CanWhiteQueenCheckFromSquare(const TChessboard& node, int square);
// Checks by single pieces.
bool HasSafeContactCheckFromSquare(TChessboard& node, int square);
// Checks by single pieces.
bool CanWhiteQueenGiveSafeContactCheck(TChessboard& node);
