#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Candidate lists around the black king (moves compare by from, to and the
// low five bits of the flags byte).

// Appends the white king's moves (castling included, pseudo-legal) that end
// at king distance exactly 2 from the black king, except those already among
// the list's first n entries.  The new count.
uint8_t AddWhiteKingApproachMoves(const TChessboard& b, TMove* moves, uint8_t n);
// Removes (order kept) the moves of kings, pawns and empty squares, and of
// the officers that do not bear on the black king's zone
// (DoesWhitePieceBearOnBlackKingZone).  The new count.
uint8_t KeepMovesOfOfficersNearBlackKing(const TChessboard& b, TMove* moves, uint8_t n);
// Keeps (order kept) the captures of the black bishops, rooks, queens and
// knights that take part in the defence of the black king's zone, judged by
// the same rule by kind as a white officer's bearing on it.  The new count.
uint8_t KeepCapturesOfBlackKingDefenders(const TChessboard& b, TMove* moves, uint8_t n);
