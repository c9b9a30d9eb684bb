#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Whether a man can step off the line of direction (df, dr) through its
// square (file, rank) with a legal move.  The node is as before on return.

// The black man there.
bool CanBlackPieceLeaveLine(TChessboard& node, int file, int rank, int df, int dr);
// The white man there, White's king out of check; a knight leaves every
// line, so only its pin and its squares decide.
bool TestKnightOrPieceReach(TChessboard& node, int file, int rank, int df, int dr);
