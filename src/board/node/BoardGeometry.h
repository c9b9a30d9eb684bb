#pragma once
#include <array>
#include <bit>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "board/node/PieceCodes.h"

// Board geometry built at compile time: rays, directions between squares and
// knight jumps.  Every table is read-only after translation.
namespace geometry {

// The eight ray directions.
enum TDirection : uint8_t {
    DIR_UP = 0,         // +8, towards rank 8
    DIR_DOWN = 1,       // -8
    DIR_RIGHT = 2,      // +1, towards the h-file
    DIR_LEFT = 3,       // -1
    DIR_UP_RIGHT = 4,   // +9
    DIR_DOWN_LEFT = 5,  // -9
    DIR_UP_LEFT = 6,    // +7
    DIR_DOWN_RIGHT = 7, // -7
    DIR_NONE = 8,
    // Straight directions are 0-3, diagonal ones 4-7; d ^ 1 is the opposite of d.
    DIR_FIRST_DIAGONAL = 4,
    DIR_COUNT = 8,
};

// The number of set bits.  The build targets plain x86-64, where
// std::popcount is a call into the compiler's runtime library; the same
// count done here is inlined into the scans that use it.
constexpr int CountBits(uint64_t x)
{
    x -= (x >> 1) & 0x5555555555555555ull;
    x = (x & 0x3333333333333333ull) + ((x >> 2) & 0x3333333333333333ull);
    x = (x + (x >> 4)) & 0x0F0F0F0F0F0F0F0Full;
    return static_cast<int>((x * 0x0101010101010101ull) >> 56);
}

inline constexpr int8_t kDirStep[8] = {8, -8, 1, -1, 9, -9, 7, -7};
inline constexpr int8_t kDirFile[8] = {0, 0, 1, -1, 1, -1, -1, 1};
inline constexpr int8_t kDirRank[8] = {1, -1, 0, 0, 1, -1, 1, -1};

constexpr bool IsDiagonal(int dir) { return dir >= DIR_FIRST_DIAGONAL && dir < DIR_COUNT; }
constexpr int Opposite(int dir) { return dir ^ 1; }
// The piece bits that move along a direction: 0x08 (rook, queen) or 0x04 (bishop, queen).
constexpr uint8_t SliderBit(int dir) { return dir >= 4 ? 0x04 : 0x08; }

constexpr std::array<std::array<uint8_t, 64>, 64> BuildDirection()
{
    std::array<std::array<uint8_t, 64>, 64> t{};
    for (int a = 0; a < 64; ++a) {
        for (int b = 0; b < 64; ++b) {
            t[a][b] = DIR_NONE;
            int df = (b & 7) - (a & 7), dr = (b >> 3) - (a >> 3);
            if (a == b)
                continue;
            int sf = df > 0 ? 1 : df < 0 ? -1 : 0;
            int sr = dr > 0 ? 1 : dr < 0 ? -1 : 0;
            if (df != 0 && dr != 0 && df != dr && df != -dr)
                continue;
            for (int d = 0; d < 8; ++d)
                if (kDirFile[d] == sf && kDirRank[d] == sr)
                    t[a][b] = static_cast<uint8_t>(d);
        }
    }
    return t;
}

constexpr std::array<std::array<uint64_t, 8>, 64> BuildRayMask()
{
    std::array<std::array<uint64_t, 8>, 64> t{};
    for (int sq = 0; sq < 64; ++sq) {
        for (int d = 0; d < 8; ++d) {
            int f = sq & 7, r = sq >> 3;
            uint64_t m = 0;
            for (;;) {
                f += kDirFile[d];
                r += kDirRank[d];
                if (!OnBoard(f, r))
                    break;
                m |= uint64_t{1} << (f + 8 * r);
            }
            t[sq][d] = m;
        }
    }
    return t;
}

constexpr std::array<std::array<uint8_t, 8>, 64> BuildRayLength()
{
    const auto masks = BuildRayMask();
    std::array<std::array<uint8_t, 8>, 64> t{};
    for (int sq = 0; sq < 64; ++sq)
        for (int d = 0; d < 8; ++d)
            t[sq][d] = static_cast<uint8_t>(geometry::CountBits(masks[sq][d]));
    return t;
}

// Number of squares from a square to the board's edge along each direction.
inline constexpr std::array<std::array<uint8_t, 8>, 64> g_RayLength = BuildRayLength();
// Direction from the first square to the second when they share a file, rank
// or diagonal; DIR_NONE otherwise and for equal squares.
inline constexpr std::array<std::array<uint8_t, 64>, 64> g_Direction = BuildDirection();

// The squares beyond a square along each direction, as a set of squares.
inline constexpr std::array<std::array<uint64_t, 8>, 64> g_RayMask = BuildRayMask();

// The squares on the rays [first, end) of each square.
constexpr std::array<uint64_t, 64> BuildLineSets(int first, int end)
{
    std::array<uint64_t, 64> t{};
    for (int sq = 0; sq < 64; ++sq)
        for (int d = first; d < end; ++d)
            t[sq] |= g_RayMask[sq][d];
    return t;
}

// The squares a rook (straight) or a bishop (diagonal) would see on an empty board.
inline constexpr std::array<uint64_t, 64> g_StraightLines = BuildLineSets(DIR_UP, DIR_FIRST_DIAGONAL);
inline constexpr std::array<uint64_t, 64> g_DiagonalLines = BuildLineSets(DIR_FIRST_DIAGONAL, DIR_COUNT);

// The light squares (b1, a2, ...); a1 is dark.
inline constexpr uint64_t kLightSquares = 0x55AA55AA55AA55AAull;
// The a-file and the h-file, to keep shifted sets from wrapping round the edges.
inline constexpr uint64_t kFileA = 0x0101010101010101ull, kFileH = kFileA << 7;

// Directions with an even number step towards higher squares.
constexpr bool StepsUp(int dir) { return (dir & 1) == 0; }

// The occupied squares of a board as a set: bit s is set when squares[s] != 0.
inline uint64_t OccupiedSquares(const TPieceCode* squares)
{
#if defined(__SSE2__)
    const __m128i zero = _mm_setzero_si128();
    uint64_t empty = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(squares + 16 * i));
        empty |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, zero)))) << (16 * i);
    }
    return ~empty;
