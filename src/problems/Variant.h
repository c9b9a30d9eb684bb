#pragma once
#include <string>
#include <vector>

#include "board/node/Move.h"

// One move of a variant: the move, its text as it stood in the line (without
// check and mate marks) and its comment (empty when none).
struct TVariantMove {
    TMove m_move = {};
    std::string m_sText;
    std::string m_sComment;

    // The same move (from, to, promotion kind) with the same comment; the
    // texts are not compared, they depend on how the line was written.
    bool operator==(const TVariantMove& other) const
    {
        return m_move == other.m_move && m_sComment == other.m_sComment;
    }
};

// A named line of moves from a problem's start position, White's first move
// first.
struct TVariant {
    std::string m_sName;
    std::vector<TVariantMove> m_Moves;
};

// Numbers White's moves (the entries at even positions) "1. ", "2. ", ...
// A text that already begins with a digit other than 0 is left as it is;
// castling written with zeros is numbered like any move.
void NumberVariantMoves(TVariant& variant);
