#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Pawn and line answers read off the squares.

// The moves of the black pawn on (file, rank) that leave no pin: a step
// (two from the start rank when both squares are free) and captures of
// white men, each weighing 4 when the pawn promotes, else 1.
uint8_t CountBlackPawnMoves(const TChessboard& node, int file, int rank);
// The last move went from the first rank with a man that a black pawn's
// promotion put there earlier in the line.
bool IsLastMoveByPromotedBlackPiece(const TChessboard& node);
// A black pawn stands on the file.
bool HasBlackPawnOnFile(const TChessboard& node, int file);
// The white king stands on a file beside the pawn's on (file, rank), on the
// seventh rank when the pawn is on the sixth, from the seventh up when it is
// higher.
bool IsWhiteKingNextToPawnPath(const TChessboard& node, int file, int rank);
// Black pawns ahead of a white pawn on (file, rank): on its file above it and
// on the neighbour files from two ranks above it.
uint8_t CountBlackPawnsOnFileAbove(const TChessboard& node, int file, int rank);
// A black pawn stands above (file, rank) on the file or a neighbour file.
bool HasBlackPawnAbove(const TChessboard& node, int file, int rank);
// The black king is on its lower half and a black pawn of the first three
// ranks stands beside it, or two away on the first two ranks where Black
// covers the pawn's square or White does not.
bool HasBlackPawnNearLowKing(const TChessboard& node);
