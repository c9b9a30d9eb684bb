#pragma once

class TChessboard;

// White men shut in for good by Black's pawns: every square they could step
// to is held by a free black pawn or blocked by a white pawn that can never
// move, and every line ends in such squares or in white men that cannot
// move away.

// A white man cannot use the square: a black pawn free to capture on it
// guards it, or a white pawn stands on it that can never move.
bool IsSquareClosedToWhite(const TChessboard& node, int file, int rank);
// The white queen on the square is shut in.
bool TestLinesThroughNeighbours(TChessboard& node, int square);
// The white bishop on the square is shut in (with a one-step probe from an
// edge square, the node put back as it was).
bool TestLinesThroughNeighboursDeep(TChessboard& node, int square);
// Nothing below the black pawn on (file, rank) can stop it: no white king
// or pawn in the area of its path and the two files beside it, no pinned
// black man on its file, no white officer there shut in.
bool TestAreaBelowBlackPawn(TChessboard& node, int file, int rank);