#else
    uint64_t occupied = 0;
    for (int s = 0; s < 64; ++s)
        occupied |= static_cast<uint64_t>(squares[s] != 0) << s;
    return occupied;
#endif
}

// Whether two boards hold the same 64 squares: the repetition walks ask it
// of every second ancestor, where a library compare's call and its order
// of the bytes cost more than the compare.
inline bool AreSquaresEqual(const TPieceCode* a, const TPieceCode* b)
{
    uint64_t differ = 0;
    for (int i = 0; i < 64; i += 8) {
        uint64_t x, y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        differ |= x ^ y;
    }
    return differ == 0;
}

// The squares holding a code with the given colour bit (0x40 or 0x80).
inline uint64_t SquaresWithBit(const TPieceCode* squares, TPieceCode bit)
{
#if defined(__SSE2__)
    uint64_t found = 0;
    if (bit == COLOR_BLACK || bit == COLOR_WHITE) {
        // The byte mask reads the top bit of each square; White's bit is
        // doubled up into it.
        for (int i = 0; i < 4; ++i) {
            __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(squares + 16 * i));
            if (bit == COLOR_WHITE)
                v = _mm_add_epi8(v, v);
            found |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(v))) << (16 * i);
        }
        return found;
    }
    const __m128i mask = _mm_set1_epi8(static_cast<char>(bit));
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_and_si128(_mm_loadu_si128(reinterpret_cast<const __m128i*>(squares + 16 * i)), mask);
        uint16_t zeros = static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, _mm_setzero_si128())));
        found |= static_cast<uint64_t>(static_cast<uint16_t>(~zeros)) << (16 * i);
    }
    return found;
#else
    uint64_t found = 0;
    for (int s = 0; s < 64; ++s)
        found |= static_cast<uint64_t>((squares[s] & bit) != 0) << s;
    return found;
#endif
}

// The squares holding exactly the given code.
inline uint64_t SquaresHoldingCode(const TPieceCode* squares, TPieceCode code)
{
#if defined(__SSE2__)
    const __m128i wanted = _mm_set1_epi8(static_cast<char>(code));
    uint64_t found = 0;
    for (int i = 0; i < 4; ++i) {
        __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(squares + 16 * i));
        found |= static_cast<uint64_t>(static_cast<uint16_t>(_mm_movemask_epi8(_mm_cmpeq_epi8(v, wanted)))) << (16 * i);
    }
    return found;
#else
    uint64_t found = 0;
    for (int s = 0; s < 64; ++s)
        found |= static_cast<uint64_t>(squares[s] == code) << s;
    return found;
#endif
}

