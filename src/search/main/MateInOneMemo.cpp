#include "search/main/MateInOneMemo.h"

#include <array>
#include <cstdint>
#include <cstring>
#if defined(__SSE2__)
#include <emmintrin.h>
#include <tmmintrin.h>
#endif
#if defined(__SSE2__) && defined(__GNUC__) && defined(__x86_64__)
#include <immintrin.h>
#endif

#include "board/node/Chessboard.h"
#include "board/node/SpecialHeuristics.h"
#include "search/main/PackedBoardTable.h"
#include "search/short/ShortSolvers.h"

namespace {

// The codes a search node holds, each packed to a distinct nibble by the
// top four bits of the 16-bit product code * kNibbleMultiplier (empty
// stays 0).  A board holding any other code is not kept.
constexpr TPieceCode kPackedCodes[] = {
    EMPTY,       WHITE_KING,  WHITE_PAWN,  WHITE_BISHOP, WHITE_ROOK, WHITE_QUEEN, WHITE_KNIGHT,
    BLACK_KING,  BLACK_PAWN,  BLACK_BISHOP, BLACK_ROOK, BLACK_QUEEN, BLACK_KNIGHT, BLOCKED_BLACK_PAWN,
};
constexpr uint16_t kNibbleMultiplier = 5703;

constexpr unsigned NibbleOf(unsigned code) { return (static_cast<uint16_t>(code * kNibbleMultiplier) >> 12) & 15u; }

#if !defined(__SSE2__)
// Nibble of every packed code, 0xFF for the others: the packing without
// vectors reads it.
constexpr std::array<uint8_t, 256> kNibbleByCode = [] {
    std::array<uint8_t, 256> table{};
    for (uint8_t& nibble : table)
        nibble = 0xFF;
    for (TPieceCode code : kPackedCodes)
        table[code] = static_cast<uint8_t>(NibbleOf(code));
    return table;
}();
#endif

constexpr bool NibblesAreDistinct()
{
    unsigned seen = 0;
    for (TPieceCode code : kPackedCodes) {
        if (seen & (1u << NibbleOf(code)))
            return false;
        seen |= 1u << NibbleOf(code);
    }
    return NibbleOf(EMPTY) == 0;
}
static_assert(NibblesAreDistinct());

#if defined(__SSE2__)
// The nibbles of 16 squares, two to a byte of the low eight bytes of each
// 16-bit lane (the pack of two such halves makes two words).
inline __m128i NibblePairsOf(__m128i v)
{
    const __m128i multiplier = _mm_set1_epi16(static_cast<short>(kNibbleMultiplier));
    const __m128i even = _mm_srli_epi16(_mm_mullo_epi16(_mm_and_si128(v, _mm_set1_epi16(0x00FF)), multiplier), 12);
    const __m128i odd = _mm_srli_epi16(_mm_mullo_epi16(_mm_srli_epi16(v, 8), multiplier), 12);
    return _mm_or_si128(even, _mm_slli_epi16(odd, 4));
}

inline void StoreNibblePairs(const __m128i (&pairs)[4], TPackedSquares& packed)
{
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&packed.m_words[0]), _mm_packus_epi16(pairs[0], pairs[1]));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(&packed.m_words[2]), _mm_packus_epi16(pairs[2], pairs[3]));
}
#endif

