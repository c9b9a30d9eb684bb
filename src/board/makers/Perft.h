#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// How perft makes Black's moves.
enum class TPerftBlackMoves {
    Legal,       // GenerateBlackMoves, made without the legality test (as the deep searches do)
    PseudoLegal, // the per-square and out-of-check generators; the move maker tests legality
};

// Leaf count of the move tree through the node protocol: every move is made
// on a copy in the child slot with MakeWhiteMove / MakeBlackMove, so the
// count checks the generators and the makers together.  A Black reply
// answered 255 counts as made and is not searched further.
uint64_t Perft(TChessboard& node, int depth, TPerftBlackMoves black = TPerftBlackMoves::Legal);
