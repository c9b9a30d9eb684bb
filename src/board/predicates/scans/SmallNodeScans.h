#pragma once
#include <cstdint>

class TChessboard;

// Small yes/no scans of one node for reply ordering, the position tests and
// preselection; none makes a move.  Distance is the larger of the file and
// rank differences.

// A neighbour of the square that no black man reaches is reached by the
// white queen and another white man.
bool HasQueenCoveredSquareNextTo(const TChessboard& node, int file, int rank);
// A white rook or queen stands behind the square on its file (or rank), on
// the far side from the black king, with the way to the king's neighbour
// rank (file) free.
bool IsSquareBackedByWhiteRook(const TChessboard& node, int file, int rank);
// The man on the square (or, for no black officer, the square) is near
// enough to the white king to matter, by its kind.
bool IsSquareNearWhiteKing(const TChessboard& node, int file, int rank);
// x strictly between x1 and x2, y strictly between y1 and y2.
bool IsPointInsideRectangle(int x, int y, int x1, int y1, int x2, int y2);
// The same side moved the man straight back two plies later.
bool IsLastMoveReversal(const TChessboard& node);
// The last move started or ended on the black king's square of the root.
bool DoesLastMoveTouchRootBlackKingSquare(const TChessboard& node);
// A white knight, a bishop on the black king's file or rank, or a rook on
// its diagonal masks a white line piece aimed at the black king.
bool CanWhiteUnmaskCheck(const TChessboard& node);
// A white rook or queen on the square's rank or file with at most one man between.
bool IsSquareOnWhiteMajorLine(const TChessboard& node, int file, int rank);
// Black has several officers, or one that was not just promoted (at the
// root it always counts).
bool HasEstablishedBlackOfficer(const TChessboard& node);
// The first man on the square's rank toward the black king's file, when it
// is a black man pinned to its king on a file or diagonal; else 0.
uint8_t FindPinnedBlackPieceOnRank(const TChessboard& node, int square);
// The black man on the square attacks a white man within two squares of
// the black king.
bool CanBlackPieceHitWhitePieceNearKing(const TChessboard& node, int square);
// The black man on the square can take a white piece other than the king
// and the pawns (sliders look past the white king and pawns).
bool CanBlackPieceCaptureWhitePiece(const TChessboard& node, int square);
// After a Black capture of a white man that bore on the black king's
// neighbourhood (White not in check): White can take back with a man of its
// kind (a line piece sharing its lines; for a pawn also a bishop or queen),
// or with a pawn on the seventh rank.
bool CanWhiteRecaptureLikeForLike(const TChessboard& node);
