#pragma once
#include <cstdint>

class TChessboard;

// Black men but the king that can take on (file, rank) now, pins respected
// (pawns first), written to out.
uint8_t ListBlackPiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out);
// White men but the king that can take on (file, rank) now, pins respected
// (pawns first), written to out.
uint8_t ListWhitePiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out);
