#include "board/predicates/scans/BlackSquareCover.h"

#include <algorithm>
#include <cstdlib>

#include "board/movegen/AttackerScan.h"
#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

using namespace geometry;

namespace {


// The square holds nothing for the time of a test.
class TEmptied {
public:
    TEmptied(TChessboard& b, int s) : m_b(b), m_s(s), m_code(b.m_squares[s]) { b.m_squares[s] = EMPTY; }
    ~TEmptied() { m_b.m_squares[m_s] = m_code; }
    TEmptied(const TEmptied&) = delete;
    TEmptied& operator=(const TEmptied&) = delete;

private:
    TChessboard& m_b;
    int m_s;
    TPieceCode m_code;
};

struct TCover {
    TChessboard& b;
    const TPieceCode* sq;
    int s, t;

    bool Free(int q) const { return !attacker_scan::IsPinnedFor<false>(b, s, q); }
    bool Black(int q) const { return (sq[q] & COLOR_BLACK) != 0; }
    bool White(int q) const { return (sq[q] & COLOR_WHITE) != 0; }
    bool AttackedByWhite(int q) const { return IsSquareAttackedByWhite(b, q & 7, q >> 3); }
    // From q a line piece of the given bits attacks t (q = t counts).
    bool LineFrom(int q, uint8_t bits) const { return q == t || SlidesTo(sq, q, t, bits); }

    bool King() const
    {
        if (SquareDistance(s, t) == 2) {
            for (int c = 0; c < 64; ++c)
                if (SquareDistance(c, s) == 1 && SquareDistance(c, t) == 1 && !Black(c) && !AttackedByWhite(c))
                    return true;
        }
        const int tf = t & 7, tr = t >> 3;
        if (s != 60 || b.m_blackKingChecker != NO_CHECK || !(tr == 7 || tf == 3 || tf == 5))
            return false;
        const uint8_t rights = b.CastlingRightsValue(false);
        // The castled rook stands next to the emptied e8 and looks along the
        // eighth rank or down its file.
        auto rookSees = [&](int rook) {
            TEmptied king(b, 60);
            return rook == t || ((tr == 7 || (t & 7) == (rook & 7)) && IsLineClear(sq, rook, t));
        };
        if ((tr == 7 || tf == 5) && (rights & 1) && sq[63] == BLACK_ROOK && sq[61] == EMPTY && sq[62] == EMPTY &&
            !AttackedByWhite(61) && !AttackedByWhite(62) && rookSees(61))
            return true;
        return (tr == 7 || tf == 3) && (rights & 2) && sq[56] == BLACK_ROOK && sq[57] == EMPTY && sq[58] == EMPTY &&
               sq[59] == EMPTY && !AttackedByWhite(59) && !AttackedByWhite(58) && rookSees(59);
    }

    bool Pawn() const
    {
        const int sf = s & 7, sr = s >> 3, tf = t & 7, tr = t >> 3;
        const int df = sf - tf, dr = sr - tr;
        if (tr <= 4 && std::abs(df) <= 2) {
            if (std::abs(df) == 2 && dr == 2) {
                const int m = s - 8 - df / 2;
                if (White(m) && Free(m))
                    return true;
            } else if (std::abs(df) == 1 && dr == 2) {
                if (sq[s - 8] == EMPTY && Free(s - 8))
                    return true;
            } else if (std::abs(df) == 1 && dr == 3) {
                if (sr == 6 && sq[s - 8] == EMPTY && sq[s - 16] == EMPTY && Free(s - 16))
                    return true;
            } else if (df == 0 && dr == 2) {
                if ((sf > 0 && White(s - 9) && Free(s - 9)) || (sf < 7 && White(s - 7) && Free(s - 7)))
                    return true;
            }
        }
        if (sr != 1)
            return false;
        const int p = s - 8;
        if (sq[p] == EMPTY && Free(p) && p != t) {
            // The new piece is a knight or a line piece on the promotion square.
            TEmptied pawn(b, s);
            if (IsKnightJump(p, t) || SlidesTo(sq, p, t, KIND_QUEEN))
                return true;
        }
        return (sf > 0 && White(s - 9) && s - 9 != t && Free(s - 9)) || (sf < 7 && White(s - 7) && s - 7 != t && Free(s - 7));
    }

    bool Knight() const
    {
        const TKnightJumps& jumps = g_KnightJumps[s];
        for (int i = 0; i < jumps.m_nJumps; ++i) {
            const int q = s + jumps.m_offsets[i];
            if (IsKnightJump(q, t) && !Black(q) && Free(q))
                return true;
        }
        return false;
    }

