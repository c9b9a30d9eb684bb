#pragma once
#include <cstdint>

class TChessboard;

// The small tests behind the guarded figures, the key white figure and the
// walled-in black king.

// Under SH_DONTLETFIGUREUNBLOCK the last move ended on a guarded figure's
// square.
bool IsLastMoveToGuardedFigureSquare(const TChessboard& b);
// A guarded figure reaches the square by its own move, its pin allowing.
bool CanGuardedFigureReachSquare(const TChessboard& b, int square);
// Every neighbour of the black king holds a black man.
bool IsBlackKingSurroundedByOwnPieces(const TChessboard& b);
// White's queens and the rooks that attack (file, rank), or reach in one
// move a safe corner square from which they would, are two or more.
bool HasTwoMajorPiecesForSquare(const TChessboard& b, int file, int rank);
// A black pawn defended by a black officer has a move: the square below
// empty (or the black king there), or a white man diagonally below.
bool HasMobileBlackPawnBesideOfficer(const TChessboard& b);