// The first occupied square along a direction, -1 at the edge.
inline int FirstOnRay(uint64_t occupied, int from, int dir)
{
    uint64_t hits = g_RayMask[from][dir] & occupied;
    if (!hits)
        return -1;
    return StepsUp(dir) ? std::countr_zero(hits) : 63 - std::countl_zero(hits);
}

// The first man along a direction over `occupied` when it is a line piece
// of `colour` (COLOR_WHITE or COLOR_BLACK) that moves along it: its square,
// else -1.
inline int LinePieceFirstOnRay(const TPieceCode* squares, uint64_t occupied, int from, int dir, uint8_t colour)
{
    const int p = FirstOnRay(occupied, from, dir);
    const uint8_t need = static_cast<uint8_t>(colour | SliderBit(dir));
    return p >= 0 && (squares[p] & need) == need ? p : -1;
}

// The squares strictly between a and b, which lie on a line in direction d from a.
inline uint64_t SquaresBetween(int a, int b, int d)
{
    return g_RayMask[a][d] ^ g_RayMask[b][d] ^ (uint64_t{1} << b);
}

// Knight jumps of a square for the attack tests: the number that stay on the
// board and the valid offsets in increasing order (-17, -15, -10, -6, 6, 10,
// 15, 17), padded to eight by repeating the last one, so that a test may read
// all eight without bounds checks.
struct TKnightJumps {
    uint8_t m_nJumps;
    int8_t m_offsets[8];
};

constexpr std::array<TKnightJumps, 64> BuildKnightJumps()
{
    constexpr int8_t offsets[8] = {-17, -15, -10, -6, 6, 10, 15, 17};
    constexpr int8_t files[8] = {-1, 1, -2, 2, -2, 2, -1, 1};
    constexpr int8_t ranks[8] = {-2, -2, -1, -1, 1, 1, 2, 2};
    std::array<TKnightJumps, 64> t{};
    for (int sq = 0; sq < 64; ++sq) {
        int n = 0;
        for (int i = 0; i < 8; ++i) {
            int f = (sq & 7) + files[i], r = (sq >> 3) + ranks[i];
            if (f >= 0 && f < 8 && r >= 0 && r < 8)
                t[sq].m_offsets[n++] = offsets[i];
        }
        t[sq].m_nJumps = static_cast<uint8_t>(n);
        for (int i = n; i < 8; ++i)
            t[sq].m_offsets[i] = t[sq].m_offsets[n - 1];
    }
    return t;
}

// Knight targets in the order in which the move generators write them:
// (f-1, r-2), (f-1, r+2), (f-2, r-1), (f-2, r+1), (f+1, r-2), (f+1, r+2),
// (f+2, r-1), (f+2, r+1), off-board ones left out.
struct TKnightTargets {
    uint8_t m_nTargets;
    uint8_t m_targets[8];
};

// Targets of a stepping man by square: (f + files[i], r + ranks[i]) in
// order, off-board ones left out.
template <class TTargets>
constexpr std::array<TTargets, 64> BuildStepTargets(const int8_t (&files)[8], const int8_t (&ranks)[8])
{
    std::array<TTargets, 64> t{};
    for (int sq = 0; sq < 64; ++sq) {
        int n = 0;
        for (int i = 0; i < 8; ++i) {
            int f = (sq & 7) + files[i], r = (sq >> 3) + ranks[i];
            if (f >= 0 && f < 8 && r >= 0 && r < 8)
                t[sq].m_targets[n++] = static_cast<uint8_t>(f + 8 * r);
        }
        t[sq].m_nTargets = static_cast<uint8_t>(n);
    }
    return t;
}

constexpr std::array<TKnightTargets, 64> BuildKnightTargets()
{
    constexpr int8_t files[8] = {-1, -1, -2, -2, 1, 1, 2, 2};
    constexpr int8_t ranks[8] = {-2, 2, -1, 1, -2, 2, -1, 1};
    return BuildStepTargets<TKnightTargets>(files, ranks);
}

inline constexpr std::array<TKnightTargets, 64> g_KnightTargets = BuildKnightTargets();

// The squares a knight on each square jumps to, as sets.
constexpr std::array<uint64_t, 64> BuildKnightJumpSets()
{
    std::array<uint64_t, 64> t{};
    for (int s = 0; s < 64; ++s)
        for (int i = 0; i < g_KnightTargets[s].m_nTargets; ++i)
            t[s] |= uint64_t{1} << g_KnightTargets[s].m_targets[i];
    return t;
}

inline constexpr std::array<uint64_t, 64> g_KnightJumpSets = BuildKnightJumpSets();

