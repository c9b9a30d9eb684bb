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
