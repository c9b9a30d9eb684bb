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
// does not defend it, or by another piece or en passant; in check from
// elsewhere only the king): CanWhiteCaptureOnSquare with nothing lifted
// (board/predicates/WhiteCaptureTests.cpp).  The short queen searches ask it
// whether a black man can hold a square: whether White can take it there.
bool TestWhiteKingNeighbourhoodForSquare(const TChessboard& b, int square);

// Black has one queen (the first from a1), on a diagonal through the last
// move's from-square (or on it), and White can take it now.
bool IsSingleBlackQueenOnLastMoveDiagonal(const TChessboard& b);
// A black bishop (not a queen) stands diagonally next to (file, rank).
bool HasBlackBishopDiagonallyAdjacent(const TChessboard& b, int file, int rank);
// A black man moving from s to t keeps its king covered and is not lost there.
bool IsBlackMoveTargetSafe(TChessboard& b, int from, int to);
// A white pawn on (a, rank - 1) with no white man diagonally beside it
// below and no black man beside (a, rank).
bool IsWhitePawnBelowInert(const uint8_t* squares, int a, int rank);
// A black pawn on files fileFrom..fileTo from rankFrom up to the seventh rank.
bool HasBlackPawnInFileRange(const uint8_t* squares, int fileFrom, int rankFrom, int fileTo);
