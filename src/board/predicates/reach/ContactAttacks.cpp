#include "board/predicates/reach/ContactAttacks.h"

#include <cstdlib>

#include "board/BoardScratch.h"
#include "board/Chessboard.h"

bool IsPieceAttackedByMarkedPiece(const TChessboard& node, int square, const uint8_t* marks)
{
    if (square < 0 || square > 63)
        return false;
    const int value = board_scratch::PieceValueOf(node.m_squares[square]);
    for (int q = 0; q < 64; ++q) {
        const TPieceCode code = node.m_squares[q];
        if (q == square || !marks[q] || code == EMPTY || board_scratch::PieceValueOf(code) < value)
            continue;
        const int df = std::abs((q & 7) - (square & 7)), dr = std::abs((q >> 3) - (square >> 3));
        bool bTouches = false;
        switch (PieceKind(code)) {
        case KIND_KING:
        case KIND_QUEEN: bTouches = df <= 1 && dr <= 1; break;
        case KIND_BISHOP: bTouches = df == 1 && dr == 1; break;
        case KIND_ROOK: bTouches = df + dr == 1; break;
        case KIND_KNIGHT: bTouches = df + dr == 3 && df != 0 && dr != 0; break;
        default: break;
        }
        if (bTouches)
            return true;
    }
    return false;
}
