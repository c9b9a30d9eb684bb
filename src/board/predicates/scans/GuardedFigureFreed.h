#pragma once

class TChessboard;

// The black figure on `square` can now move onto a square that has just
// become free: first the square the last move left, then `entry` (255 none).
// A rook or queen along a rank or file, a bishop or queen along a diagonal, a
// knight by its jump; never a figure pinned to its king, nor an empty square.
bool IsGuardedFigureFreedBy(const TChessboard& b, int square, int entry);
