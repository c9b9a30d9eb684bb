#pragma once

class TChessboard;

// Capture and two-move reach tests of single white men.  They read the node
// only; a square is file + 8 * rank.

// A white knight, bishop, rook or queen can go to (file, rank): onto an empty
// square along an open line or by a jump (pins not tested); onto a black man
// by a legal capture, never by the king or en passant, and only when White is
// not in check or the man is the checker.  False on a white man.
bool CanWhiteOfficerTakeOnSquare(TChessboard& b, int file, int rank);

// A white line piece can travel from (fromFile, fromRank) to (toFile,
// toRank): at most one obstacle that gives way (an undefended black man,
// the white king, an unpinned white officer, or a white pawn that can leave
// the line).
bool CanWhiteLinePieceClearPath(const TChessboard& node, int fromFile, int fromRank, int toFile, int toRank);

// The rook on the square reaches (file, rank) in one move along a line the
// line walk can travel, or (bOneMove clear) in two moves through the corner
// on its own file or rank, with both legs empty and the corner not attacked
// by Black (the corner's own man is not looked at).
bool CanRookReachSquareInTwo(const TChessboard& b, int rook, int file, int rank, bool bOneMove);
// The same for a bishop: one move along a diagonal the line walk can
// travel, or two through a square of one of its diagonals (met before any
// white man, the walk ending after a black man) from which an empty diagonal
// leads to the target, the turning square not attacked by Black.
bool CanBishopReachSquareInTwo(const TChessboard& b, int bishop, int file, int rank, bool bOneMove);
