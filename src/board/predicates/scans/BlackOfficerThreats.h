#pragma once
#include <cstdint>

#include "board/node/Move.h"

class TChessboard;

// Static threat tests on black officers; none makes a move.

// The first black officer (queens, then rooks, bishops, knights, each in
// square order) that White wins: a cheaper attacker, or no black defender
// (a lone attacker lifted for the defence test), the king beside a piece
// with one attacker counting as its defence.  255 when none.  Under the
// sweeping-rook switch only White's rooks attack.
uint8_t FindHangingBlackPiece(TChessboard& node);
// Some black officer is en prise: with bCountDefenders, more White men reach
// it than Black defends it with (one defender other than the king suffices);
// otherwise, with the white king beside it, Black does not guard it or
// another white man attacks it, and without, White attacks it.
bool IsBlackOfficerEnPrise(TChessboard& node, bool bCountDefenders);
// On the node after a black officer's move: the officer has little room of
// its own, stands where White cannot simply take it, and reaches a white
// man worth at least as much, or a safe square.
bool IsMovedBlackFigureActive(const TChessboard& node, const TMove& move);

// 64 squares, then the count.
void ListWinnableBlackOfficers(TChessboard& node, uint8_t* out);
