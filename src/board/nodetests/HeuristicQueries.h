#pragma once
#include <cstdint>

#include "board/node/SquareList.h"

class TChessboard;

// Position queries of the board's predicate layer that the heuristic choices
// ask for their answers only.  Those not built yet answer in board/pending.cpp
// so that no heuristic is chosen or kept on their strength.

// The square the last move came from, negative on a root board.
int GetLastMoveOriginSquare(const TChessboard& b);
// A white pawn or knight attacks the square.
bool IsSquareAttackedByWhitePawnOrKnight(TChessboard& b, int file, int rank);

// The white bishop on (file, rank) is one that keeps the black king on the
// edge, so the white king is not to stand where it frees the black king.
bool IsBishopSquareForEdge(TChessboard& b, int file, int rank);
