#pragma once

class TChessboard;

// A move of the black man on (file, rank) off the line of (dx, dy) (pins
// respected, as ListBlackPieceMovesOffLine lists them) after which that man
// no longer bears on the square: DoesBlackMoveAttackSquare answers 0, no
// direct attack from its new square and no line it uncovers.
bool HasBlackMoveAvoidingSquareTest(TChessboard& b, int file, int rank, int dx, int dy, int square);
