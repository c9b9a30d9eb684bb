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

// A white pawn diagonally below the square protects it and is not listed
// yet (the lower file first); 255 for none and on the first rank.
uint8_t FindUnlistedProtectingWhitePawn(const TChessboard& node, int file, int rank, const TSquareList& listed);
// The white man on the square is boxed in by its own men (the king not
// counting as one of them).
bool IsWhitePieceHemmedIn(const TChessboard& node, int square);
// One of the white officers that can reach the square is boxed in.
bool IsSquareReachedByHemmedInWhitePiece(const TChessboard& node, int file, int rank);
