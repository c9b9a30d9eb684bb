#pragma once
#include <array>
#include <cstdint>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/node/MoveWriting.h"
#include "board/movegen/PieceMoveGenerators.h"

// The moves of one man by kind, inline so that the square-by-square
// generator runs them without a call per man.
namespace piece_moves {

using namespace geometry;
using move_writing::Put;
using move_writing::PutPromotions;

// The offset from a square to the last square of each of its rays (0 for a
// ray off the board): one signed byte read per ray instead of the length
// times the step.
constexpr std::array<std::array<int8_t, 8>, 64> BuildRayEndOffsets()
{
    std::array<std::array<int8_t, 8>, 64> t{};
    for (int sq = 0; sq < 64; ++sq)
        for (int d = 0; d < 8; ++d)
            t[sq][d] = static_cast<int8_t>(kDirStep[d] * g_RayLength[sq][d]);
    return t;
}
inline constexpr std::array<std::array<int8_t, 8>, 64> kRayEndOffsets = BuildRayEndOffsets();

// One ray of a slider: empty squares, then the first piece when it belongs to
// the other side, written from `o` on; returns the end of the moves.  The
// square and the move's word step along together, and the rays of one man
// chain through the pointer rather than a count turned back into one.
inline TMove* SlideRay(const TPieceCode* sq, int from, int dir, TPieceCode enemy, TMove* o)
{
    const int step = kDirStep[dir];
    const TPieceCode* p = sq + from;
    const TPieceCode* const end = p + kRayEndOffsets[from][dir];
    uint32_t word = static_cast<uint32_t>(from) | (static_cast<uint32_t>(from) << 8);
    const uint32_t wordStep = static_cast<uint32_t>(step) << 8;
    while (p != end) {
        p += step;
        word += wordStep;
        const TPieceCode code = *p;
        if (code) {
            if (code & enemy)
                move_writing::PutWord(o++, word);
            break;
        }
        move_writing::PutWord(o++, word);
    }
    return o;
}

inline uint8_t RookMoves(const TPieceCode* sq, int from, TPieceCode enemy, TMove* out)
{
    TMove* o = SlideRay(sq, from, DIR_UP, enemy, out);
    o = SlideRay(sq, from, DIR_DOWN, enemy, o);
    o = SlideRay(sq, from, DIR_RIGHT, enemy, o);
    return static_cast<uint8_t>(SlideRay(sq, from, DIR_LEFT, enemy, o) - out);
}

inline uint8_t BishopMoves(const TPieceCode* sq, int from, TPieceCode enemy, TMove* out)
{
    TMove* o = SlideRay(sq, from, DIR_UP_RIGHT, enemy, out);
    o = SlideRay(sq, from, DIR_UP_LEFT, enemy, o);
    o = SlideRay(sq, from, DIR_DOWN_RIGHT, enemy, o);
    return static_cast<uint8_t>(SlideRay(sq, from, DIR_DOWN_LEFT, enemy, o) - out);
}

inline uint8_t KnightMoves(const TPieceCode* sq, int from, TPieceCode own, TMove* out)
{
    const TKnightTargets& t = g_KnightTargets[from];
    int n = 0;
    for (int i = 0; i < t.m_nTargets; ++i)
        if (!(sq[t.m_targets[i]] & own))
            Put(out + n++, from, t.m_targets[i]);
    return static_cast<uint8_t>(n);
}

// The node was reached by the move from `from` to `to`.  Inline so that the
// pawn generator, which asks it on the en-passant rank, needs no call.
inline bool IsLastMoveFromTo(const TChessboard& b, int from, int to)
{
    return b.m_pParent != nullptr && b.m_lastMove.m_from == from && b.m_lastMove.m_to == to;
}

// A pawn's pushes (unless kCapturesOnly), captures and en-passant captures
// (kWhite its colour).
template <bool kWhite, bool kCapturesOnly = false>
[[gnu::always_inline]] inline uint8_t PawnMoves(const TChessboard& b, int f, int r, TMove* out)
{
    constexpr int forward = kWhite ? 8 : -8;
    constexpr int startRank = kWhite ? 1 : 6, lastStepRank = kWhite ? 6 : 1, enPassantRank = kWhite ? 4 : 3;
    constexpr TPieceCode enemy = kWhite ? COLOR_BLACK : COLOR_WHITE;
    constexpr TPieceCode enemyPawn = kWhite ? BLACK_PAWN : WHITE_PAWN;
    const TPieceCode* sq = b.m_squares;
    int s = f + 8 * r, n = 0;
    if (kCapturesOnly) {
        if (kWhite ? r > 6 : r < 1)
            return 0;
    } else if (sq[s + forward] == EMPTY) {
        if (r == lastStepRank) {
            n += PutPromotions(out, s, s + forward);
        } else {
            Put(out + n++, s, s + forward);
            if (r == startRank && sq[s + 2 * forward] == EMPTY)
                Put(out + n++, s, s + 2 * forward);
        }
    }
    for (int side = -1; side <= 1; side += 2) {
        if (f + side < 0 || f + side > 7)
            continue;
        int to = s + forward + side;
        if (sq[to] & enemy) {
            if (r == lastStepRank)
                n += PutPromotions(out + n, s, to);
            else
                Put(out + n++, s, to);
        }
        if (r == enPassantRank && sq[s + side] == enemyPawn && piece_moves::IsLastMoveFromTo(b, s + side + 2 * forward, s + side))
            Put(out + n++, s, to);
    }
    return static_cast<uint8_t>(n);
}
// A king's steps onto squares that do not hold a man of `own`; with
// bCapturesOnly, only onto squares holding a man of the other side.
inline int KingSteps(const TPieceCode* sq, int f, int r, TPieceCode own, bool bCapturesOnly, TMove* out)
{
    const int from = f + 8 * r;
    const TPieceCode enemy = own == COLOR_WHITE ? COLOR_BLACK : COLOR_WHITE;
    const TKingTargets& t = g_KingTargets[from];
    int n = 0;
    for (int i = 0; i < t.m_nTargets; ++i) {
        TPieceCode code = sq[t.m_targets[i]];
        if (bCapturesOnly ? (code & enemy) != 0 : (code & own) == 0)
            Put(out + n++, from, t.m_targets[i]);
    }
    return n;
}

} // namespace piece_moves