// The nibbles of the squares, and whether every square holds a node code.
inline bool PackNibbles(const TPieceCode* squares, TPackedSquares& packed)
{
#if defined(__SSE2__)
    const __m128i colorBits = _mm_set1_epi8(static_cast<char>(0xC0));
    const __m128i kindBits = _mm_set1_epi8(0x3F);
    __m128i valid = _mm_set1_epi8(-1);
    __m128i pairs[4];
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(squares + 16 * i));
        pairs[i] = NibblePairsOf(v);
        // A colour bit with no mark and a kind, the empty square, or the
        // blocked black pawn.
        const __m128i color = _mm_and_si128(v, colorBits);
        const __m128i oneColor = _mm_or_si128(_mm_cmpeq_epi8(color, _mm_set1_epi8(COLOR_WHITE)),
                                              _mm_cmpeq_epi8(color, _mm_set1_epi8(static_cast<char>(COLOR_BLACK))));
        const __m128i kind = _mm_and_si128(v, kindBits);
        const __m128i aKind = _mm_or_si128(
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(kind, _mm_set1_epi8(KIND_KING)), _mm_cmpeq_epi8(kind, _mm_set1_epi8(KIND_PAWN))),
                         _mm_or_si128(_mm_cmpeq_epi8(kind, _mm_set1_epi8(KIND_BISHOP)), _mm_cmpeq_epi8(kind, _mm_set1_epi8(KIND_ROOK)))),
            _mm_or_si128(_mm_cmpeq_epi8(kind, _mm_set1_epi8(KIND_QUEEN)), _mm_cmpeq_epi8(kind, _mm_set1_epi8(KIND_KNIGHT))));
        const __m128i other = _mm_or_si128(_mm_cmpeq_epi8(v, _mm_setzero_si128()),
                                           _mm_cmpeq_epi8(v, _mm_set1_epi8(static_cast<char>(BLOCKED_BLACK_PAWN))));
        valid = _mm_and_si128(valid, _mm_or_si128(_mm_and_si128(oneColor, aKind), other));
    }
    StoreNibblePairs(pairs, packed);
    return _mm_movemask_epi8(valid) == 0xFFFF;
#else
    unsigned invalid = 0;
    for (int w = 0; w < 4; ++w) {
        uint64_t word = 0;
        for (int i = 0; i < 16; ++i) {
            const uint8_t nibble = kNibbleByCode[squares[16 * w + i]];
            invalid |= nibble;
            word |= static_cast<uint64_t>(nibble & 15u) << (4 * i);
        }
        packed.m_words[w] = word;
    }
    return (invalid & 0xF0u) == 0;
#endif
}

#if defined(__SSE2__) && defined(__GNUC__)
#define TORVALE_MEMO_BYTE_SHUFFLE 1
// With byte shuffles the check of the codes is a lookup by each half of the
// code: the node codes are three blocks of high halves times low halves
// (empty and the knights; the men of either colour but the knights; the
// blocked pawn), one bit each, and a code is a node code exactly when its
// halves share a bit.
[[gnu::target("ssse3")]] bool PackNibblesByShuffle(const TPieceCode* squares, TPackedSquares& packed)
{
    const __m128i lowHalves = _mm_set1_epi8(0x0F);
    // The blocks by the low half: the first for 0 (empty, the knights), the
    // second for 1, 2, 4, 8 and 12 (the other men), the third for 2 (the
    // blocked pawn).
    const __m128i byLow = _mm_setr_epi8(1, 2, 6, 0, 2, 0, 0, 0, 2, 0, 0, 0, 2, 0, 0, 0);
    // The blocks by the high half: the first for 0, 5 and 9, the second for
    // 4 and 8 (white, black), the third for 10.
    const __m128i byHigh = _mm_setr_epi8(1, 0, 0, 0, 2, 1, 0, 0, 2, 1, 4, 0, 0, 0, 0, 0);
    __m128i invalid = _mm_setzero_si128();
    __m128i pairs[4];
    for (int i = 0; i < 4; ++i) {
        const __m128i v = _mm_loadu_si128(reinterpret_cast<const __m128i*>(squares + 16 * i));
        pairs[i] = NibblePairsOf(v);
        const __m128i blocks = _mm_and_si128(_mm_shuffle_epi8(byLow, _mm_and_si128(v, lowHalves)),
                                             _mm_shuffle_epi8(byHigh, _mm_and_si128(_mm_srli_epi16(v, 4), lowHalves)));
        invalid = _mm_or_si128(invalid, _mm_cmpeq_epi8(blocks, _mm_setzero_si128()));
    }
    StoreNibblePairs(pairs, packed);
    return _mm_movemask_epi8(invalid) == 0;
}

#if defined(__x86_64__)
#define TORVALE_MEMO_WIDE_VECTORS 1
// The node code of each nibble; an unused nibble gives the empty square,
// whose nibble it is not.
constexpr std::array<uint8_t, 16> kCodeByNibble = [] {
    std::array<uint8_t, 16> table{};
    for (TPieceCode code : kPackedCodes)
        table[NibbleOf(code)] = code;
    return table;
}();

