#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// Flight squares and pressure on the black king.
uint8_t CountWhiteKingFreeSquares(const TChessboard& node);
bool HasWhiteKingSafeSquare(const TChessboard& node);
// (file, rank) is the black king's square; it is emptied for the test.
bool HasKingFlightSquare(TChessboard& node, int file, int rank);
// With the black king lifted: free neighbours of (file, rank).
uint8_t CountBlackKingFlightSquaresAround(TChessboard& node, int file, int rank);
bool DoesPieceBearOnBlackKing(const TChessboard& node, int file, int rank);
// 2, 1 or 0: how a rook on the square hems the black king.
uint8_t RateRookSquareAgainstBlackKing(const TChessboard& node, int square);
bool DoesWhiteRookConfineBlackKing(TChessboard& node);
