#pragma once
#include <cstdint>

struct TSquareList;

class TChessboard;
struct TMove;

// White, in check, has a legal answer: a king step to a free square, a
// capture of the single checker, a man put between, or the en-passant
// capture of a checking pawn that has just stepped twice.
bool CanWhiteAnswerCheck(TChessboard& b);
// White, in check by a single man, can take it (the king too, where the
// square is unguarded) or put a man between; a king step away does not
// count, nor does anything against a double check.
bool CanWhiteCaptureCheckerOrInterpose(TChessboard& b);
// The white man on the square, moving as a queen along a line its pin
// allows, reaches a black queen, or a square no black man can reach that is
// away from the black king or guarded by another white man.
bool HasWhiteQueenSafeLine(TChessboard& b, int square);
// Black men (the king among them) with a legal move: their number; when a
// set is given, each one's square is added to it in square order (once).
// With White to move it answers after a White pass.
uint8_t ListMobileBlackPieces(TChessboard& b, TSquareList* set);
// Black's men with a legal move, after a White pass when White is to move
// (0 or less: none).
int8_t TestBlackLegalOnPlySlot(TChessboard& b);
