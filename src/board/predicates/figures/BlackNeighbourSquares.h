#pragma once

class TChessboard;

// A neighbour of the square is on the board and holds no black man: the
// black queen standing there has a step.
bool HasNeighbourSquareWithoutBlackPiece(const TChessboard& board, int file, int rank);
