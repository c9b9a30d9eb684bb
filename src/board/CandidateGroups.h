#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// Groups of White candidate moves for the forced-mate searches, at a node
// with White to move.  Each appends to list the moves of its group that are
// not among the first `start` entries and returns the new count.
// (Neutral stand-ins in board/pending.cpp until built: each adds nothing.)

// Advances of white pawns from the sixth rank.
uint8_t GenerateWhitePawnAdvances(TChessboard& node, uint8_t start, TMove* list);
// White in check: the ways out that give check or keep a promotion.
uint8_t GenerateWhiteMoves2(TChessboard& node, uint8_t start, TMove* list);
// Line pieces masked from the black king by one white man: their moves
// beyond the mask to squares Black cannot take.
uint8_t GenerateWhiteMoves3(TChessboard& node, uint8_t start, TMove* list);
// White's pawn promotions.
uint8_t AddWhitePawnPromotions(TChessboard& node, uint8_t start, TMove* list);
// Every move of the black man on the square leaves Black stalemated.
bool DoAllPieceMovesStalemate(TChessboard& node, int square);
