#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>

#include "search/forcedmate/ForcedMateAxes.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/main/LevelWorkers.h"

class TSolveState;

class TChessboard;

// The registry of the forced-mate searches: one row for every tuple of the
// space, kind 0 to 9 x VerifyHeuristics 255, 0, 1 x log x register look-up
// x queen-move cap x depth group 9, 11, unlimited (720 rows).  A row is the
// one template instantiated with its tuple; the row of a tuple is found by
// its index, computed from the axes.  Each kind's rows are compiled in a file
// of their own (ForcedMateVariantsKind<k>.cpp).

// Whether the tuple lies in the space: every axis holds one of its values
// and the mode is Search (counting nodes and the position test's searches
// are instances of their own callers, not rows).
constexpr bool IsFFMVariantInSpace(const TFFMInstanceParams& v)
{
    return IsFFMKindByte(v.KindNumber()) && IsVerifyHeuristicsByte(static_cast<uint8_t>(v.m_verifyHeuristics)) &&
           IsFFMDepthGroupValue(v.QuickerMateDepth()) && v.m_mode == TFFMMode::Search;
}

constexpr size_t FFM_VARIANTS_PER_KIND = 3 * 2 * 2 * 2 * 3;
constexpr size_t FFM_VARIANT_COUNT = FFM_KINDS * FFM_VARIANTS_PER_KIND;

// The place of a value on its axis.
constexpr size_t FFMFamilySlot(TVerifyHeuristics vh)
{
    return vh == TVerifyHeuristics::PartlyWithOthers ? 0 : vh == TVerifyHeuristics::WithoutOthers ? 1 : 2;
}
constexpr size_t FFMDepthSlot(TFFMDepthGroup depth)
{
    return depth == TFFMDepthGroup::Depth9 ? 0 : depth == TFFMDepthGroup::Depth11 ? 1 : 2;
}

// The row of a tuple in the space: kind, family, log, look-up, cap and
// depth group, the last the fastest.
constexpr size_t FFMVariantIndex(const TFFMInstanceParams& v)
{
    size_t index = v.KindNumber();
    index = 3 * index + FFMFamilySlot(v.m_verifyHeuristics);
    index = 2 * index + (v.Logs() ? 1 : 0);
    index = 2 * index + (v.LooksUp() ? 1 : 0);
    index = 2 * index + (v.CapsQueenMoves() ? 1 : 0);
    return 3 * index + FFMDepthSlot(v.m_depth);
}

// The tuple of a row.
constexpr TFFMInstanceParams FFMVariantOfIndex(size_t index)
{
    TFFMInstanceParams v;
    v.m_depth = FFM_DEPTH_GROUPS[index % 3];
    index /= 3;
    v.m_queenCap = TFFMQueenCap{index % 2 != 0};
    index /= 2;
    v.m_lookUp = TFFMLookUp{index % 2 != 0};
    index /= 2;
    v.m_log = TFFMLog{index % 2 != 0};
    index /= 2;
    v.m_verifyHeuristics = FFM_VERIFY_HEURISTICS[index % 3];
    v.m_kind = TFFMKind{static_cast<uint8_t>(index / 3)};
    return v;
}

// The index is a one-to-one map of the space onto the rows.
constexpr bool IsFFMIndexOneToOne()
{
    for (size_t i = 0; i < FFM_VARIANT_COUNT; ++i)
        if (!IsFFMVariantInSpace(FFMVariantOfIndex(i)) || FFMVariantIndex(FFMVariantOfIndex(i)) != i)
            return false;
    return true;
}
static_assert(IsFFMIndexOneToOne(), "the registry index does not map the space one to one onto its rows");

// Each row is compiled once, in its kind's file (which writes
// TORVALE_FFM_ROWS_OF_KIND(, kind)); every other file links to it instead of
// compiling a copy of its own (the declarations below).
#define TORVALE_FFM_ROW(linkage, i) linkage template int8_t FindForcedMate<FFMVariantOfIndex((i))>(TChessboard&, uint16_t);
#define TORVALE_FFM_ROWS_8(linkage, i)                                                                                 \
    TORVALE_FFM_ROW(linkage, (i)) TORVALE_FFM_ROW(linkage, (i) + 1) TORVALE_FFM_ROW(linkage, (i) + 2)                  \
    TORVALE_FFM_ROW(linkage, (i) + 3) TORVALE_FFM_ROW(linkage, (i) + 4) TORVALE_FFM_ROW(linkage, (i) + 5)              \
    TORVALE_FFM_ROW(linkage, (i) + 6) TORVALE_FFM_ROW(linkage, (i) + 7)
