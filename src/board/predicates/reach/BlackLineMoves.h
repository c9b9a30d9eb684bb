#pragma once
#include <cstdint>

#include "board/checks/MovingPieceCapture.h"
#include "board/node/Move.h"

class TChessboard;

// Black men bearing on squares and lines, for the preselection tests.

// The black man on (file, rank) is pinned against its king by a white line
// piece behind it and may not leave the line; false for a man that moves
// along the line (a rook or queen on a straight line, a bishop or queen on a
// diagonal, a pawn on the king's file with the square below it empty).
bool IsBlackKingLineBlocked(const TChessboard& node, int file, int rank);
// Appends to out the moves of the black man on `from` after which it guards
// `target`, pins respected: the king's steps onto empty squares next to the
// target that White does not attack; another man's moves after which it
// attacks the target along open lines.  The number appended.
uint8_t ListBlackMovesBlockingLine(TChessboard& node, int from, int target, TMove* out);
// Black's moves that bring a man (not from `skip`, 255 none, nor from the
// square itself) to guard (file, rank): the king's always, a pawn's unless
// it is pinned, another man's unless it is pinned.  The number written.
uint8_t ListBlackMovesGuardingSquare(TChessboard& node, int file, int rank, TMove* out, int skip);
// White's legal queen and rook moves onto a file strictly between `file`
// and the black king's, onto a square Black cannot take them on; nothing
// when the black king stands within one file of `file`.
uint8_t ListWhiteMovesBetweenFiles(TChessboard& node, int file, TMove* out);
