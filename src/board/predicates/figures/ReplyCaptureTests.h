#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Capture and fork tests of the reply ordering, judged on the squares of one
// node without playing a move.

// The capture class of a piece kind: pawn 1, bishop and knight 2, rook 3,
// queen 4, king 5, none 0.
int CaptureClassOfKind(int kind);
// The man the last move put on its square can be won: taken by something
// cheaper, or taken more often than it is defended (either side to move).
bool CanLastMovedPieceBeWon(TChessboard& node);
// The best capture class (pawn 1, bishop and knight 2, rook 3, queen 4,
// king 5) among the listed White moves that take a black man: a king
// capture only onto a square Black does not cover, any other only when it
// does not leave a pin to the white king.  A minor piece counts 3 in a
// position without queens and rooks unless bKeepMinorClass is set.
uint8_t RateWhiteCapturesInList(const TChessboard& node, const TMove* moves, int count, bool bKeepMinorClass);
// White's knight or line captures of black men around the square that
// Black cannot take back: 0 none, 1 only lesser men, 2 an officer, 3 an
// officer Black can least spare (its only one, or its only rook or queen).
uint8_t TestKnightForkSquares(TChessboard& node, int square);
// White's single strongest man: its only queen, else its only rook (no
// queen), else its only minor piece (no queen, no rook); 255 otherwise.
uint8_t FindSinglePieceSquare(const TChessboard& node);
// White has a check whose checking man Black cannot take (every checking
// move tried, no repetition rule; with Black to move, after a Black pass).
bool TestWhiteMovesRecursively(TChessboard& node);
// After Black's move (White to move): the value of the most valuable white
// man beside the white king that Black's last mover attacks while it is
// pinned to the king, undefended and attacked twice, when White has no
// move to cover it and no check Black cannot meet; 0 when none.  The B
// form also wants among the attackers a black queen, or a bishop for a man
// an odd number of squares from the king, a rook for an even number.
uint8_t RateWhiteKingNeighbours(TChessboard& node);
uint8_t RateWhiteKingNeighboursB(TChessboard& node);