#define TORVALE_FFM_ROWS_OF_KIND(linkage, kind)                                                                        \
    static_assert(FFM_VARIANTS_PER_KIND == 72, "a kind's rows are nine runs of eight");                                \
    TORVALE_FFM_ROWS_8(linkage, 72 * (kind)) TORVALE_FFM_ROWS_8(linkage, 72 * (kind) + 8)                              \
    TORVALE_FFM_ROWS_8(linkage, 72 * (kind) + 16) TORVALE_FFM_ROWS_8(linkage, 72 * (kind) + 24)                        \
    TORVALE_FFM_ROWS_8(linkage, 72 * (kind) + 32) TORVALE_FFM_ROWS_8(linkage, 72 * (kind) + 40)                        \
    TORVALE_FFM_ROWS_8(linkage, 72 * (kind) + 48) TORVALE_FFM_ROWS_8(linkage, 72 * (kind) + 56)                        \
    TORVALE_FFM_ROWS_8(linkage, 72 * (kind) + 64)
TORVALE_FFM_ROWS_OF_KIND(extern, 0)
TORVALE_FFM_ROWS_OF_KIND(extern, 1)
TORVALE_FFM_ROWS_OF_KIND(extern, 2)
TORVALE_FFM_ROWS_OF_KIND(extern, 3)
TORVALE_FFM_ROWS_OF_KIND(extern, 4)
TORVALE_FFM_ROWS_OF_KIND(extern, 5)
TORVALE_FFM_ROWS_OF_KIND(extern, 6)
TORVALE_FFM_ROWS_OF_KIND(extern, 7)
TORVALE_FFM_ROWS_OF_KIND(extern, 8)
TORVALE_FFM_ROWS_OF_KIND(extern, 9)

// Process-wide count of the thread levels forced-mate nodes opened.
extern std::atomic<uint64_t> g_nFFMThreadLevels;

// Whether a forced-mate node spreads its candidates over a thread level:
// only a search started by a root or a worker (nMoves above 0x3fff), deep
// enough, within the problem's levels, not the root nor a node given its
// list (a worker's first node, or a resumed one), and never while a
// quicker-mate or depth-range search, reply ordering, preselection or the
// blocked-pawns heuristic runs on the context.
bool MayOpenFFMLevel(const TChessboard& node, const TSolveState& st, uint16_t nMoves, int count, bool bGivenList);
// One forced-mate thread level of the node: its candidates spread over
// workers whose records pfnPrepare writes (the search each runs).  This
// thread does not count as searching meanwhile.
TSearchResult DriveFFMLevel(TChessboard& node, uint8_t count, const TMove* candidates,
                            void (*pfnPrepare)(TFFMThreadParams& record));

// Process-wide counts of the kind-2 pre-tries of kinds 7 to 9 and of the
// counting nodes run (the heuristics fallback's two searches).
extern std::atomic<uint64_t> g_nFFMKind2PreTries;
extern std::atomic<uint64_t> g_nFFMCountNodes;

using TFFMSearchFn = int8_t (*)(TChessboard& node, uint16_t nMoves);

// The search of a tuple, or null when it lies outside the space.
TFFMSearchFn FindFFMVariant(const TFFMInstanceParams& variant);

// The rows of one kind, in index order (FFM_VARIANTS_PER_KIND of them),
// instantiated in that kind's own file.
template <TFFMKind kKind>
const TFFMSearchFn* FFMSearchesOfKind();
extern template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::Checks>();
extern template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::ChecksThreats>();
extern template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::ChecksExceptions>();
extern template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::ThreatMateInOne>();
extern template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInOnePlus>();
extern template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInTwo>();
extern template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInTwoPlus>();
extern template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInThree>();
extern template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInFour>();
extern template const TFFMSearchFn* FFMSearchesOfKind<TFFMKind::MateInFive>();

// The one worker search of a forced-mate thread level: it reads the tuple
// its record carries once and runs that instance on the worker's node with
// nMoves 0x7fff (a Search row of the registry, the counting node, or the
// position test's sub-search step).  A record whose kind, family, depth or
// mode names no instance makes it throw, so the worker fails with the error
// rather than answering "no mate".
TSearchResult FFMThreadProc(TFFMThreadParams& record);

// The message of the error a worker ends with when its record names a
// tuple of the space whose search is not built: the worker fails (its
// share is doubtful and the problem stops with the error), never "no mate".
constexpr const char* FFM_VARIANT_NOT_BUILT = "Error: the forced-mate variant of the record is not built";
