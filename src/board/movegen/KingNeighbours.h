#pragma once
#include <array>
#include <cstdint>

#include "board/node/BoardGeometry.h"
#include "board/node/Chessboard.h"
#include "board/movegen/AttackTests.h"

// The neighbours of a king's square that lie on the board, visited file
// offset outer and rank offset inner, each from -1 to +1, and which of them
// a king may step to.
namespace king_neighbours {

// The squares a king on each square steps to, as sets.
constexpr std::array<uint64_t, 64> BuildKingStepSets()
{
    std::array<uint64_t, 64> t{};
    for (int s = 0; s < 64; ++s)
        for (int df = -1; df <= 1; ++df)
            for (int dr = -1; dr <= 1; ++dr) {
                const int f = (s & 7) + df, r = (s >> 3) + dr;
                if ((df || dr) && f >= 0 && f < 8 && r >= 0 && r < 8)
                    t[s] |= uint64_t{1} << (f + 8 * r);
            }
    return t;
}
inline constexpr std::array<uint64_t, 64> kKingStepSets = BuildKingStepSets();

// Calls visit(f, r) for each neighbour of (sf, sr) until one answers true;
// whether one did.
template <class F>
bool AnyNeighbour(int sf, int sr, F&& visit)
{
    for (int f = sf - 1; f <= sf + 1; ++f)
        for (int r = sr - 1; r <= sr + 1; ++r)
            if (f >= 0 && f < 8 && r >= 0 && r < 8 && (f != sf || r != sr) && visit(f, r))
                return true;
    return false;
}

// The number of neighbours of (sf, sr) for which counts(f, r) holds.
template <class F>
int CountNeighbours(int sf, int sr, F&& counts)
{
    int n = 0;
    AnyNeighbour(sf, sr, [&](int f, int r) {
        n += counts(f, r) ? 1 : 0;
        return false;
    });
    return n;
}

// No white man stands on (f, r) and Black does not attack it.
inline bool IsFreeForWhiteKing(const TChessboard& b, int f, int r)
{
    return !(b.m_squares[f + 8 * r] & COLOR_WHITE) && !IsSquareAttackedByBlack(b, f, r);
}

// No black man stands on (f, r) and White does not attack it.
inline bool IsFreeForBlackKing(const TChessboard& b, int f, int r)
{
    return !(b.m_squares[f + 8 * r] & COLOR_BLACK) && !IsSquareAttackedByWhite(b, f, r);
}

// The neighbours of `square` (on the board) that none of the black men
// `blackMen` stands on: where a black king there may step, its attacks
// aside.
inline uint64_t NeighboursFreeOfBlackMen(int square, uint64_t blackMen)
{
    return kKingStepSets[square] & ~blackMen;
}
inline uint64_t NeighboursFreeOfBlackMen(const TChessboard& b, int square)
{
    return NeighboursFreeOfBlackMen(square, geometry::SquaresWithBit(b.m_squares, COLOR_BLACK));
}

// The neighbours of (sf, sr) for which IsFreeForBlackKing holds, as a set:
// White's attacks on all of them are found at once.
inline uint64_t BlackKingFreeNeighbours(const TChessboard& b, int sf, int sr)
{
    uint64_t open = 0;
    if (sf >= 0 && sf < 8 && sr >= 0 && sr < 8) {
        open = NeighboursFreeOfBlackMen(b, sf + 8 * sr);
    } else {
        AnyNeighbour(sf, sr, [&](int f, int r) {
            if (!(b.m_squares[f + 8 * r] & COLOR_BLACK))
                open |= uint64_t{1} << (f + 8 * r);
            return false;
        });
    }
    return open ? open & ~SquaresAttackedByWhiteAmong(b, open) : 0;
}

// Writes the squares of the set that neighbour (sf, sr) to out in the
// neighbour order; their number.
inline int ListNeighboursIn(uint64_t set, int sf, int sr, uint8_t* out)
{
    int n = 0;
    if (!set)
        return 0;
    AnyNeighbour(sf, sr, [&](int f, int r) {
        if (set >> (f + 8 * r) & 1)
            out[n++] = static_cast<uint8_t>(f + 8 * r);
        return false;
    });
    return n;
}

} // namespace king_neighbours
