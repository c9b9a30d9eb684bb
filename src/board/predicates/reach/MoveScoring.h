#pragma once
#include <cstdint>

#include "board/Move.h"

class TChessboard;

// White's moves against a lone rook defence: each is made on the child slot
// and scored (signed) -128 when it mates, -64 when it wins the rook and the
// queen is safe, -32 for a double check or a check by a queen Black cannot
// take, 127 when the move maker refuses it; any other score is left as the
// caller wrote it.  The list is sorted ascending (stable) and the number of
// moves the maker accepted is returned.
uint8_t ScoreWhiteMovesAgainstRookDefence(TChessboard& node, TMove* moves, uint8_t count);

// The balance of piece classes on the listed squares (pawn 1, minor 2, or 3
// with no queen or rook on the board and bKeepMinorClass 0, rook 3, queen 4,
// king 5): the best class White can win less, when that is smaller, the best
// class Black attacks.  flags[i] 0: White wins a man Black does not attack;
// otherwise only a white pawn's capture, or a cheap man's capture of the
// black queen (class 5), counts.  In check only squares next to the white
// king that Black does not cover count for White.
int8_t ScoreCapturesOfKeySquares(TChessboard& node, uint8_t count, const uint8_t* squares, const uint8_t* flags,
                                 uint8_t bKeepMinorClass);