// With 32-byte vectors the board is two loads, in half the instructions,
// and the check of the codes a lookup the other way:
// each square's nibble must give its code back.  The pack works within
// each 16-byte half, so that its words come out as the first, third,
// second and fourth, and are put in order.
[[gnu::target("avx2")]] inline bool PackNibblesWide(const TPieceCode* squares, TPackedSquares& packed)
{
    const __m256i multiplier = _mm256_set1_epi16(static_cast<short>(kNibbleMultiplier));
    const __m256i lowBytes = _mm256_set1_epi16(0x00FF);
    const __m256i codeByNibble = _mm256_broadcastsi128_si256(_mm_loadu_si128(reinterpret_cast<const __m128i*>(kCodeByNibble.data())));
    __m256i valid = _mm256_set1_epi8(-1);
    __m256i pairs[2];
    for (int i = 0; i < 2; ++i) {
        const __m256i v = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(squares + 32 * i));
        const __m256i even = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_and_si256(v, lowBytes), multiplier), 12);
        const __m256i odd = _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_srli_epi16(v, 8), multiplier), 12);
        pairs[i] = _mm256_or_si256(even, _mm256_slli_epi16(odd, 4));
        const __m256i nibbles = _mm256_or_si256(even, _mm256_slli_epi16(odd, 8));
        valid = _mm256_and_si256(valid, _mm256_cmpeq_epi8(_mm256_shuffle_epi8(codeByNibble, nibbles), v));
    }
    const __m256i words = _mm256_permute4x64_epi64(_mm256_packus_epi16(pairs[0], pairs[1]), _MM_SHUFFLE(3, 1, 2, 0));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(packed.m_words), words);
    return _mm256_movemask_epi8(valid) == -1;
}

[[gnu::target("avx2")]] bool PackSquaresWide(const TPieceCode* squares, TPackedSquares& packed)
{
    return PackNibblesWide(squares, packed);
}

const bool g_bHasWideVectors = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}();
#endif

const bool g_bHasByteShuffle = [] {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3") != 0;
}();
#endif

#if !defined(TORVALE_MEMO_WIDE_VECTORS)
constexpr bool g_bHasWideVectors = false;

bool PackSquaresWide(const TPieceCode* squares, TPackedSquares& packed)
{
    return PackSquaresWithoutWideVectors(squares, packed);
}
#endif

} // namespace

bool PackSquares(const TPieceCode* squares, TPackedSquares& packed)
{
    return g_bHasWideVectors ? PackSquaresWide(squares, packed) : PackSquaresWithoutWideVectors(squares, packed);
}

bool PackSquaresWithoutShuffles(const TPieceCode* squares, TPackedSquares& packed)
{
    return PackNibbles(squares, packed);
}

bool PackSquaresWithoutWideVectors(const TPieceCode* squares, TPackedSquares& packed)
{
#if defined(TORVALE_MEMO_BYTE_SHUFFLE)
    if (g_bHasByteShuffle)
        return PackNibblesByShuffle(squares, packed);
#endif
    return PackSquaresWithoutShuffles(squares, packed);
}

namespace {

// 2^15 cache lines of two entries: 2 MB a thread, one large page.  The hits
// grow with the table (on the slowest problems, 65 % of the probes at 64K
// entries, 77 % at 256K, 90 % at 1M), and each one saves a whole scan; but
// a probe whose line is in no cache stalls the search for about as long as
// a scan takes, and with the last-level cache shared by busy neighbours the
// larger tables lose more to those stalls than their hits gain: on a busy
// machine, a table of 8 MB made the largest trees 3 to 4 % slower
// than this one.  A short problem, or a worker thread of one node, asks
// for a few thousand boards, and the zeroing of a larger table for them
// took a fifth of the time of such a problem.
constexpr int kIndexBits = 15;

// The node words and the answer are the entry's low bits.
constexpr uint64_t kMate = 1u << 12;

// Its answers hold in every thread: a table taken over keeps its boards.
struct TMateInOneTables {
    static uint64_t TakeOver(TPackedBoardBucket*, uint64_t) { return 0; }
};

thread_local TPooledPackedBoardTable<kIndexBits, TMateInOneTables> t_memo;

// Each word's term: an odd multiple folded onto itself, a bijection of the
// word.  The terms are summed by exclusive or.
constexpr uint64_t kWordMultipliers[4] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                                          0xD6E8FEB86659FD93ull};
constexpr uint64_t kSumMultiplier = 0xFF51AFD7ED558CCDull;

