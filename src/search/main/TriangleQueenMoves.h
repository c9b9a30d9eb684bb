#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// SH_ZUGZWANGTRIANGLES: the queen moves that go on with the triangle
// manoeuvre of the solving state's record (0, 1 or 2 written to out).  Without
// exactly one white queen and a black rook the switch is dropped at the node.
uint8_t GetTriangleQueenMoves(TChessboard& node, TMove* out);
// Those moves, where the list holds them after its first entry, go to the
// front; the others keep their order.
void PutTriangleQueenMovesFirst(TChessboard& node, uint8_t count, TMove* moves);
