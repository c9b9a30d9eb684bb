#pragma once
#include <cstdint>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/KingNeighbours.h"

// The black men that may have a move, as a set read from the squares in a
// few passes: the man-by-man generation asks each black man in turn, and
// near the leaves most of the pawns stand before a blocker with nothing to
// take, and the king is often walled in by its own men.  A man left out has
// no move; a man kept may still have none.
inline uint64_t BlackMenThatMayMove(const TChessboard& b)
{
    using namespace geometry;
    constexpr uint64_t kEnPassantRank = 0xFFull << 24;
    const TPieceCode* sq = b.m_squares;
    const uint64_t black = SquaresWithBit(sq, COLOR_BLACK);
    const uint64_t white = SquaresWithBit(sq, COLOR_WHITE);
    const uint64_t pawns = SquaresHoldingCode(sq, BLACK_PAWN);
    // A square of neither colour may be empty: that is enough for a push.
    const uint64_t mayBeEmpty = ~(black | white);
    // A pawn pushes or takes a white man ahead of it; on the fourth rank it
    // may take en passant a white man beside it.
    const uint64_t besideWhite = ((white & ~kFileH) << 1) | ((white & ~kFileA) >> 1);
    const uint64_t pawnsFree = (mayBeEmpty << 8) | ((white & ~kFileH) << 9) | ((white & ~kFileA) << 7) | (besideWhite & kEnPassantRank);
    uint64_t kept = (pawns & pawnsFree) | (black & ~pawns);
    // The king steps onto a neighbour free of black men; it castles only
    // from its home square.
    const int king = b.BlackKingSquare();
    if (static_cast<unsigned>(king) < 64 && king != 60 && sq[king] == BLACK_KING && !king_neighbours::NeighboursFreeOfBlackMen(king, black))
        kept &= ~(uint64_t{1} << king);
    return kept;
}
