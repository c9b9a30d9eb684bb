#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Checking moves of the side to move, built from the geometry between each
// man and the enemy king: direct checks, discovered checks, castling with
// a checking rook and checking en-passant captures.  Pseudo-legal (a man
// pinned against its own king may appear); each move once.
uint8_t GenerateWhiteCheckingMoves(const TChessboard& node, TMove* out);
uint8_t GenerateBlackCheckingMoves(const TChessboard& node, TMove* out);
// The checking moves of the one white man on `square`, direct ones first.
uint8_t GenerateWhiteCheckingMovesOfPiece(const TChessboard& node, int square, TMove* out);
