#pragma once
#include <string>

#include "board/node/Chessboard.h"

namespace test_support {

// Sets up a node from the placement and side fields of a FEN text (castling,
// en passant and counters are ignored) through RecountPieces.  White to move
// gives one ply left, Black two, unless plies is given.  Throws on bad text.
TChessboard BoardFromFen(const std::string& fen, int plies = -1);

// The placement field of a FEN from 64 squares (a1 first) of FEN letters,
// '.' or '\0' on an empty square.
std::string PlacementOf(const char* board);

} // namespace test_support
