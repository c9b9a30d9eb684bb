#pragma once
#include <cstdint>

class TChessboard;

// A white pawn can take on s (s above the second rank), en passant included
// right after the black double step, with the pin rule: a pawn pinned to its
// king captures only along the pin line.  In check only the checker counts.
bool CanWhitePawnCaptureOnSquareExt(const TChessboard& b, int s);

// An unpinned white knight can jump to (file, rank).
bool CanWhiteKnightCaptureOn(const TChessboard& b, int file, int rank);

// (a, b) is protected by a black pawn (pin-aware) or a black bishop behind it,
// and no white pawn, bishop or knight can take on it.
bool IsBlackProtectedSquareSafeFromCapture(const TChessboard& b, int a, int rank);

// No white pawn: false; one: it stands in the rectangle; more: some square of
// the rectangle holds one (bounds inclusive).
bool HasWhitePawnInRect(const TChessboard& b, int fileFrom, int rankFrom, int fileTo, int rankTo);

// With a strict edge switch, no first forced-mate cycle, and White's figures
// exactly a queen and a bishop: the edge switch becomes the surrounded-king
// assertion.  False and nothing changed otherwise.
bool SwitchEdgeToAssertForQueenBishop(TChessboard& b);

// White can take the black piece on the square now (by the king, when Black
// does not defend it, or by another piece or en passant).
bool TestWhiteKingNeighbourhoodForSquare(const TChessboard& b, int square);
