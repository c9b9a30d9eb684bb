#pragma once
#include <cstdint>

#include "board/PieceCodes.h"

class TChessboard;

// The cheapest white man but the king that can take on the square, pins
// respected (the first of the lowest value); 0 when none.
TPieceCode GetCheapestWhiteAttackerOfSquare(const TChessboard& b, int file, int rank);
// For a square next to a black rook (queen): the directions in which a
// black rook (queen) standing there would find a square White does not
// cover or a capture worth making.  The excluded direction, packed as the
// file step in the low byte and the rank step in the high byte (signed),
// points back to the man's own square; the queen also skips its reverse.
uint8_t CountBlackRookEscapeDirections(TChessboard& b, int square, uint16_t excluded);
uint8_t CountBlackQueenEscapeDirections(TChessboard& b, int square, uint16_t excluded);
// In how many directions a black rook (queen) on the square can go without
// simply losing itself, or to win a white man worth taking.  Every test is
// made with the man lifted from its square.
uint8_t CountBlackRookSafeMoves(TChessboard& b, int square);
uint8_t CountBlackQueenSafeMoves(TChessboard& b, int square);
