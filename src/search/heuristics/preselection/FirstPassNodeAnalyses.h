#pragma once
#include <cstdint>

class TChessboard;

// Node values of the first preselection pass around the black king.

// White pieces attacking (Reach: able to move to) the black king's
// neighbour squares, summed over the squares.
int CountWhiteAttacksAroundBlackKing(const TChessboard& node);
// The first black bishop from a1 upwards, 255 when Black has none.
uint8_t FindBlackBishopSquare(const TChessboard& node);
int CountWhiteReachAroundBlackKing(const TChessboard& node);
// Empty squares on the diagonal through the square (a diagonal of the black
// king): towards the king up to the first man, and away to the first man or
// the edge.
int CountFreeSquaresOnKingDiagonal(const TChessboard& node, int square);
// White's last two moves were rook moves shuttling back (a1-h1, then
// h3-a3) with both rooks still there: the earlier move's target in the high
// byte, the later one's in the low byte; 0 otherwise.
uint16_t FindWhiteRookShuttle(const TChessboard& node);
