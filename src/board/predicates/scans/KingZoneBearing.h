#pragma once
#include <cstdint>

struct TSquareList;
class TChessboard;

// Pressure on the black king's zone and its freedom; the node is only read
// (the black king's byte emptied for a flight count is written back).

// The white man on the square bears on the black king's zone, by its kind.
bool DoesWhitePieceBearOnBlackKingZone(const TChessboard& node, int square);
uint8_t CountWhiteQueensNearBlackKing(const TChessboard& node);
uint8_t CountWhiteMajorPiecesNearBlackKing(const TChessboard& node);
uint8_t CountWhiteMinorPiecesNearBlackKing(const TChessboard& node);
// In a queen (or lone pawn) ending against a black queen and pawns: the
// black king has too few flights to help them.  True outside such endings.
bool IsBlackKingConfinedInQueenEnding(TChessboard& node);
// The black king, stepping from (file, rank) over squares White does not
// attack, reaches within n steps a square with more than three flights.
bool CanBlackKingReachSafeSquareInMoves(TChessboard& node, int n, int file, int rank);
// A white king or a pawn of either colour on the files next to `file` (and
// on it) within the first n ranks.
bool HasKingOrPawnNearFileBelowRank(const TChessboard& node, int file, int n);
// Listed squares up to a3 whose square below lies within two of the black king.
uint8_t CountSquaresNearBlackKing(const TChessboard& node, const TSquareList& list);
// A square next to the white king holds no white man and is not attacked by
// Black once the king has left its square: a square the king could flee to.
bool HasUnattackedSquareNextToWhiteKing(TChessboard& node);
// A black knight a knight's move from the square (at an even distance of at
// most six from the white king, holding no knight) has a step that checks
// the white king, and White does not attack the knight.
bool CanBlackKnightReachWhiteKing(const TChessboard& node, int square);
// White in check, the square on the first two ranks: the first-rank square C
// of its file (or a neighbour holding a white man) is off the white king's
// lines, the king cannot simply take the man on the square, the last move's
// target bears on C (covering C when next to it), and the king is far from C
// or every square next to both is attacked by Black.
bool CanPawnBeBlockedNearWhiteKing(TChessboard& node, int square);
