#pragma once

class TChessboard;

// One black man's steps and checks, with the pin against the black king:
// a step is refused only when the man is pinned and leaves the pin line.
// All only read the node.

// One of the four orthogonal (diagonal) neighbours holds no black man and
// the step is allowed.
bool CanBlackPieceStepOrthogonally(const TChessboard& node, int file, int rank);
bool CanBlackPieceStepDiagonally(const TChessboard& node, int file, int rank);
// The man on a has an allowed step besides the one to b: another neighbour
// of a, or a neighbour of b (two steps from a through b).
bool HasSecondBlackStep(const TChessboard& node, int aFile, int aRank, int bFile, int bRank);
// The black line piece on the square has an allowed move to a square (empty,
// or a white man it takes) from which it attacks the white king; the safe
// form skips the moves the white side's reach test rejects.
bool HasBlackQueenCheckingMove(const TChessboard& node, int square);
bool HasBlackQueenSafeCheckingMove(TChessboard& node, int square);
