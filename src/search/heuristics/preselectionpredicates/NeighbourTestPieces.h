#pragma once
#include <cstdint>

class TChessboard;

// The white officers, in square order, whose square passes the
// neighbourhood test of their kind (bishop: TestLinesThroughNeighboursDeep,
// rook: IsWhiteRookTrapped, queen: TestLinesThroughNeighbours, knight:
// IsWhiteKnightTrapped); their squares go to out when given.
// Their number.
uint8_t ListWhitePiecesPassingNeighbourTests(TChessboard& node, uint8_t* out);