    // The line piece walks each open direction and asks from every landing
    // square whether it attacks t over empty squares.
    bool Slider(std::initializer_list<int> directions, uint8_t bits) const
    {
        for (int d : directions) {
            if (g_RayLength[s][d] == 0 || !Free(s + kDirStep[d]))
                continue;
            for (int k = 1, q = s + kDirStep[d]; k <= g_RayLength[s][d]; ++k, q += kDirStep[d]) {
                if (Black(q))
                    break;
                if (LineFrom(q, bits))
                    return true;
                if (White(q))
                    break;
            }
        }
        return false;
    }

    bool Rook() const
    {
        const int sf = s & 7, sr = s >> 3, tf = t & 7, tr = t >> 3;
        if (sf == tf || sr == tr) {
            int between = -1, count = 0;
            const int step = kDirStep[g_Direction[s][t]];
            for (int q = s + step; q != t; q += step)
                if (sq[q] && ++count == 1)
                    between = q;
            return count == 1 && White(between) && Free(between);
        }
        for (int corner : {tf + 8 * sr, sf + 8 * tr})
            if (Free(corner) && IsLineClear(sq, s, corner) && !Black(corner) && IsLineClear(sq, corner, t))
                return true;
        return false;
    }

    // A line piece steps off the line to t and uncovers the black piece of
    // `behind` bits beyond it.
    bool Uncovers(uint8_t lineBits, std::initializer_list<int> steps) const
    {
        const int d = g_Direction[t][s];
        if (d == DIR_NONE || SliderBit(d) != lineBits || !IsLineClear(sq, s, t))
            return false;
        const int p = FirstPieceOnRay(sq, s, d);
        if (p < 0 || (sq[p] & (COLOR_BLACK | lineBits)) != (COLOR_BLACK | lineBits))
            return false;
        for (int dir : steps)
            if (g_RayLength[s][dir] > 0 && !Black(s + kDirStep[dir]) && Free(s + kDirStep[dir]))
                return true;
        return false;
    }

    // A king, pawn or knight steps off the line between t and a black line
    // piece behind it.
    bool StepsOffLine() const
    {
        const int d = g_Direction[t][s];
        if (d == DIR_NONE || !IsLineClear(sq, s, t))
            return false;
        const bool bDiagonal = IsDiagonal(d);
        const bool bHas = bDiagonal ? b.m_nBlackBishops + b.m_nBlackQueens : b.m_nBlackRooks + b.m_nBlackQueens;
        const int sf = s & 7, sr = s >> 3;
        if (!bHas || !(bDiagonal ? IsBishopLineAttackedFrom(sq, sf, sr, kDirFile[d], kDirRank[d])
                                 : IsRookLineAttackedFrom(sq, sf, sr, kDirFile[d], kDirRank[d])))
            return false;
        TMove moves[32];
        const int n = b.GenerateBlackMovesFromSquare(s, moves);
        const bool bKing = sq[s] == BLACK_KING;
        for (int i = 0; i < n; ++i) {
            const int to = moves[i].m_to;
            if (!bKing && !Free(to))
                continue;
            const bool bLeaves = bDiagonal ? !IsSquareStrictlyBetween(to, s, t)
                                           : (kDirFile[d] == 0 ? (to & 7) != sf : (to >> 3) != sr);
            if (!bLeaves)
                continue;
            if (!bKing)
                return true;
            TEmptied king(b, s);
            if (!IsSquareCoveredByWhite(b, to & 7, to >> 3))
                return true;
        }
        return false;
    }
};

} // namespace

bool CanBlackPieceCoverSquareInOneMove(TChessboard& node, int from, int target)
{
    if (from < 0 || from > 63 || target < 0 || target > 63 || from == target)
        return false;
    TCover c{node, node.m_squares, from, target};
    switch (node.m_squares[from]) {
    case BLACK_KING: return c.King() || c.StepsOffLine();
    case BLACK_PAWN: return c.Pawn() || c.StepsOffLine();
    case BLACK_KNIGHT: return c.Knight() || c.StepsOffLine();
    case BLACK_BISHOP:
        return c.Slider({DIR_DOWN_LEFT, DIR_UP_LEFT, DIR_DOWN_RIGHT, DIR_UP_RIGHT}, KIND_BISHOP) ||
               (node.m_nBlackRooks + node.m_nBlackQueens && c.Uncovers(KIND_ROOK, {DIR_UP_RIGHT, DIR_DOWN_LEFT, DIR_UP_LEFT, DIR_DOWN_RIGHT}));
    case BLACK_ROOK:
        return c.Rook() || (node.m_nBlackBishops + node.m_nBlackQueens && c.Uncovers(KIND_BISHOP, {DIR_UP, DIR_DOWN, DIR_RIGHT, DIR_LEFT}));
    case BLACK_QUEEN:
        return c.Slider({DIR_DOWN_LEFT, DIR_LEFT, DIR_UP_LEFT, DIR_DOWN, DIR_UP, DIR_DOWN_RIGHT, DIR_RIGHT, DIR_UP_RIGHT}, KIND_QUEEN);
    default: return false;
    }
}
