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

// One of White's queens (without a queen, of its rooks), the piece on `skip`
// left out, can leave its square without giving up the watch it keeps on
// the black king (its rules are not settled yet).
bool CanWhiteRookOrQueenLeaveBlockade(TChessboard& b, int skip);

// The white bishop on (file, rank) is one that keeps the black king on the
// edge, so the white king is not to stand where it frees the black king.
bool IsBishopSquareForEdge(TChessboard& b, int file, int rank);