// King steps in the order in which the move generators write them: the
// rank below (f, f-1, f+1), the rank above likewise, then (f-1, r) and
// (f+1, r), off-board ones left out.
struct TKingTargets {
    uint8_t m_nTargets;
    uint8_t m_targets[8];
};

constexpr std::array<TKingTargets, 64> BuildKingTargets()
{
    constexpr int8_t files[8] = {0, -1, 1, 0, -1, 1, -1, 1};
    constexpr int8_t ranks[8] = {-1, -1, -1, 1, 1, 1, 0, 0};
    return BuildStepTargets<TKingTargets>(files, ranks);
}

inline constexpr std::array<TKingTargets, 64> g_KingTargets = BuildKingTargets();

constexpr bool IsKnightJump(int a, int b)
{
    int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    return df * df + dr * dr == 5;
}

constexpr bool IsAdjacent(int a, int b)
{
    int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    return df >= -1 && df <= 1 && dr >= -1 && dr <= 1 && a != b;
}

// The first occupied square met walking from `from` (excluded) along `dir`,
// or -1 when the ray reaches the edge.
inline int FirstPieceOnRay(const TPieceCode* squares, int from, int dir)
{
    int step = kDirStep[dir];
    int s = from;
    for (int n = g_RayLength[from][dir]; n > 0; --n) {
        s += step;
        if (squares[s])
            return s;
    }
    return -1;
}

// Every square strictly between a and b is empty; a and b must share a line.
inline bool IsLineClear(const TPieceCode* squares, int a, int b)
{
    int step = kDirStep[g_Direction[a][b]];
    for (int s = a + step; s != b; s += step)
        if (squares[s])
            return false;
    return true;
}

// A man on `from` moving along the lines in sliderBits (SliderBit values,
// 0x0C for a queen) reaches t over empty squares.
inline bool SlidesTo(const TPieceCode* squares, int from, int t, uint8_t sliderBits)
{
    int d = g_Direction[from][t];
    return d != DIR_NONE && (SliderBit(d) & sliderBits) && IsLineClear(squares, from, t);
}

// One of the first n entries of a square list is the square.
inline bool ListHolds(const uint8_t* list, int n, int square)
{
    for (int i = 0; i < n; ++i)
        if (list[i] == square)
            return true;
    return false;
}

// a and b share a line (false when they do not) and every square strictly
// between them is empty, the square `vacated` counting as empty.
inline bool IsOpenLineBetween(const TPieceCode* squares, int a, int b, int vacated = -1)
{
    int d = g_Direction[a][b];
    if (d == DIR_NONE)
        return false;
    for (int s = a + kDirStep[d]; s != b; s += kDirStep[d])
        if (squares[s] && s != vacated)
            return false;
    return true;
}

// The first occupied square met stepping from (f, r) by (df, dr), the start
// excluded; -1 at the edge.
inline int FirstPieceByStep(const TPieceCode* squares, int f, int r, int df, int dr)
{
    for (f += df, r += dr; f >= 0 && f < 8 && r >= 0 && r < 8; f += df, r += dr)
        if (squares[f + 8 * r])
            return f + 8 * r;
    return -1;
}

// t lies strictly between a and b on their common line.
inline bool IsSquareStrictlyBetween(int t, int a, int b)
{
    int d = g_Direction[a][b];
    if (d == DIR_NONE || g_Direction[a][t] != d || g_Direction[t][b] != d)
        return false;
    return true;
}

// Whether pred(square) holds for a square of the box of files [f0, f1] and
// ranks [r0, r1], clipped to the board; the walk stops at the first.
template <class P>
constexpr bool AnySquareInBox(int f0, int f1, int r0, int r1, P&& pred)
{
    for (int r = r0 < 0 ? 0 : r0; r <= r1 && r < 8; ++r)
        for (int f = f0 < 0 ? 0 : f0; f <= f1 && f < 8; ++f)
            if (pred(f + 8 * r))
                return true;
    return false;
}

// The number of squares of that box for which counts(square) holds.
template <class P>
constexpr int CountSquaresInBox(int f0, int f1, int r0, int r1, P&& counts)
{
    int n = 0;
    AnySquareInBox(f0, f1, r0, r1, [&](int s) {
        n += counts(s) ? 1 : 0;
        return false;
    });
    return n;
}

} // namespace geometry

// The knight-jump table of the attack tests (see geometry::TKnightJumps).
inline constexpr std::array<geometry::TKnightJumps, 64> g_KnightJumps = geometry::BuildKnightJumps();
