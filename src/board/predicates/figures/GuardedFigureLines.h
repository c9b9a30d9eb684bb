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

// The guarded-figure list of SH_DONTLETFIGUREUNBLOCK.  Setting it (not in
// the pass without heuristics) stores the squares in the solving state and
// rebuilds the node's copy: the state's squares, then the extra guarded
// figures while there is room (eight in all), their root squares traced
// along the line, the root flags, and HeurParams again.
void SetDontLetFigureUnblockSquares(TChessboard& b, uint8_t count, const uint8_t* squares);
void RebuildDontLetFigureUnblockList(TChessboard& b);
// A guarded figure is freed by a black pawn's legal move: one of the key
// squares holds a black officer and a movable black pawn stands beside it
// (a knight's jump away for a knight).
bool CanBlackPawnFreeGuardedFigure(TChessboard& b, const uint8_t* keySquares, int nKeySquares);
// Black's only officer besides the guarded figures is a rook beside its king.
bool IsOnlyExtraBlackOfficerRookNextToKing(const TChessboard& b);
