#include "search/main/SchedulerHandOver.h"

#include <new>
#include <stdexcept>

#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/EndgameMaterial.h"
#include "platform/Ticks.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

namespace {

using endgame_material::WhiteOfficers;

bool IsCustomLevel(const TChessboard& node, uint8_t byHint)
{
    return node.m_pProblem->m_bCustomScheduler && byHint > 1 && WhiteOfficers(node) > 1;
}

// Beyond the regular scheduler levels (custom scheduler only).
bool IsBeyondSchedulerLevels(const TChessboard& node)
{
    const TSearchProblem& problem = *node.m_pProblem;
    const int played = node.m_shPliesAtRoot - node.m_shPliesLeft;
    return played > 2 * (problem.m_byLevels + ClampSchedulerLevels(problem.m_bySchedulerLevels)) - 2;
}

} // namespace

std::atomic<void (*)()> g_pSchedulerCreationFault{nullptr};

bool IsSchedulerLevel(const TChessboard& node, uint8_t byHint)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    if (!pProblem || !node.m_pContext)
        return false;
    const int s = ClampSchedulerLevels(pProblem->m_bySchedulerLevels);
    const int r = node.m_shPliesLeft;
    if (s == 0 || !(r >= 17 || (r >= kSchedulerLevelMinPlies && !(node.m_nodeFlags & NF_PRESELECTED))))
        return false;
    const int levels = pProblem->m_byLevels;
    const int played = node.m_shPliesAtRoot - r;
    if (played <= 2 * levels - 2)
        return false;
    if (IsBeyondSchedulerLevels(node) && !IsCustomLevel(node, byHint))
        return false;
    const TSolveState& state = SolveStateOf(node);
    if (state.m_bQuickerMateMode || state.m_nAdditionalPlies || pProblem->m_bPreselectionMark.load() ||
        state.m_bForkedOnRequest || static_cast<int8_t>(state.m_byPreselectionByte) >= 0)
        return false;
    return !((node.m_specialHeuristics & SH_SINGLEQUEENMATE) && node.m_passState < PASS_FINAL && !pProblem->m_bSafeMode);
}

std::unique_ptr<TFirstMoveScheduler> CreateNodeScheduler(TChessboard& node, uint8_t byHint, bool& bStop)
{
    bStop = false;
    TSearchProblem& problem = *node.m_pProblem;
    TSolveState& state = SolveStateOf(node);
    const int r = node.m_shPliesLeft;
    const auto mustStop = [&] {
        if (state.m_nAbortLevel.load() >= 2 || problem.StopAppliesTo(state.m_nWorkerId))
            return true;
        problem.LockSpin();
        const bool bJumpAbove = problem.m_nCommand.load() == CMD_JUMP && problem.CommandAppliesTo(state.m_nWorkerId) &&
                                problem.m_wJumpLevel > r;
        problem.UnlockSpin();
        return bJumpAbove;
    };
    while (state.m_nAbortLevel.load() == 1 || problem.CommandAppliesTo(state.m_nWorkerId)) {
        if (mustStop()) {
            bStop = true;
            return nullptr;
        }
        platform::SleepMs(10);
    }
    TFirstMoveScheduler* pLinked = nullptr;
    {
        std::lock_guard<platform::TCriticalSection> lock(state.m_csSchedulers);
        if (mustStop()) {
            bStop = true;
            return nullptr;
        }
        if (state.m_mapSchedulers.size() >= MAX_CONTEXT_SCHEDULERS)
            return nullptr;
        const auto above = state.m_mapSchedulers.find(static_cast<uint16_t>(r + 2));
        if (above != state.m_mapSchedulers.end())
            pLinked = above->second;
        else if (r != node.m_shPliesAtRoot - 2 * problem.m_byLevels)
            pLinked = state.FindSchedulerAbove(static_cast<uint16_t>(r));
    }
    std::unique_ptr<TFirstMoveScheduler> pScheduler;
    try {
        if (void (*pFault)() = g_pSchedulerCreationFault.load())
            pFault();
        if (IsBeyondSchedulerLevels(node) && IsCustomLevel(node, byHint))
            pScheduler = std::make_unique<TFirstMoveScheduler>(node, pLinked, byHint, byHint);
        else
            pScheduler = std::make_unique<TFirstMoveScheduler>(node, pLinked, byHint);
        std::lock_guard<platform::TCriticalSection> lock(state.m_csSchedulers);
        state.m_mapSchedulers[static_cast<uint16_t>(r)] = pScheduler.get();
    } catch (const std::bad_alloc&) {
        // Without a scheduler the node searches its moves itself.
        g_nAllocationFailures.fetch_add(1);
        return nullptr;
    } catch (...) {
        // Likewise; only memory exhaustion counts as an allocation failure.
        return nullptr;
    }
    return pScheduler;
}
