#pragma once
#include <cstdint>

class TChessboard;

// Small board questions of the forcing- and threat-move lists.

// The first white man Black can win where it stands (queens, then rooks,
// then bishops and knights, squares ascending): a cheaper unpinned black man
// takes it, the black king takes it undefended, or any taker wins it because
// White cannot take back (a lone white king does not take back against two
// or more takers); 255 when none.
uint8_t FindWinnableWhitePiece(const TChessboard& node);
// The lowest black pawn not on `file` stands on White's first three ranks,
// and beside `file` a black pawn of White's third rank has a black man that
// can go to the first-rank square of its file.
bool HasBlackPawnNearPromotion(const TChessboard& node, int file);
