#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/movegen/MovesOntoSquareLists.h"

class TChessboard;

// Every White move that ends on the target square, listed as if the target
// held a black man: pawn captures (promotions as queen, knight, rook,
// bishop), en passant onto the square above a black pawn that has just made
// its double step, knights, the queen and the line pieces, the king.  No
// legality test.  The tracked form reads the node's tracked piece squares
// (callers use it only while they are valid), the other scans the board;
// both give the same moves.  At most 25 moves; answers their count.
uint8_t ListWhiteMovesOntoSquare(const TChessboard& node, TMove* out, int target);
uint8_t ListWhiteMovesOntoSquareTracked(const TChessboard& node, TMove* out, int target);
// The tracked form while the node's tracked squares are valid, else the
// board scan: how every caller lists these moves.
uint8_t ListWhiteMovesOntoSquareByTracking(const TChessboard& node, TMove* out, int target);
