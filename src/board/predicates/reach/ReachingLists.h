#pragma once
#include <cstdint>

class TChessboard;

// Black men but the king that can take on (file, rank) now, pins respected
// (pawns first), written to out.
uint8_t ListBlackPiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out);
// White men but the king that can take on (file, rank) now, pins respected
// (pawns first), written to out.
uint8_t ListWhitePiecesReachingSquareExt(TChessboard& b, int file, int rank, uint8_t* out);
// White men but the king with a move onto (file, rank) now, pins respected:
// the takers of a black man there; onto an empty square the men that go
// there, pawns by their steps (and en passant); none onto a white man.
// Written to out: at most one entry per white man, fifteen.
uint8_t ListWhitePiecesReachingSquareForOrdering(TChessboard& b, int file, int rank, uint8_t* out);
