#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Groups of White candidate moves for the forced-mate searches, at a node
// with White to move.  Each appends to list the moves of its group that are
// not among the first `start` entries and returns the new count.
// Moves come out as the generators write them; promotions are to a queen.

// Advances of white pawns from the sixth rank to a seventh-rank square Black
// cannot take, from which a promotion would check from a square Black cannot
// take either (pins against the white king respected).
uint8_t GenerateWhitePawnAdvances(TChessboard& node, uint8_t start, TMove* list);
// White in check: the ways out that give check, or after which (Black
// passing) a seventh-rank pawn has a safe checking promotion.
uint8_t GenerateWhiteMoves2(TChessboard& node, uint8_t start, TMove* list);
// Line pieces masked from the black king by one white man, when Black can
// take them where they stand: their moves along the line away from the king
// (between the mask and beyond) to squares Black cannot take.
uint8_t GenerateWhiteMoves3(TChessboard& node, uint8_t start, TMove* list);
// White's queen promotions on the seventh rank that keep a pin and meet a
// single check; none in double check, and none onto a square a black queen
// with at most two moves covers.
uint8_t AddWhitePawnPromotions(TChessboard& node, uint8_t start, TMove* list);
