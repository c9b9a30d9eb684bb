#pragma once
#include <cstdint>

class TChessboard;
struct TSquareList;

// White holds the file below (file, rank) (in use, a black pawn's way to the
// first rank): a white man on the path, a white pawn chain guarding it, or
// a white rook that can take the first-rank square by force (only with
// excluded >= 0, which the rook's forced-return test passes on).  The white
// pawns doing the blocking are added to `blocking`; `handled` lists squares
// already dealt with.  *pRook is 255, or the rook's square when the rook
// step succeeds.  bSkipNextRank: white pawns on the rank just below do not
// count beside the path.
bool FindBlockadeBelowSquare(TChessboard& node, int file, int rank, const TSquareList& handled, TSquareList& blocking,
                             uint8_t* pRook, int8_t excluded, bool bSkipNextRank);
