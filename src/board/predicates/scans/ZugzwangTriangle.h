#pragma once
#include <cstdint>

class TChessboard;
struct TZugzwangTriangleRecord;

// The triangle of queen against rook: a black rook pinned on the diagonal
// between the white queen on `queen` and the black king.  The record's queen
// squares are R (twice as far from the king as the queen), the two corners
// (the king's file on R's rank, R's file on the king's rank; 255 where the
// king would get out) and the queen's square; its rook squares the rook and
// its two corners.  R and the queen's square are 255 without a pattern, R
// also when neither corner is usable.
void BuildZugzwangTriangle(TChessboard& b, TZugzwangTriangleRecord& record, int queen);
// With the white queen moved to the empty square s, the black king has a
// flight square (king not lifted).
bool HasBlackKingFlightWithQueenOn(TChessboard& b, int s);
