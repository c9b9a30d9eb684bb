#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// The black king's neighbourhood, read off the squares.

// A pawn ending for White (pawns and at most one minor piece) in which the
// black king has at most one own man beside it (none in a corner).
bool HasBlackKingFewOwnNeighboursInPawnEnding(const TChessboard& node);
// The black king has few own men beside it: none in a corner, at most one
// on an edge, at most three elsewhere.
bool HasBlackKingFewOwnNeighbours(const TChessboard& node);
// The black king stands on an edge near a corner, and the square diagonally
// in from that corner is empty and not attacked by White.
bool IsBlackKingCornerPocketFree(const TChessboard& node);
// Black's material summed from the squares: a pawn counts one, another man
// but the king its value; a man pinned on a line to its king and a knight
// with a square free of black men are left out.
uint16_t CountBlackMaterialNotAttacked(const TChessboard& node);
// Black has more than eight men and they crowd the squares within two files
// and ranks of its king: two own men beside it that hold (White reaches each
// at most once, or Black defends it as often) and two own men two squares
// away, closing off three of the four sides together; or seven of those
// squares taken, three by black men and two of them beside the king.
bool IsBlackKingCrowdedIn(const TChessboard& node);
