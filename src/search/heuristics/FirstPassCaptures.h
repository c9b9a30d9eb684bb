#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Questions the first pass asks about a captured man or a target square.

// The black man on the square could not have got away: 1 for a bishop on
// the edge hemmed in by pawns or a rook walled in by immobile men that stay
// defended, 2 for a bishop on the first rank with a black pawn further along
// the second; 0 otherwise.
int IsBlackPieceTrapped(const TChessboard& board, int square);
// Black attacks a square of the file above the rank, up to the seventh.
bool IsPawnPathAttackedByBlack(const TChessboard& board, int file, int rank);
// The move's target and the square share an open line, and behind the
// square that line ends on a black line piece moving along it.
bool IsLineThroughSquareBackedByBlack(const TChessboard& board, const TMove& move, int square);
