#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Black king flight squares.
uint8_t CountBlackKingFlightSquares(const TChessboard& node);
uint8_t CollectBlackKingFlightSquares(const TChessboard& node);
uint8_t CountFlightSquaresWithSquareEmptied(TChessboard& node, int file, int rank, int square);
bool CanBlackKingReachSecondRing(TChessboard& node);
// With the king lifted, after the move on the child slot; 8 after a cut.
uint8_t TryMoveAndCountFlightSquares(TChessboard& node, const TMove& move);
// The most over Black's legal replies; 9 after a cut.
uint8_t GetMaxBlackKingFlightsAfterReply(TChessboard& node);
bool HasWhiteMoveConfiningBlackKingToEdge(TChessboard& node);
uint8_t FindDiagonalNeighbourNextToBlackKing(const TChessboard& node, int square);
