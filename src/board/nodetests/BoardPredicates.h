#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Board predicates that are not members of the node.

// One of the first `count` squares of the list is a plain square (below 64)
// whose content is worth less than `threshold` (an empty square is worth 0).
bool ContainsPieceCheaperThan(const TChessboard& node, uint8_t count, const uint8_t* squares, int threshold);
// The first black man on the long diagonal through `square`: a1-h8 when the
// square lies on it, else h1-a8; 255 when none.
uint8_t FindFirstBlackPieceOnLongDiagonal(const TPieceCode* squares, int square);
// A file or rank moved one step off the edge: 1 to 6.
int ClampToInnerRange(int coordinate);
// a1-h8 or h1-a8.
bool IsOnLongDiagonal(int square);