inline uint64_t TermOf(int word, uint64_t value)
{
    const uint64_t product = value * kWordMultipliers[word];
    return product ^ (product >> 23);
}

inline uint64_t TermSum(const TPackedSquares& packed)
{
    return TermOf(0, packed.m_words[0]) ^ TermOf(1, packed.m_words[1]) ^ TermOf(2, packed.m_words[2]) ^
           TermOf(3, packed.m_words[3]);
}

// The first word mixed with the other three, one to one for given other
// words (its term is a bijection, and so is the odd multiple of the sum),
// so that the index and the 50 kept bits together stand for it.
inline uint64_t MixedFirstWord(const TPackedSquares& packed) { return TermSum(packed) * kSumMultiplier; }

// The table line of a mixed first word: its top bits.
inline size_t LineOfMixed(uint64_t mixed) { return PackedBoardLine<kIndexBits>(mixed); }

// The shortcuts of the scan read these words; they are kept apart so that a
// shortcut's answer stands only for its own kind of node.
uint64_t NodeWordsOf(const TChessboard& node)
{
    return static_cast<uint64_t>(static_cast<uint8_t>(node.m_whiteKingChecker)) |
           static_cast<uint64_t>(((node.m_nodeFlags & NF_MANY_PIECES) ? 1 : 0) | (node.m_bWhitePieceSquaresValid ? 2 : 0) |
                                 (node.BlackKingEdgeDistance() << 2))
               << 8;
}

} // namespace

bool IsMateInOneDecidedBySquares(const TChessboard& node)
{
    if ((node.m_moveFlags & MF_ONE_COLOR_MASK) || (node.m_specialHeuristics & SH_SINGLEQUEENMATE) || node.m_blackKingChecker >= 0)
        return false;
    const TPieceCode* sq = node.m_squares;
    if (sq[4] == WHITE_KING && (sq[0] == WHITE_ROOK || sq[7] == WHITE_ROOK))
        return false;
    const TMove& last = node.m_lastMove;
    const int to = last.m_to;
    if (node.m_pParent && (to >> 3) == 4 && last.m_from == to + 16 &&
        (((to & 7) > 0 && sq[to - 1] == WHITE_PAWN) || ((to & 7) < 7 && sq[to + 1] == WHITE_PAWN)))
        return false;
    return true;
}

uint64_t MixedPackedWord(const TPackedSquares& packed)
{
    return MixedFirstWord(packed);
}

namespace {

// The packing of either width of vectors.
template <bool kWide>
inline bool PackChecked(const TPieceCode* squares, TPackedSquares& packed)
{
#if defined(TORVALE_MEMO_WIDE_VECTORS)
    if constexpr (kWide)
        return PackNibblesWide(squares, packed);
#endif
    return PackSquaresWithoutWideVectors(squares, packed);
}

template <bool kWide>
inline bool ProbeMemo(TChessboard& node)
{
    TPackedSquares packed;
    if (!IsMateInOneDecidedBySquares(node) || !PackChecked<kWide>(node.m_squares, packed))
        return FindMateInOne(node);
    const uint64_t mixed = MixedFirstWord(packed);
    TPackedBoardBucket& bucket = t_memo.Lines()[LineOfMixed(mixed)];
    const uint64_t head = PackedBoardHead(mixed) | NodeWordsOf(node);
    if (const TPackedBoardEntry* entry = bucket.Find(head, packed, kMate))
        return (entry->m_head & kMate) != 0;
    const bool bMate = FindMateInOne(node);
    bucket.Insert(head | (bMate ? kMate : 0), packed);
    return bMate;
}

// Apart, so that the choice of the width saves no registers for it.
[[gnu::noinline]] bool ProbeMemoNarrow(TChessboard& node)
{
    return ProbeMemo<false>(node);
}

#if defined(TORVALE_MEMO_WIDE_VECTORS)
[[gnu::target("avx2"), gnu::flatten]] bool ProbeMemoWide(TChessboard& node)
{
    return ProbeMemo<true>(node);
}
#else
bool ProbeMemoWide(TChessboard& node)
{
    return ProbeMemoNarrow(node);
}
#endif

} // namespace

bool FindMateInOneMemoized(TChessboard& node)
{
    return g_bHasWideVectors ? ProbeMemoWide(node) : ProbeMemoNarrow(node);
}
