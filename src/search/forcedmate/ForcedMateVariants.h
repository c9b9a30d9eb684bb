#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "search/main/LevelWorkers.h"

class TChessboard;

// The six compile-time parameters of one forced-mate search variant.  The
// space of variants is kind 0 to 9 x VerifyHeuristics 255, 0, 1 x log x
// register look-up x queen-move cap x quicker-mate depth 9, 11, 0x7fff; a
// variant exists only when the registry (ForcedMateVariants.cpp) holds its
// row, so adding a kind is adding rows, never copying the search.
struct TFFMVariant {
    uint8_t m_nKind;
    uint8_t m_byVerifyHeuristics;
    bool m_bLog;
    bool m_bTempRegLookup;
    bool m_bQueenMoveDepthCap;
    uint16_t m_wQuickerMateDepth;

    constexpr bool operator==(const TFFMVariant& o) const
    {
        return m_nKind == o.m_nKind && m_byVerifyHeuristics == o.m_byVerifyHeuristics && m_bLog == o.m_bLog &&
               m_bTempRegLookup == o.m_bTempRegLookup && m_bQueenMoveDepthCap == o.m_bQueenMoveDepthCap &&
               m_wQuickerMateDepth == o.m_wQuickerMateDepth;
    }
};

// Whether the six values lie in the space of variants.
constexpr bool IsFFMVariantInSpace(const TFFMVariant& v)
{
    return v.m_nKind <= 9 && (v.m_byVerifyHeuristics == 255 || v.m_byVerifyHeuristics == 0 || v.m_byVerifyHeuristics == 1) &&
           (v.m_wQuickerMateDepth == 9 || v.m_wQuickerMateDepth == 11 || v.m_wQuickerMateDepth == 0x7fff);
}

// The kind-2 counting node that the roots of kinds 7 to 9 run after White
// took the black queen is the template with one of these two depths in
// place of a quicker-mate depth: -11 for the roots of the default depth
// group, -32767 for the unlimited group.  No search variant has a negative
// depth, so a worker record carrying one names a counting node.
constexpr uint16_t FFM_COUNT_NODE_DEFAULT = 0xFFF5;   // -11
constexpr uint16_t FFM_COUNT_NODE_UNLIMITED = 0x8001; // -32767
constexpr bool IsFFMCountNodeDepth(uint16_t depth)
{
    return depth == FFM_COUNT_NODE_DEFAULT || depth == FFM_COUNT_NODE_UNLIMITED;
}
// The quicker-mate depth of the variants a counting node answers Black's
// replies with (kind 2, and kind 3 for the retry).
constexpr uint16_t FFMCountNodeReplyDepth(uint16_t depth)
{
    return depth == FFM_COUNT_NODE_DEFAULT ? 11 : 0x7fff;
}

// Process-wide count of the thread levels forced-mate nodes opened.
extern std::atomic<uint64_t> g_nFFMThreadLevels;

using TFFMSearchFn = int8_t (*)(TChessboard& node, uint16_t nMoves);

// The search of a variant, or null when the registry does not hold it.
TFFMSearchFn FindFFMVariant(const TFFMVariant& variant);

// The registry's rows, for the tests.
size_t FFMVariantCount();
const TFFMVariant& FFMVariantAt(size_t index);

// The message of the error a worker ends with when its record names a
// variant that lies in the space but is not built: the worker fails (its
// share is doubtful and the problem stops with the error), never "no mate".
constexpr const char* FFM_VARIANT_NOT_BUILT = "Error: the forced-mate variant of the record is not built";
