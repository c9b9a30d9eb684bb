#pragma once
#include <cstdint>

class TChessboard;

// The two-rook corner ending of the first pass: two white rooks and a minor
// piece (no queen) against a black minor piece, the black king on the edge
// next to a corner or in it.

// The move trial's own deciding test of the ending.
bool TestTwoRookCornerEnding(TChessboard& board);

bool IsTwoRookCornerEnding(TChessboard& board);

// The edge rank (0 or 7) a white rook holds or can take to cage the black
// king, or 255.  rookSquare (start with 255) records the rook a search chose
// so that the file search, called next with the same byte, picks another.
uint8_t FindRookEdgeRank(const TChessboard& board, uint8_t& rookSquare);
// The same for the edge file (0 or 7).
uint8_t FindRookEdgeFile(const TChessboard& board, uint8_t& rookSquare);

// How well White's minor piece backs the corner of the edge file and rank:
// 0, 1 or 2.
int EvaluateCornerPlan(const TChessboard& board, int edgeFile, int edgeRank);
