#pragma once
#include <cstdint>

#include "board/node/Chessboard.h"

// How perft makes Black's moves.
enum class TPerftBlackMoves {
    Legal,       // GenerateBlackMoves, made without the legality test (as the deep searches do)
    PseudoLegal, // the per-square and out-of-check generators; the move maker tests legality
};

// How perft counts the moves of the last ply.
enum class TPerftLeaves {
    Made,    // each one made on the child slot and counted when its maker accepts it
    Counted, // generated and passed through the legality filters, not made (bulk counting)
};

// Leaf count of the move tree through the node protocol: every move is made
// on a copy in the child slot with MakeWhiteMove / MakeBlackMove, so the
// count checks the generators and the makers together.  A Black reply
// answered 255 counts as made and is not searched further.  With
// TPerftLeaves::Counted the last ply's moves are counted as the legality
// filters leave them; that equals the made count wherever no search cut of
// the makers applies (ordinary game positions).
uint64_t Perft(TChessboard& node, int depth, TPerftBlackMoves black = TPerftBlackMoves::Legal,
               TPerftLeaves leaves = TPerftLeaves::Made);
