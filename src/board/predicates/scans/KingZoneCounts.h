#pragma once
#include <cstdint>

class TChessboard;
struct TMove;

// Counts and paths around the two kings.

// Black men but the king within two squares of the black king.
uint8_t CountBlackPiecesNearBlackKing(const TChessboard& b);
// Neighbours of the white king, with the king lifted, that hold no white
// man and that Black does not attack.
uint8_t CountWhiteKingFlightSquares(TChessboard& b);
// The knight moves from (file, rank) onto squares without a black man from
// which a knight checks the white king; none from a square at an odd or a
// long way (file and rank distance summed above 6) from the king.
uint8_t ListBlackKnightChecks(const TChessboard& b, int file, int rank, TMove* out);
// With the man on `ignored` lifted and White's check forgotten: the white
// king steps onto (file, 0) safely, or a white man reaches it.
bool CanWhiteReachFirstRankSquare(TChessboard& b, int file, int ignored);
// The men strictly between the two squares along their line (or the
// sign-stepped path): 8 for a black man Black defends or a blocked white
// pawn, 1 for any other.
uint8_t CountObstaclesOnLine(const TChessboard& b, int ff, int fr, int tf, int tr);
// The cost of the black king's way to the square: 0 within two squares,
// else the obstacles on the square's file (near files) or rank from two
// steps out.
uint8_t GetBlackKingPathCost(const TChessboard& b, int file, int rank);
// The square is on or beside the black king's file or rank and within
// three squares, or its path costs less than 3.
bool IsSquareInBlackKingReach(const TChessboard& b, int file, int rank);
