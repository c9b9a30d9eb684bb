#include "board/predicates/scans/GuardedFigureFreed.h"

#include "board/BoardGeometry.h"
#include "board/Chessboard.h"

namespace {

bool CanMoveOnto(const TChessboard& b, int from, int v)
{
    if (v < 0 || v >= 64 || v == from || b.m_squares[v] != EMPTY)
        return false;
    switch (PieceKind(b.m_squares[from])) {
    case KIND_KNIGHT: return geometry::IsKnightJump(from, v);
    case KIND_ROOK: return geometry::SlidesTo(b.m_squares, from, v, 0x08);
    case KIND_BISHOP: return geometry::SlidesTo(b.m_squares, from, v, 0x04);
    case KIND_QUEEN: return geometry::SlidesTo(b.m_squares, from, v, 0x0C);
    default: return false;
    }
}

} // namespace

bool IsGuardedFigureFreedBy(const TChessboard& b, int square, int entry)
{
    if (square < 0 || square >= 64 || !IsBlackPiece(b.m_squares[square]) || b.IsPinnedToBlackKing(square & 7, square >> 3))
        return false;
    const TMove& last = b.m_lastMove;
    return (last.m_from != last.m_to && CanMoveOnto(b, square, last.m_from)) || CanMoveOnto(b, square, entry);
}
