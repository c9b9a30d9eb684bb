#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Check capability of one white man, and the king's moves that leave the
// black king's lines (with castling when the rook then checks on rank 1).
bool CanPieceOnSquareGiveCheck(TChessboard& node, int square);
uint8_t GenerateWhiteKingDiscoveringMoves(const TChessboard& node, int file, int rank, TMove* out);
