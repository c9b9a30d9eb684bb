#pragma once
#include <cstdint>

class TChessboard;
struct TMove;

// Moves of the one man on (file, rank), pins respected.  A direction is a
// (dx, dy) step of -1, 0 or +1; the given direction and its reverse are the
// line the man is asked to leave.

// The black man has a legal step off the line: the king onto a square
// White does not cover, a pawn's push (unless the line is vertical) or
// capture, a slider's first step, a knight's jump.
bool HasBlackPieceMoveOffLine(TChessboard& b, int file, int rank, int dx, int dy);
// Those moves (kind 0, no promotions; a slider's whole rays), written to
// out (27 moves at least); their number.
uint8_t ListBlackPieceMovesOffLine(TChessboard& b, int file, int rank, int dx, int dy, TMove* out);
// The black (white) knight on the square has a legal jump.
bool CanBlackKnightMove(const TChessboard& b, int file, int rank);
bool HasWhiteKnightLegalMove(const TChessboard& b, int file, int rank);
