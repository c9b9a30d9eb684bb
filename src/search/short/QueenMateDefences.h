#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"
#include "board/node/Move.h"

// Black's defences in the short queen-mate searches.

// Black to move: every move of the list is made on the child slot and given
// a signed score in its score byte (127 when the maker refuses it, -128 when
// it mates White); the list is then sorted ascending by that score (stable)
// and the number of moves the maker accepted is answered.  255 at once (the
// list half-scored) when a move cuts the line or IsGoodBlackDefence holds
// for it.
uint8_t ScoreAndSortBlackDefences(TChessboard& node, uint8_t count, TMove* moves);
// On the child just after a Black reply: the reply refutes White's try
// without further search (seven tests in order; a
// check or far rook that White can take decides nothing by itself).
bool IsGoodBlackDefence(TChessboard& child);
// The stronger test of the forced win lines: a check by a black rook White
// cannot take, a lone far black rook or queen White cannot take, or the
// line's target pawn moving off with no mate in one refute as well; two far
// heavy men alone do not.
bool IsStrongBlackDefence(TChessboard& child);
// ScoreAndSortBlackDefences with the stronger test.
uint8_t ScoreAndCountBlackDefences(TChessboard& node, uint8_t count, TMove* moves);
