#pragma once
#include <cstdint>

class TChessboard;

// The white men that can legally take the black man on (file, rank) now,
// their squares written to out (room for MAX_ATTACKERS * 2 entries); answers
// their count.  The white king comes first when it stands next to the square
// and Black does not cover it with the king off its own; then the men of the
// pin-aware capture list; then the pawns that take a black pawn standing there
// en passant.  With White in check from another square only the king can
// take, so the list is the king or nothing.  The node comes back as it was.
uint8_t CanBlackPieceDefendSquareExt(TChessboard& node, int file, int rank, uint8_t* out);
