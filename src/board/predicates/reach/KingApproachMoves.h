#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Candidate lists around the black king (moves compare by from, to and the
// low five bits of the flags byte).

// Appends the white king's moves (castling included, pseudo-legal) that end
// at king distance exactly 2 from the black king, except those already among
// the list's first n entries.  The new count.
uint8_t AddWhiteKingApproachMoves(const TChessboard& b, TMove* moves, uint8_t n);
// Removes (order kept) the moves of kings, pawns and empty squares, and of
// the officers CanPieceApproachBlackKing rejects.  The new count.
uint8_t KeepMovesOfOfficersNearBlackKing(const TChessboard& b, TMove* moves, uint8_t n);
// The white officer on the square stands near the black king (a bishop or a
// queen within king distance 2, a rook within 1) or slides along one of its
// lines over empty squares to a square next to the black king.  Knights and
// other men: false.
bool CanPieceApproachBlackKing(const TChessboard& b, int square);
