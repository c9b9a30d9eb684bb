#pragma once
#include <cstdint>

#include "board/node/SquareList.h"

class TChessboard;

// Position queries of the board's predicate layer that the heuristic choices
// ask for their answers only.  Those not built yet answer in board/pending.cpp
// so that no heuristic is chosen or kept on their strength.

// Every square next to the black king holds a black man (pawns included);
// defined beside the other neighbourhood tests.
bool IsBlackKingFullyBlocked(TChessboard& b);
// The heuristics' own test of a square above the second rank as a checking
// square against the white king (its rules are not settled yet).
bool TestCheckingSquare(TChessboard& b, int square);
// The black king's pawn shelter holds.
bool TestBlackKingPawnShelter(TChessboard& b);
// The square the last move came from, negative when none.
int GetLastMoveOriginSquare(const TChessboard& b);
// A white pawn or knight attacks the square.
bool IsSquareAttackedByWhitePawnOrKnight(TChessboard& b, int file, int rank);
// The test of a square made on a board with a man moved (see
// TestAfterPieceRelocation); the third argument is always 0.
uint8_t TestSquareAfterRelocation(TChessboard& b, int file, int rank, int mode);
// Under SH_DONTLETFIGUREUNBLOCK: moving the man on the square unblocks a key square.
bool WouldPieceUnblockKeySquare(TChessboard& b, int square);

// The white bishop on (file, rank) is one that keeps the black king on the
// edge, so the white king is not to stand where it frees the black king.
bool IsBishopSquareForEdge(TChessboard& b, int file, int rank);
