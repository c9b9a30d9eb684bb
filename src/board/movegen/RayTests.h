#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Neighbourhood answers read off the squares.

// Every knight square of (file, rank) holds a black man; the black king
// only when bKingAllowed is 1.
bool AreKnightSquaresAllBlack(const TChessboard& node, int file, int rank, uint8_t bKingAllowed);
// The orthogonal (diagonal) neighbours of the square that hold no man of
// the colour of the man on it: empty squares and the other side's men.
uint8_t CountOrthogonalNeighboursNotOwn(const TChessboard& node, int square);
uint8_t CountDiagonalNeighboursNotOwn(const TChessboard& node, int square);

// The squares strictly between (fromFile, fromRank) and (toFile, toRank) on
// one line are empty while `piece` stands on the empty `square`; the square
// is empty again afterwards.
bool IsPathClearWithPieceOn(TChessboard& b, int fromFile, int fromRank, int toFile, int toRank, TPieceCode piece, int square);
