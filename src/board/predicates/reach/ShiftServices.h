#pragma once
#include <cstdint>

class TChessboard;

// Line and reach questions of the safe-shift tests.

// The white men other than the king that can move to or take on the square:
// pawns first (pushes, then captures), then the others; a man pinned for the
// move flagged +64, the rear man of a battery +128.  The count written.
uint8_t ListWhitePiecesReachingSquareDeep(const TChessboard& node, int file, int rank, uint8_t* out);
// The cheapest of the first n listed squares' pieces (the first on equal
// values; an empty listed square counts as the cheapest): a square flagged
// +64 (a man pinned for the move) counts only toward a target it reaches
// along free lines, 128 and above (the rear of a battery) never; 255 when
// none counts.  target -1: none, so every flagged entry is skipped.
uint8_t SelectCheapestPiece(const TChessboard& node, int n, const uint8_t* squares, int target);

// The square of the cheapest man among the plain entries (below 64) of
// the first count squares of an attacker list, the earliest among equal
// values; 255 when no entry is plain.
uint8_t PickLeastValuablePieceSquare(const TChessboard& node, uint8_t count, const uint8_t* list);
