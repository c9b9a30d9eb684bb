#pragma once
#include <bit>
#include <cstdint>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "search/short/BlackKingFreeSquares.h"

// What the mate-in-one test asks of a candidate before it makes it, on the
// board as it stands: the refusals answer true only for a move that cannot
// mate.
namespace mate_in_one {

using namespace geometry;

// A man of the kind on `from` attacks `target` over the occupied squares.
inline bool AttacksOver(int kind, int from, int target, uint64_t occupied)
{
    switch (kind) {
    case KIND_PAWN: return target - from == 8 + 1 - 2 * ((target & 7) < (from & 7)) && IsAdjacent(from, target);
    case KIND_KNIGHT: return IsKnightJump(from, target);
    case KIND_KING: return IsAdjacent(from, target);
    default: {
        const int d = g_Direction[from][target];
        return d != DIR_NONE && (kind & SliderBit(d)) && !(occupied & SquaresBetween(from, target, d));
    }
    }
}

// The board after a candidate that is not made: the mover, or the piece it
// promotes to, of `kind` on `to`, over the squares `occupied` then.
struct TAfterMove {
    const TPieceCode* m_squares;
    uint64_t m_occupied;
    int m_to;
    int m_kind;

    TPieceCode At(int s) const
    {
        if (s == m_to)
            return static_cast<TPieceCode>(COLOR_WHITE | m_kind);
        return (m_occupied >> s) & 1 ? m_squares[s] : TPieceCode{EMPTY};
    }
};

// The black man on m may not go to t: it stands on a line from its king,
// nothing between, the first man behind it a white line piece of the line's
// kind, and t off that line.  Every pin that the escape test sees is one.
inline bool IsBlackManPinnedAfter(const TAfterMove& a, int king, int m, int t)
{
    const int e = g_Direction[king][m];
    if (e == DIR_NONE || (a.m_occupied & SquaresBetween(king, m, e)) || attacker_scan::OnLineThrough(king, m, t))
        return false;
    const int p = FirstOnRay(a.m_occupied, m, e);
    const uint8_t need = static_cast<uint8_t>(COLOR_WHITE | SliderBit(e));
    return p >= 0 && (a.At(p) & need) == need;
}

// A black man not pinned steps onto the empty square t after the candidate:
// the men that the escape test asks for and in its order (a straight pawn
// step, its double step, knights, then line pieces), so that it finds one too.
inline bool CanBlackManStepOnto(const TChessboard& b, const TAfterMove& a, int king, int t)
{
    const int r = t >> 3;
    if (r <= 5) {
        int p = -1;
        if (a.At(t + 8) == BLACK_PAWN)
            p = t + 8;
        else if (r == 4 && !((a.m_occupied >> (t + 8)) & 1) && a.At(t + 16) == BLACK_PAWN)
            p = t + 16;
        if (p >= 0 && !IsBlackManPinnedAfter(a, king, p, t))
            return true;
    }
    if (b.m_nBlackKnights) {
        const TKnightTargets& jumps = g_KnightTargets[t];
        for (int i = 0; i < jumps.m_nTargets; ++i) {
            const int p = jumps.m_targets[i];
            if (a.At(p) == BLACK_KNIGHT && !IsBlackManPinnedAfter(a, king, p, t))
                return true;
        }
    }
    const bool diagonal = b.m_nBlackBishops + b.m_nBlackQueens > 0, straight = b.m_nBlackRooks + b.m_nBlackQueens > 0;
    for (int e = 0; e < DIR_COUNT; ++e) {
        if (!(IsDiagonal(e) ? diagonal : straight))
            continue;
        const int p = FirstOnRay(a.m_occupied, t, e);
        const uint8_t need = static_cast<uint8_t>(COLOR_BLACK | SliderBit(e));
        if (p >= 0 && (a.At(p) & need) == need && !IsBlackManPinnedAfter(a, king, p, t))
            return true;
    }
    return false;
}

// The candidate checks along one line only, from afar (the moved line piece
// alone, or a line it unmasks while it does not check itself), and a black
// man other than the king steps between: it does not mate.  Castling, en
// passant and one-colour play are left to the full test.  Asked after the
// flight-square pre-test, which has found the occupied squares.
[[gnu::always_inline]] inline bool LetsBlackManBlockIt(const TChessboard& b, const TMove& move, const TFlightSquares& flights)
{
    const TPieceCode* sq = b.m_squares;
    const int from = move.m_from, to = move.m_to, king = b.BlackKingSquare();
    if (!flights.m_bFound || (b.m_moveFlags & MF_ONE_COLOR_MASK))
        return false;
    const int promotion = move.m_flags & MOVE_PROMOTION_MASK;
    const int kind = promotion ? promotion : sq[from] & KIND_MASK;
    if (kind == KIND_KING && (to - from == 2 || from - to == 2))
        return false;
    if (kind == KIND_PAWN && ((from ^ to) & 7) && sq[to] == EMPTY)
        return false;
    const uint64_t occupied = ((flights.m_occupiedButKing | uint64_t{1} << king) & ~(uint64_t{1} << from)) | (uint64_t{1} << to);
    const bool direct = AttacksOver(kind, to, king, occupied);
    int checker = to;
    const int d = g_Direction[king][from];
    if (d != DIR_NONE) {
        const int p = LinePieceFirstOnRay(sq, occupied, king, d, COLOR_WHITE);
        if (p >= 0 && p != to) {
            if (direct)
                return false;
            checker = p;
        }
    }
    if (checker == to && (!direct || !(kind & (KIND_BISHOP | KIND_ROOK))))
        return false;
    const int line = g_Direction[king][checker];
    if (IsAdjacent(king, checker))
        return false;
    const TAfterMove after{sq, occupied, to, kind};
    const int step = kDirStep[line];
    for (int t = king + step; t != checker; t += step)
        if (CanBlackManStepOnto(b, after, king, t))
            return true;
    return false;
}

} // namespace mate_in_one
