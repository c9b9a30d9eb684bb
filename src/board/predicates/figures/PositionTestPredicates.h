#pragma once
#include <cstdint>

class TChessboard;

// Predicates of the position test, the reply ordering and the heuristic
// selection.  None leaves the node changed.

// A black man covering (file, rank) with the byte of `square` emptied (piece
// counts untouched): reply ordering empties the white king's square, so a
// black man covering a square behind the king is found.  out: the first
// covering man's entry.
bool FindBlackPieceCoveringSquareWithout(TChessboard& b, int file, int rank, uint8_t* out, int square);
// Black knights, bishops, rooks and queens within two files and ranks of
// the black king; a man on `square` counts only when White does not attack
// it (-1: every man counts).
uint8_t CountBlackOfficersNearBlackKing(const TChessboard& b, int square);
// A white line piece sharing a line with the square with exactly one man
// between, a white one that can step off the line: moving it attacks the
// square.
bool HasWhiteDiscoveredAttackOnSquare(TChessboard& b, int square);
// White promoted to a queen with one of its last three moves (the parent's
// last move and those two and four plies above it); false without a white
// queen or while the solving fields switch the test off.
bool WasQueenPromotedRecently(const TChessboard& b);
// A black man the white queen takes for nothing: out of check, the first
// man from the black king along a line that the queen sees over empty
// squares, unpinned, with no black retake; in a single check, the checker,
// when the queen also sees the black king.  Its square, or 255 (double
// check, no queen).  The first form uses the tracked queen square, the
// second tries every white queen on the board.
uint8_t FindBlackPieceExposedToQueen(TChessboard& b);
uint8_t FindBlackPieceExposedToQueens(TChessboard& b);
