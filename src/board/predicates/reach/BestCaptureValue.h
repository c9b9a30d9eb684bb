#pragma once
#include <algorithm>
#include <cstdint>

#include "board/BoardScratch.h"
#include "board/Chessboard.h"

// The value of the best man of the other side that side S can take at once:
// with S to move and in check, the men beside S's king it may take, or the
// checker when S can take it; otherwise the other side's officers S can take
// (beside a checked king only by the king).  S gives
//   IsToMove(node), Checker(node)     S to move, the checker of S's king
//   IsVictim(code)                    a man of the other side
//   KingTakes(node, s)                S's king takes on s (beside it) safely
//   Takes(node, s)                    any man of S takes on s, en passant too
// Each test leaves the node as it was.
template <class S>
uint8_t BestCaptureValueFor(TChessboard& node)
{
    using board_scratch::PieceValueOf;
    const int checker = S::Checker(node);
    int best = 0;
    if (S::IsToMove(node) && checker != NO_CHECK) {
        for (int s = 0; s < 64; ++s)
            if (S::IsVictim(node.m_squares[s]) && S::KingTakes(node, s))
                best = std::max(best, PieceValueOf(node.m_squares[s]));
        if (checker == DOUBLE_CHECK)
            return static_cast<uint8_t>(best);
        const int checkerValue = PieceValueOf(node.m_squares[checker]);
        if (best >= checkerValue)
            return static_cast<uint8_t>(best);
        return static_cast<uint8_t>(S::Takes(node, checker) ? checkerValue : best);
    }
    for (int s = 0; s < 64; ++s) {
        const TPieceCode code = node.m_squares[s];
        const int kind = code & KIND_MASK;
        if (!S::IsVictim(code) || kind == KIND_KING || kind == KIND_PAWN)
            continue;
        const bool bOnlyKing = checker != NO_CHECK && checker != s;
        if (bOnlyKing ? S::KingTakes(node, s) : S::Takes(node, s))
            best = std::max(best, PieceValueOf(code));
    }
    return static_cast<uint8_t>(best);
}
