#include "search/forcedmate/ForcedMateVariants.h"

#include <array>
#include <stdexcept>

#include "search/forcedmate/ForcedMateSearch.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchEntries.h"

std::atomic<uint64_t> g_nFFMThreadLevels{0};
std::atomic<uint64_t> g_nFFMKind2PreTries{0};
std::atomic<uint64_t> g_nFFMCountNodes{0};

namespace {

// The rows of each kind, by kind.
const std::array<const TFFMSearchFn*, FFM_KINDS>& KindTables()
{
    static const std::array<const TFFMSearchFn*, FFM_KINDS> tables = {
        FFMSearchesOfKind<TFFMKind::Checks>(),          FFMSearchesOfKind<TFFMKind::ChecksThreats>(),
        FFMSearchesOfKind<TFFMKind::ChecksExceptions>(), FFMSearchesOfKind<TFFMKind::ThreatMateInOne>(),
        FFMSearchesOfKind<TFFMKind::MateInOnePlus>(),   FFMSearchesOfKind<TFFMKind::MateInTwo>(),
        FFMSearchesOfKind<TFFMKind::MateInTwoPlus>(),   FFMSearchesOfKind<TFFMKind::MateInThree>(),
        FFMSearchesOfKind<TFFMKind::MateInFour>(),      FFMSearchesOfKind<TFFMKind::MateInFive>(),
    };
    return tables;
}

constexpr const char* kNoKind =
    "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for bAllowExceptions";
constexpr const char* kNoFamily =
    "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for VerifyHeuristics";
constexpr const char* kNoDepth =
    "Error: no implementation in FindMateMultithreadingLevelThreadProcFFM for m_shLookForQuickerMateDepth";

// The tuple a worker record carries, read back once; the record's bytes are
// checked axis by axis (any non-zero flag byte is true).
TFFMInstanceParams VariantOfRecord(const TFFMThreadParams& record)
{
    if (!IsFFMKindByte(record.m_nKind))
        throw std::runtime_error(kNoKind);
    if (!IsVerifyHeuristicsByte(record.m_byVerifyHeuristics))
        throw std::runtime_error(kNoFamily);
    TFFMInstanceParams v;
    v.m_kind = TFFMKind{record.m_nKind};
    v.m_verifyHeuristics = TVerifyHeuristics{record.m_byVerifyHeuristics};
    v.m_log = TFFMLog{record.m_bLog != 0};
    v.m_lookUp = TFFMLookUp{record.m_bTempRegLookup != 0};
    v.m_queenCap = TFFMQueenCap{record.m_bQueenMoveDepthCap != 0};
    v.m_mode = record.m_mode;
    // The sub-search step has no quicker-mate group of its own.
    if (v.m_mode != TFFMMode::SubSearchStep) {
        if (!IsFFMDepthGroupValue(record.m_shLookForQuickerMateDepth))
            throw std::runtime_error(kNoDepth);
        v.m_depth = TFFMDepthGroup{static_cast<uint16_t>(record.m_shLookForQuickerMateDepth)};
    }
    return v;
}

} // namespace

TFFMSearchFn FindFFMVariant(const TFFMInstanceParams& variant)
{
    if (!IsFFMVariantInSpace(variant))
        return nullptr;
    const size_t index = FFMVariantIndex(variant);
    return KindTables()[index / FFM_VARIANTS_PER_KIND][index % FFM_VARIANTS_PER_KIND];
}

TSearchResult FFMThreadProc(TFFMThreadParams& record)
{
    const TFFMInstanceParams v = VariantOfRecord(record);
    TChessboard& node = *record.m_pNode;
    switch (v.m_mode) {
    case TFFMMode::Search: {
        const TFFMSearchFn search = FindFFMVariant(v);
        if (!search)
            throw std::runtime_error(FFM_VARIANT_NOT_BUILT);
        return search(node, 0x7fff);
    }
    case TFFMMode::CountNode:
        if (IsFFMCountNodeGroup(v.m_depth) && v == FFMCountNodeVariant(v.m_verifyHeuristics, v.m_depth))
            return FindForcedMateCountNode(node, v.m_verifyHeuristics, v.m_depth, nullptr);
        break;
    case TFFMMode::SubSearchStep:
        if (v.m_kind == TFFMKind::ThreatMateInOne && v.m_verifyHeuristics == TVerifyHeuristics::WithoutOthers &&
            !v.Logs() && v.LooksUp() && v.CapsQueenMoves())
            return static_cast<TSearchResult>(SubSearchForTestStep(node, 0x7fff));
        break;
    case TFFMMode::PositionTest: break;
    }
    // A mode whose instance has no workers, or a record whose other axes
    // do not fit its mode.
    throw std::runtime_error(kNoDepth);
}
