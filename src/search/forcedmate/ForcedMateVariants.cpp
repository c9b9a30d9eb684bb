#include "search/forcedmate/ForcedMateVariants.h"

#include <array>
#include <stdexcept>
#include <utility>

#include "search/forcedmate/ForcedMateFamilyForms.h"
#include "search/forcedmate/ForcedMateSearchBody.h"
#include "search/runtime/SearchEntries.h"

std::atomic<uint64_t> g_nFFMThreadLevels{0};

namespace {

constexpr uint16_t kDefaultDepth = 9;
constexpr uint16_t kUnlimitedDepth = 0x7fff;

// The variants that exist.  Kind 0 (checks only) is built in the forms the
// first forced-mate run and its workers use: every VerifyHeuristics family,
// with and without the moves log, register look-up on, no queen cap, in the
// default and the unlimited quicker-mate group.
constexpr TFFMVariant kRows[] = {
    {0, 255, false, true, false, kDefaultDepth}, {0, 255, false, true, false, kUnlimitedDepth},
    {0, 255, true, true, false, kDefaultDepth},  {0, 255, true, true, false, kUnlimitedDepth},
    {0, 0, false, true, false, kDefaultDepth},   {0, 0, false, true, false, kUnlimitedDepth},
    {0, 0, true, true, false, kDefaultDepth},    {0, 0, true, true, false, kUnlimitedDepth},
    {0, 1, false, true, false, kDefaultDepth},   {0, 1, false, true, false, kUnlimitedDepth},
    {0, 1, true, true, false, kDefaultDepth},    {0, 1, true, true, false, kUnlimitedDepth},
    // Kinds 1 and 2 (checks widened by threats and exceptions), the same forms.
    {1, 255, false, true, false, kDefaultDepth}, {1, 255, false, true, false, kUnlimitedDepth},
    {1, 255, true, true, false, kDefaultDepth},  {1, 255, true, true, false, kUnlimitedDepth},
    {1, 0, false, true, false, kDefaultDepth},   {1, 0, false, true, false, kUnlimitedDepth},
    {1, 0, true, true, false, kDefaultDepth},    {1, 0, true, true, false, kUnlimitedDepth},
    {1, 1, false, true, false, kDefaultDepth},   {1, 1, false, true, false, kUnlimitedDepth},
    {1, 1, true, true, false, kDefaultDepth},    {1, 1, true, true, false, kUnlimitedDepth},
    {2, 255, false, true, false, kDefaultDepth}, {2, 255, false, true, false, kUnlimitedDepth},
    {2, 255, true, true, false, kDefaultDepth},  {2, 255, true, true, false, kUnlimitedDepth},
    {2, 0, false, true, false, kDefaultDepth},   {2, 0, false, true, false, kUnlimitedDepth},
    {2, 0, true, true, false, kDefaultDepth},    {2, 0, true, true, false, kUnlimitedDepth},
    {2, 1, false, true, false, kDefaultDepth},   {2, 1, false, true, false, kUnlimitedDepth},
    {2, 1, true, true, false, kDefaultDepth},    {2, 1, true, true, false, kUnlimitedDepth},
    // Kind 3 (checks and threats of mate in one), in the same forms.
    {3, 255, false, true, false, kDefaultDepth}, {3, 255, false, true, false, kUnlimitedDepth},
    {3, 255, true, true, false, kDefaultDepth},  {3, 255, true, true, false, kUnlimitedDepth},
    {3, 0, false, true, false, kDefaultDepth},   {3, 0, false, true, false, kUnlimitedDepth},
    {3, 0, true, true, false, kDefaultDepth},    {3, 0, true, true, false, kUnlimitedDepth},
    {3, 1, false, true, false, kDefaultDepth},   {3, 1, false, true, false, kUnlimitedDepth},
    {3, 1, true, true, false, kDefaultDepth},    {3, 1, true, true, false, kUnlimitedDepth},
    // Kind 4 ("#1+"), in the same forms.
    {4, 255, false, true, false, kDefaultDepth}, {4, 255, false, true, false, kUnlimitedDepth},
    {4, 255, true, true, false, kDefaultDepth},  {4, 255, true, true, false, kUnlimitedDepth},
    {4, 0, false, true, false, kDefaultDepth},   {4, 0, false, true, false, kUnlimitedDepth},
    {4, 0, true, true, false, kDefaultDepth},    {4, 0, true, true, false, kUnlimitedDepth},
    {4, 1, false, true, false, kDefaultDepth},   {4, 1, false, true, false, kUnlimitedDepth},
    {4, 1, true, true, false, kDefaultDepth},    {4, 1, true, true, false, kUnlimitedDepth},
    // Kind 5 ("#2"), in the same forms.
    {5, 255, false, true, false, kDefaultDepth}, {5, 255, false, true, false, kUnlimitedDepth},
    {5, 255, true, true, false, kDefaultDepth},  {5, 255, true, true, false, kUnlimitedDepth},
    {5, 0, false, true, false, kDefaultDepth},   {5, 0, false, true, false, kUnlimitedDepth},
    {5, 0, true, true, false, kDefaultDepth},    {5, 0, true, true, false, kUnlimitedDepth},
    {5, 1, false, true, false, kDefaultDepth},   {5, 1, false, true, false, kUnlimitedDepth},
    {5, 1, true, true, false, kDefaultDepth},    {5, 1, true, true, false, kUnlimitedDepth},
    // Kinds 6 to 9 ("#2+", "#3", "#4", "#5"), in the same forms.
#define TORVALE_FFM_ROOT_ROWS(kind)                                                                                     \
    {kind, 255, false, true, false, kDefaultDepth}, {kind, 255, false, true, false, kUnlimitedDepth},                  \
        {kind, 255, true, true, false, kDefaultDepth}, {kind, 255, true, true, false, kUnlimitedDepth},                \
        {kind, 0, false, true, false, kDefaultDepth}, {kind, 0, false, true, false, kUnlimitedDepth},                  \
        {kind, 0, true, true, false, kDefaultDepth}, {kind, 0, true, true, false, kUnlimitedDepth},                    \
        {kind, 1, false, true, false, kDefaultDepth}, {kind, 1, false, true, false, kUnlimitedDepth},                  \
        {kind, 1, true, true, false, kDefaultDepth}, {kind, 1, true, true, false, kUnlimitedDepth}
    TORVALE_FFM_ROOT_ROWS(6), TORVALE_FFM_ROOT_ROWS(7), TORVALE_FFM_ROOT_ROWS(8), TORVALE_FFM_ROOT_ROWS(9),
#undef TORVALE_FFM_ROOT_ROWS
    // Kinds 0 to 2 in every other form: without register look-up, with the
    // queen cap, in the depth-11 group (the workers, counting nodes and first
    // tries that name them).
#define TORVALE_FFM_FORMS_OF_LOG(kind, vh, log)                                                                         \
    {kind, vh, log, true, false, 11}, {kind, vh, log, false, false, kDefaultDepth}, {kind, vh, log, false, false, 11},   \
        {kind, vh, log, false, false, kUnlimitedDepth}, {kind, vh, log, true, true, kDefaultDepth},                     \
        {kind, vh, log, true, true, 11}, {kind, vh, log, true, true, kUnlimitedDepth},                                  \
        {kind, vh, log, false, true, kDefaultDepth}, {kind, vh, log, false, true, 11},                                  \
        {kind, vh, log, false, true, kUnlimitedDepth}
#define TORVALE_FFM_OTHER_FORMS(kind)                                                                                   \
    TORVALE_FFM_FORMS_OF_LOG(kind, 255, false), TORVALE_FFM_FORMS_OF_LOG(kind, 255, true),                             \
        TORVALE_FFM_FORMS_OF_LOG(kind, 0, false), TORVALE_FFM_FORMS_OF_LOG(kind, 0, true),                             \
        TORVALE_FFM_FORMS_OF_LOG(kind, 1, false), TORVALE_FFM_FORMS_OF_LOG(kind, 1, true)
    TORVALE_FFM_OTHER_FORMS(0), TORVALE_FFM_OTHER_FORMS(1), TORVALE_FFM_OTHER_FORMS(2),
#undef TORVALE_FFM_OTHER_FORMS
#undef TORVALE_FFM_FORMS_OF_LOG
    // Kinds 3 to 9 at the quicker-mate depth 11 (the default group of the
    // roots of kinds 7 to 9, and the group the workers of a depth-11 node of
    // kinds 3 to 5 name).
#define TORVALE_FFM_DEPTH11_ROWS(kind)                                                                                  \
    {kind, 255, false, true, false, 11}, {kind, 255, true, true, false, 11}, {kind, 0, false, true, false, 11},        \
        {kind, 0, true, true, false, 11}, {kind, 1, false, true, false, 11}, {kind, 1, true, true, false, 11}
    TORVALE_FFM_DEPTH11_ROWS(3), TORVALE_FFM_DEPTH11_ROWS(4), TORVALE_FFM_DEPTH11_ROWS(5),
    TORVALE_FFM_DEPTH11_ROWS(6), TORVALE_FFM_DEPTH11_ROWS(7), TORVALE_FFM_DEPTH11_ROWS(8), TORVALE_FFM_DEPTH11_ROWS(9),
#undef TORVALE_FFM_DEPTH11_ROWS
};
constexpr size_t kRowCount = std::size(kRows);

// The kinds whose candidates are built.
constexpr bool IsFFMKindBuilt(uint8_t kind)
{
    return kind <= 9;
}

constexpr bool AreRowsValid()
{
    for (size_t i = 0; i < kRowCount; ++i) {
        if (!IsFFMVariantInSpace(kRows[i]) || !IsFFMKindBuilt(kRows[i].m_nKind) || IsFFMFamilyForm(kRows[i]))
            return false;
        for (size_t j = 0; j < i; ++j)
            if (kRows[i] == kRows[j])
                return false;
    }
    return true;
}
static_assert(AreRowsValid(),
              "a registry row lies outside the space, repeats another or a family form, or names a kind not built");

template <size_t... I>
constexpr std::array<TFFMSearchFn, kRowCount> MakeSearches(std::index_sequence<I...>)
{
    return {&FindForcedMate<kRows[I].m_nKind, kRows[I].m_byVerifyHeuristics, kRows[I].m_bLog, kRows[I].m_bTempRegLookup,
                            kRows[I].m_bQueenMoveDepthCap, kRows[I].m_wQuickerMateDepth>...};
}
constexpr std::array<TFFMSearchFn, kRowCount> kSearches = MakeSearches(std::make_index_sequence<kRowCount>());

// The procedure of entry n of the sixty (6 * kind + 2 * family + (log ? 0 : 1)):
// it reads the other three parameters from the record and runs that variant
// on the worker's node with nMoves 0x7fff.
template <int N>
TSearchResult FFMThreadProc(TFFMThreadParams& record)
{
    constexpr uint8_t kKind = N / 6;
    constexpr int kFamily = (N % 6) / 2;
    constexpr uint8_t kVerifyHeuristics = kFamily == 0 ? 255 : kFamily == 1 ? 0 : 1;
    constexpr bool kLog = N % 2 == 0;
    const bool bLookUp = record.m_bTempRegLookup != 0;
    const bool bCap = record.m_bQueenMoveDepthCap != 0;
    const int16_t depth = record.m_shLookForQuickerMateDepth;
    if (depth != 9 && depth != 11 && depth != 0x7fff) {
        // The counting node and the position test's sub-search step mark
        // their records with depths of their own; the workers run the node
        // that drives them.
        const uint16_t marker = static_cast<uint16_t>(depth);
        if constexpr (kKind == 2 && !kLog) {
            if (bLookUp && !bCap && IsFFMCountNodeDepth(marker))
                return FindForcedMateCountNode(*record.m_pNode, kVerifyHeuristics, marker, nullptr);
        }
        if constexpr (kKind == 3 && kVerifyHeuristics == 0 && !kLog) {
            if (bLookUp && bCap && depth == 0)
                return static_cast<TSearchResult>(SubSearchStep<3>(*record.m_pNode, 0x7fff));
        }
        throw std::runtime_error("Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for m_shLookForQuickerMateDepth");
    }
    const TFFMSearchFn search =
        FindFFMVariant({kKind, kVerifyHeuristics, kLog, bLookUp, bCap, static_cast<uint16_t>(depth)});
    if (!search)
        throw std::runtime_error(FFM_VARIANT_NOT_BUILT);
    return search(*record.m_pNode, 0x7fff);
}

template <size_t... N>
constexpr std::array<TFFMThreadProc, sizeof...(N)> MakeThreadProcs(std::index_sequence<N...>)
{
    return {&FFMThreadProc<static_cast<int>(N)>...};
}
constexpr std::array<TFFMThreadProc, FFM_THREAD_PROCS> kThreadProcs =
    MakeThreadProcs(std::make_index_sequence<FFM_THREAD_PROCS>());

} // namespace

TFFMSearchFn FindFFMVariant(const TFFMVariant& variant)
{
    for (size_t i = 0; i < kRowCount; ++i)
        if (kRows[i] == variant)
            return kSearches[i];
    return IsFFMFamilyForm(variant) ? FindFFMFamilyForm(variant) : nullptr;
}

size_t FFMVariantCount() { return kRowCount + FFMFamilyFormCount(); }
const TFFMVariant& FFMVariantAt(size_t index)
{
    return index < kRowCount ? kRows[index] : FFMFamilyFormAt(index - kRowCount);
}

TFFMThreadProc GetFFMThreadProc(int nProc)
{
    if (nProc < 0 || nProc >= FFM_THREAD_PROCS)
        throw std::out_of_range("forced-mate procedure number");
    return kThreadProcs[static_cast<size_t>(nProc)];
}
