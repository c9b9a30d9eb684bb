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
// A man on the edge square can be taken only by black knights (the king
// aside, and he only where White does not cover the square).
bool IsEdgeSquareTakenOnlyByKnight(const TChessboard& board, int square);
// The move's target and the square share an open line, and behind the
// square that line ends on a black line piece moving along it.
bool IsLineThroughSquareBackedByBlack(const TChessboard& board, const TMove& move, int square);
// A legal checking capture of White that is safe: the capturing man cannot
// be taken back by a black man other than the king, nor by the king where it
// alone reaches a square beside him.  With target -1 any such capture
// answers; otherwise only one that lands on the target or mates while White
// still attacks the target.  Uses the board's next two slots.
bool HasSafeCheckingCapture(TChessboard& board, int target);
// The move mates and leaves White attacking the target, its man safe from
// all but the king and, beside the king, covered.  Uses the next two slots.
bool IsMatingCheckingCapture(TChessboard& board, int target, const TMove& move);
