#pragma once
#include <cstdint>

class TChessboard;

// How much room the black king has, as the confining heuristics ask it.  A
// flight square is a neighbour of the black king that holds no black man and
// that White does not attack with the king lifted (so squares behind the king
// on a white line count as attacked).  Every predicate leaves the node's
// bytes as it found them.

// More than `limit` flight squares.
bool HasMoreBlackKingFlightSquaresThan(TChessboard& node, int limit);
// The same with every flight square on the board's rim counted together as one.
bool HasMoreBlackKingFlightSquaresThanEdgeOnce(TChessboard& node, int limit);

// The rating of the king's room that the surround cut-off compares with
// `limit`: the flight-square count, lowered to 3 when four flights line up
// along a guarded line, recounted without loose black men that White can
// win, and 0 when every flight leads nowhere (each flight square's own
// flights are few).  mode is 0 (the count), 1 (the onward check) or 254
// (-2: the onward check only for a free king one or two squares over the
// limit).  bEdgeWeighted counts flight squares on the rim as half.
// bLineTakers (the surround measure of the position test) also lets a white
// queen or rook that can take the line of three hold it, while Black can win
// none of White's other queens or rooks.
int RateBlackKingFreedom(TChessboard& node, int limit, uint8_t mode, bool bEdgeWeighted, bool bLineTakers = false);

// 1 when a neighbour of the black king inside c3-f6 is not covered by White
// (king lifted), else 0.
int CountBlackKingCentralNeighbours(TChessboard& node);

// A black man beside the black king that no other black man defends and that
// White can take: with the white king next to it, by any white man reaching
// it; else by more than one white man counting batteries, one of them direct.
bool TestBlackPiecesBesideBlackKing(TChessboard& node);

// Pieces of the rating, open to tests.
namespace king_freedom {

// The squares of `set` (a subset of the black king's neighbours, the king on
// the board) in the neighbour order of king_neighbours::ListNeighboursIn:
// file outer, rank inner, each upwards; their number.
int ListBlackKingNeighboursByFile(const TChessboard& b, uint64_t set, uint8_t* out);
// Among the listed squares: a corner with two rim squares next to a corner,
// or with one such square N and another listed rim square (not a corner)
// next to N.
bool IsCornerPocket(const uint8_t* squares, int count);
// A white rook or queen stands on `file` on the black king's rank, or is the
// first man met from there upwards (another man there only ends that scan),
// or the first man met downwards.  False off the board.
bool IsFileGuardedByWhiteRookOrQueen(const TChessboard& node, int file);
// The same along `rank`, from the black king's file towards the h-file,
// then towards the a-file.
bool IsRankGuardedByWhiteRookOrQueen(const TChessboard& node, int rank);
// A black man other than the king and the pawns guards a square next to the
// black king that holds no black man (pins respected).
bool HasBlackPieceGuardNextToKing(TChessboard& node);
// Squares two steps from the black king without a black man and not attacked
// by White (the king in place); counting stops at 3.
int CountBlackKingOuterFreeSquares(const TChessboard& node);
// A white rook or queen fences the black king: it stands beside the king on
// the king's file or rank, or one file (rank) over with its file (rank) open
// to the rank (file) just past the king's, the king's own at the edge.  With
// Black to move a rook or queen beside the king counts only while it is
// covered with the king lifted and no other black man can take it (the
// cover alone when another man gives check).
bool IsBlackKingFencedByWhiteRookOrQueen(TChessboard& node);

} // namespace king_freedom
