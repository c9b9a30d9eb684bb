#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Per-piece generators; a queen is served by the rook then the bishop one.
uint8_t GenerateWhiteRookMoves(const TChessboard& node, int square, TMove* out);
uint8_t GenerateWhiteBishopMoves(const TChessboard& node, int square, TMove* out);
uint8_t GenerateWhiteKnightMoves(const TChessboard& node, int file, int rank, TMove* out);
uint8_t GenerateWhitePawnMoves(const TChessboard& node, int file, int rank, TMove* out);
// For discovered checks: no push on the black king's file, no capture onto
// a diagonal of the black king from off its file and rank.
uint8_t GenerateWhitePawnMovesOffKingLine(const TChessboard& node, int file, int rank, TMove* out);
uint8_t GenerateWhitePawnMovesOutOfCheck(const TChessboard& node, int file, int rank, TMove* out);
uint8_t GenerateBlackRookMoves(const TChessboard& node, int square, TMove* out);
uint8_t GenerateBlackBishopMoves(const TChessboard& node, int square, TMove* out);
uint8_t GenerateBlackKnightMoves(const TChessboard& node, int file, int rank, TMove* out);
uint8_t GenerateBlackPawnMoves(const TChessboard& node, int file, int rank, TMove* out);
// The node has a parent and its last move went from `from` to `to`.
bool IsLastMoveFromTo(const TChessboard& node, int from, int to);
// Captures only, in the order of the full generators.
uint8_t GenerateWhitePawnMovesVariant(const TChessboard& node, int file, int rank, TMove* out);
