#pragma once
#include <cstdint>

#include "board/node/Move.h"
#include "board/node/SquareList.h"
#include "board/predicates/figures/BlackNeighbourSquares.h"

class TChessboard;

// Square geometry and small list utilities of preselection.

// a lies strictly between b and c on a common rank, file or diagonal.
bool IsSquareBetween(int a, int b, int c);
// The squares next to both a and b, for squares two king steps apart.
void GetCommonNeighbourSquares(int a, int b, TSquareList& list);
// One listed square is next to s, or (all but the last) two steps from s
// with a common neighbour free of white men that Black does not attack.
bool AreSquaresNearOrBridged(const TChessboard& board, const uint8_t* squares, int count, int s);
// Every common neighbour of the two squares (two king steps apart) is
// attacked by White.
bool TestCommonNeighbourSquares(const TChessboard& board, int a, int b);
// Two or more white pieces moving along the ray stand on it from the black
// king outwards, whatever stands between.
bool HasWhiteBatteryOnKingRay(const TChessboard& board, int df, int dr);
// The lowest square holding a white officer; 255 when none.
uint8_t FindFirstWhiteOfficer(const TChessboard& board);
// Drops the moves from `from` that go next to s (or onto it); the new count.
uint8_t RemoveMovesNearSquare(TMove* moves, uint8_t count, int from, int s);
