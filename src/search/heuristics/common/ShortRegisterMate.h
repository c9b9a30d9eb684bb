#pragma once
#include <cstdint>

class TChessboard;

// The 2-3-ply short solver with its register stores.
bool SolveShortWithRegister(TChessboard& node);
// The lines of White's rooks and queens that reach the black king's
// neighbourhood: a file or rank each for rooks and queens, a diagonal more
// for each queen.  0 without a white rook or queen.
uint8_t CountHeavyPieceLinesAtBlackKing(const TChessboard& node);
