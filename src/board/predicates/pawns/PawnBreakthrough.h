#pragma once

#include "board/predicates/pawns/PawnPromotionThreat.h"

class TChessboard;

// The pawn breakthrough, recursively: with White to move a white pawn
// promotes decisively; with Black to move every legal reply (at least one)
// leaves such a position.  The strict form of the promotion threat.
inline bool TestMovesRecursively(TChessboard& node) { return HasPawnPromotionThreat(node, true); }

// Black to move: after each legal Black move onto square (a capture of the
// pawn that just checked) White still breaks through or promotes in time.
// True when Black has no move at all, or none onto the square.
bool DoesPawnBreakthroughSurviveCaptures(TChessboard& board, int square);

