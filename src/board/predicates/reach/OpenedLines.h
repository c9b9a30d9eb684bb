#pragma once
#include <cstdint>

class TChessboard;

// White line pieces whose lines run through an empty square: the queens,
// rooks and bishops that are the first man met from the square along one of
// their own lines and are free to move along it (a pin along that line
// allowed).  For each, pPieces gets its square and pReach the first man met
// from the square on the other side (255 when that side runs to the edge),
// so the pair is the stretch of line the square opens.  0 when the square
// is occupied or White has no line piece.  The lists need room for 8.
uint8_t ListWhiteLinePiecesThroughSquare(const TChessboard& b, int square, uint8_t* pPieces, uint8_t* pReach);

// The same for the square the last move left, and after a black en-passant
// capture also for the captured white pawn's square, appended; the answer is
// the total (room for 16 in each list).
uint8_t ListWhiteLinePiecesOpenedByLastMove(const TChessboard& b, uint8_t* pPieces, uint8_t* pReach);
