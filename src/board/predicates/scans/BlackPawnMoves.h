#pragma once
#include <cstdint>

class TChessboard;

// Black pawn moves judged one pawn at a time, with the pin rule of a pawn
// against its own king: a move that keeps to the line through the king and
// the pawn is always allowed, any other only while the pawn is not pinned.
// Whether Black is in check is not looked at.  All read the node only.

// The pin rule alone for the black pawn on the square: dir 0 a push, -1 a
// capture towards the a-file, +1 towards the h-file.
bool IsBlackPawnMoveAllowedByPin(const TChessboard& node, int square, int dir);
// Some black pawn on ranks 2-7 has an empty square in front or a white man
// (the king included) diagonally in front; pins ignored.
bool HasBlackPawnMove(const TChessboard& node);
// The black pawn on the square has a push, capture or en-passant capture
// the pin rule allows (an en-passant capture must not open a line to the king).
bool CanBlackPawnMoveLegally(const TChessboard& node, int square);
// The black pawn on the square can take a white man other than the king.
bool CanBlackPawnCaptureFrom(const TChessboard& node, int square);
// Some black pawn can take a white man, the king included (no en passant).
bool HasBlackPawnCapture(const TChessboard& node);
// A black pawn can push (once, or twice from its start) onto a square from
// which it attacks the target.
bool CanBlackPawnStepToAttack(const TChessboard& node, int target);
// Black pawns on ranks 1-2, or 1-3 with bThirdRank.
uint8_t CountBlackPawnsNearPromotion(const TChessboard& node, bool bThirdRank);
// Pawns of one colour in the box of files and ranks within radius + 1 of the
// black king (clamped); for White a lower rank bound of 2 counts from 1, as a
// pawn there reaches the fourth rank in one double step.
uint8_t CountBlackPawnsNearBlackKing(const TChessboard& node, int radius);
uint8_t CountWhitePawnsNearBlackKing(const TChessboard& node, int radius);
