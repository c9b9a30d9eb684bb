#include "search/forcedmate/ForcedMateVariants.h"

#include <array>
#include <stdexcept>

#include "search/forcedmate/ForcedMateSearch.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/main/LevelThreads.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchEntries.h"
#include "search/runtime/SearchProblem.h"
#include "board/node/SpecialHeuristics.h"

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

bool MayOpenFFMLevel(const TChessboard& node, const TSolveState& st, uint16_t nMoves, int count, bool bGivenList)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    const int r = node.m_shPliesLeft;
    if (!pProblem || nMoves <= 0x3fff || bGivenList || count < 2 || r >= node.m_shPliesAtRoot)
        return false;
    if (!(r >= 13 || (r >= 11 && (node.m_nodeFlags & NF_MANY_PIECES))))
        return false;
    const int played = (node.m_shPliesAtRoot - r) / 2;
    if (played > pProblem->m_byLevels - (pProblem->m_bPrecalcMode.load() == 0 ? 1 : 0))
        return false;
    return !st.m_bQuickerMateMode && st.m_nDepthRangeNesting == 0 && st.m_nOrderingNesting == 0 && st.m_nPreselectionNesting == 0 &&
           st.m_nBlockPawnsPly == 0xFFFF && !(node.m_specialHeuristics & SH_ZUGZWANGTRIANGLES);
}

TSearchResult DriveFFMLevel(TChessboard& node, uint8_t count, const TMove* candidates,
                            void (*pfnPrepare)(TFFMThreadParams& record))
{
    g_nFFMThreadLevels.fetch_add(1);
    const TWaitingForWorkers waiting;
    return RunLevelThreads<TFFMThreadParams>(node, count, candidates, false, &FindMateMultithreadingLevelThreadProcFFM,
                                             pfnPrepare);
}

namespace {

// The step's records: kind 3 without the other heuristics' verification,
// no log, the register looked up, the queen cap, and the depth 0 that no
// forced-mate variant has.
void PrepareSubSearchStepRecord(TFFMThreadParams& record)
{
    record.m_nKind = static_cast<uint8_t>(TFFMKind::ThreatMateInOne);
    record.m_byVerifyHeuristics = static_cast<uint8_t>(TVerifyHeuristics::WithoutOthers);
    record.m_bLog = false;
    record.m_bTempRegLookup = true;
    record.m_bQueenMoveDepthCap = true;
    record.m_shLookForQuickerMateDepth = 0;
    record.m_mode = TFFMMode::SubSearchStep;
}

} // namespace

int8_t RunSubSearchStepLevel(TChessboard& node, uint16_t nMoves, uint8_t count, const TMove* moves)
{
    if (!MayOpenFFMLevel(node, SolveStateOf(node), nMoves, count, false))
        return SR_NO_WORKER_THREADS;
    return DriveFFMLevel(node, count, moves, &PrepareSubSearchStepRecord);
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
