#pragma once
#include <cstdint>

class TChessboard;

// The approach test of the long forced-mate lines, run where nine plies of
// quicker-mate search found nothing: a white rook or queen steps onto the
// files or ranks next to the black king (from off them), safely or as a
// check that Black cannot meet by taking the piece, threatening mate in
// four when it gives no check, and every legal Black reply is mated within
// nine plies.  True then (the node is mated within eleven plies); false
// with ten plies or fewer left, or when no such move is found.  Writes only
// the node's child slots.
bool QuickMateByRookOrQueenNearKing(TChessboard& node);

// The weighted count of the men met on the way from (file, rank) towards the
// black king, stopping at its neighbourhood: 0 within two king steps of the
// king; a white pawn or a black man counts 2, any other man 1.
int CountObstaclesTowardBlackKing(const TChessboard& node, int file, int rank);

// Whether (file, rank) lies on a file or rank at most one from the black
// king's and near it: within three king steps, or with fewer than three
// obstacles on the way.
bool IsSquareNearBlackKingLines(const TChessboard& node, int file, int rank);
