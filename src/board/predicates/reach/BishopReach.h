#pragma once

class TChessboard;

// A bishop's reach toward the black king and into the centre.

// The n squares met stepping from (file, rank) along the walker's diagonal
// are on the board and empty.
bool IsDiagonalFreeUpRight(const TChessboard& node, int file, int rank, int n);
bool IsDiagonalFreeDownRight(const TChessboard& node, int file, int rank, int n);
bool IsDiagonalFreeUpLeft(const TChessboard& node, int file, int rank, int n);
bool IsDiagonalFreeDownLeft(const TChessboard& node, int file, int rank, int n);

// The piece on `square` stands in the zone of `king` (three squares around
// it), or one square outside, or reaches its corner over a free diagonal.
bool CanBishopReachKingZone(const TChessboard& node, int square, int king);
// The bishop on the square steps next to the black king, or into the
// centre onto a square without a man of its colour (pins respected).
bool CanBishopStepIntoCentre(const TChessboard& node, int square);
