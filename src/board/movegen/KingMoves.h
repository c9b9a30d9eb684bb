#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Castling rights and en passant follow from the line: the board the
// search started from and the moves of the nodes that have a parent.
const TChessboard* GetCastlingRootBoard(const TChessboard& node);
// Bits 1, 2, 4: a move of this node or an ancestor with a parent ended on a, b, c.
uint8_t LineMovesEndingOn(const TChessboard& node, uint8_t a, uint8_t b, uint8_t c);
// The square between the two kings when they stand two squares apart on a
// file or a rank, else 0.
uint8_t GetSquareBetweenKings(const TChessboard& node);
