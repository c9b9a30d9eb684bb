#pragma once
#include <cstdint>

class TChessboard;
struct TSquareList;

// How one black pawn stands: 1 it runs (or, Black to move, takes a white
// man safely), 0 White stops it, -1 it is contested, -2 White takes it at
// once.  *pBlockade (when given) is set, never cleared, where a single white
// man blockades the path with nothing below to help.  Also asked of a square
// holding a white man, as if a black pawn stood there.
int8_t AssessBlackPawn(TChessboard& node, int file, int rank, uint8_t* pBlockade);
// The black pawns that matter, in square order: those not stopped go to
// `pawns` with a tag each (0; 1 White can take it; 2 the same where the
// white king's neighbourhood test holds on its square), the stopped ones
// whose blockade flag was set to `blockaded`.
void CollectBlackPawnDataEx(TChessboard& node, TSquareList& pawns, uint8_t* tags, TSquareList& blockaded);
// The same two lists without the tags.
void CollectBlackPawnData(TChessboard& node, TSquareList& pawns, TSquareList& blockaded);
