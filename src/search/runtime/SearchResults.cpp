#include "search/runtime/SearchResults.h"

#include <algorithm>
#include <cassert>
#include <thread>

#include "board/node/Chessboard.h"
#include "platform/Ticks.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

TControlPoll PollSearchControl(TSearchProblem& problem, const TSolveState& state)
{
    return PollSearchControl(problem, state, TControlPollRules{100, false});
}

TControlPoll PollSearchControl(TSearchProblem& problem, const TSolveState& state, const TControlPollRules& rules)
{
    const int16_t w = state.m_nWorkerId;
    for (;;) {
        const uint8_t abortLevel = state.m_nAbortLevel.Get();
        if (abortLevel > 1)
            return TControlPoll::Stop;
        // Held by the scheduler, the search waits as for a pause, and still
        // honours a stop or a jump addressed to it.
        const bool bHeld = abortLevel == 1 && rules.m_bWaitOnHold;
        bool bApplies = problem.CommandAppliesTo(w);
        uint8_t nCommand = CMD_RUN;
        if (bApplies) {
            problem.LockSpin();
            nCommand = problem.m_nCommand.load();
            bApplies = problem.CommandAppliesTo(w);
            problem.UnlockSpin();
        }
        if (!bApplies) {
            if (!bHeld)
                return TControlPoll::Run;
            platform::SleepMs(rules.m_nPauseMs);
            continue;
        }
        if (nCommand == CMD_STOP)
            return TControlPoll::Stop;
        if (nCommand == CMD_JUMP)
            return TControlPoll::Jump;
        platform::SleepMs(rules.m_nPauseMs);
    }
}

bool ClaimStopRequest(TChessboard& node)
{
    assert(node.m_pProblem && node.m_pContext);
    TSearchProblem* pProblem = node.m_pProblem;
    TSolveState& state = SolveStateOf(node);
    const int16_t w = state.m_nWorkerId;
    for (;;) {
        pProblem->LockSpin();
        const uint8_t nCommand = pProblem->m_nCommand.load();
        const int16_t shSelector = pProblem->m_shSelector.load();
        if (nCommand != CMD_STOP || w == ALL_WORKERS || shSelector == w) {
            pProblem->StoreStopLocked(w);
            pProblem->UnlockSpin();
            state.m_bStopClaimed.store(1);
            return true;
        }
        pProblem->UnlockSpin();
        // A stop for everybody is already in force.
        if (shSelector == ALL_WORKERS)
            return false;
        if (state.m_nAbortLevel.Get() > 1)
            return false;
        // A stop aimed at another worker: wait until it is released.
        std::this_thread::yield();
    }
}

bool ReleaseStopClaim(TSolveState& state, TSearchProblem& problem)
{
    if (!state.m_bStopClaimed.load())
        return false;
    {
        // The command goes back to run unless every thread is to stop.  No
        // other command can be posted while the claimed stop stands (a pause,
        // a jump or another worker's stop is refused over a stop), so only
        // that stop or a stop for every thread is met here.
        TSpinFlagGuard guard(problem.m_SpinFlag);
        if (!problem.StopsAll())
            problem.m_nCommand.store(CMD_RUN);
    }
    state.m_bStopClaimed.store(0);
    return true;
}

float ComputeProgressPercent(uint64_t nDone, uint64_t nFirstMoves, uint64_t nPasses)
{
    const double denominator = static_cast<double>(nFirstMoves) * static_cast<double>(nPasses);
    if (denominator == 0.0)
        return nDone > 0 ? 100.0f : 0.0f;
    return static_cast<float>(static_cast<double>(nDone) * 100.0 / denominator);
}

void TSearchProblem::CountFirstMoveTried()
{
    if ((m_bPrecalcMode.load() && m_bSuppressProgress.load()) || m_bDefenceAnalysis.load())
        return;
    const uint64_t nDone = m_nFirstMovesTried.fetch_add(1) + 1;
    m_fProgress.exchange(ComputeProgressPercent(nDone, m_byFirstMoves, m_nExpectedPasses.load()));
}

void TSearchProblem::AddHeuristicsCombination(uint32_t nMask, uint32_t nHeurParams)
{
    TCriticalSectionGuard guard(&m_cs);
    if (m_TriedHeuristicsKeys.emplace(nMask, nHeurParams).second)
        m_nExpectedPasses.fetch_add(1);
}

namespace {

size_t FindMove(const std::vector<TMove>& moves, const TMove& move)
{
    for (size_t i = 0; i < moves.size(); ++i)
        if (moves[i] == move)
            return i;
    return moves.size();
}

} // namespace

void TSearchProblem::SetMoveMark(const TMove& move, bool bMark)
{
    TCriticalSectionGuard guard(&m_cs);
    const size_t i = FindMove(m_MarkedMoves, move);
    if (i < m_MarkedMoves.size()) {
        if (i < m_MoveMarks.size() && m_MoveMarks[i])
            m_MoveMarks[i] = bMark;
        return;
    }
    m_MoveMarks.resize(m_MarkedMoves.size(), false);
    m_MarkedMoves.push_back(move);
    m_MoveMarks.push_back(bMark);
}

bool TSearchProblem::RemoveMarkedMove(const TMove& move)
{
    TCriticalSectionGuard guard(&m_cs);
    const size_t i = FindMove(m_MarkedMoves, move);
    if (i >= m_MarkedMoves.size() || i >= m_MoveMarks.size() || !m_MoveMarks[i])
        return false;
    m_MarkedMoves.erase(m_MarkedMoves.begin() + static_cast<ptrdiff_t>(i));
    m_MoveMarks.erase(m_MoveMarks.begin() + static_cast<ptrdiff_t>(i));
    return true;
}

void TSearchProblem::AddDefenceToFront(const TMove& move)
{
    TCriticalSectionGuard guard(&m_cs);
    if (FindMove(m_MarkedMoves, move) < m_MarkedMoves.size())
        return;
    m_MarkedMoves.insert(m_MarkedMoves.begin(), move);
    // The marks stay with their moves; the new defence is unmarked.
    if (!m_MoveMarks.empty())
        m_MoveMarks.insert(m_MoveMarks.begin(), false);
}

void TSearchProblem::SetShownDefence(const TMove& move)
{
    TCriticalSectionGuard guard(&m_cs);
    if (!m_MarkedMoves.empty() && !(m_MarkedMoves.front() == move))
        m_MarkedMoves.front() = move;
}

size_t TReplyCountRecorder::ChooseReply(const std::vector<TReplyCountRecord>& records)
{
    size_t nBest = 0, nLongest = 0;
    int64_t nBestCount = records[0].m_nNodes;
    uint32_t nBestTime = 0;
    uint32_t nLongestTime = records[0].m_nTimeMs;
    bool bPastEarly = false;
    for (size_t i = 1; i < records.size(); ++i) {
        const TReplyCountRecord& r = records[i];
        if (!bPastEarly && !r.m_bEarly) {
            // The first reply not decided early replaces the early ones.
            bPastEarly = true;
            nBest = i;
            nBestCount = r.m_nNodes;
        } else if (r.m_nNodes > nBestCount) {
            nBest = i;
            nBestCount = r.m_nNodes;
            nBestTime = r.m_nTimeMs;
        }
        if (r.m_nTimeMs > nLongestTime) {
            nLongest = i;
            nLongestTime = r.m_nTimeMs;
        }
    }
    // Few nodes but a long time: the slow reply is the harder defence.
    if (nBestCount > 0 && nBestCount <= 32 && nLongestTime > 50 && static_cast<uint64_t>(nBestTime) * 3 < nLongestTime)
        return nLongest;
    return nBest;
}

TReplyCountRecorder::~TReplyCountRecorder()
{
    if (m_Records.empty() || !m_pProblem)
        return;
    TSearchProblem& problem = *m_pProblem;
    TCriticalSectionGuard guard(&problem.m_cs);
    if (!problem.m_MarkedMoves.empty())
        return;
    problem.m_ReplyValues.clear();
    for (const TReplyCountRecord& r : m_Records)
        if (r.m_nNodes != 0)
            problem.m_ReplyValues[r.m_reply] = static_cast<uint64_t>(r.m_nNodes);
    problem.SetMoveMark(m_Records[ChooseReply(m_Records)].m_reply, true);
}

int TSearchProblem::BusyRootThreads() const
{
    return std::max<int>(static_cast<int>(m_byThreads) - static_cast<int>(m_byFinishedThreads.load()) -
                             m_nWaitingRootThreads.load(),
                         1);
}

bool TSearchProblem::ResumeWaitingRootThread()
{
    // Once the levels hold no thread beyond their first the worker goes on
    // whatever the count: the root may have more workers than the bound.
    const int extra = m_nExtraLevelThreads.load();
    if (m_byThreadBound != 0 && extra > 0 && static_cast<int>(m_byThreadBound) - BusyRootThreads() - extra < 1)
        return false;
    m_nWaitingRootThreads.fetch_sub(1);
    return true;
}

namespace {

// Raises the shared value to at least v; threads racing to raise it keep
// the largest.
template <class T>
void RaiseToAtLeast(std::atomic<T>& value, T v)
{
    for (T now = value.load(); v > now && !value.compare_exchange_weak(now, v);) {
    }
}

} // namespace

bool TSearchProblem::MayLevelTakeAThread(uint64_t nNow) const
{
    constexpr uint64_t kGapMs = 100;
    if (m_nHungryLevels.load() > 0)
        return true;
    // A level may have noted a later tick than the caller read.
    const uint64_t nLast = m_nLastHungryTick.load();
    return nNow < nLast || nNow - nLast < kGapMs;
}

void TSearchProblem::NoteLevelWantedAThread(uint64_t nNow)
{
    // Two levels may note their ticks out of order: the later one stays.
    RaiseToAtLeast(m_nLastHungryTick, nNow);
}

int TSearchProblem::ClaimSpareThreads(int wanted)
{
    if (wanted <= 0)
        return 0;
    if (m_byThreadBound == 0)
        return wanted;
    int extra = m_nExtraLevelThreads.load();
    int granted = 0;
    do {
        const int spare = static_cast<int>(m_byThreadBound) - BusyRootThreads() - extra;
        granted = std::clamp(spare, 0, wanted);
    } while (granted > 0 && !m_nExtraLevelThreads.compare_exchange_weak(extra, extra + granted));
    const int busy = BusyRootThreads() + extra + granted;
    RaiseToAtLeast(m_nMostBusyThreads, busy);
    return granted;
}

void TSearchProblem::ReturnSpareThreads(int granted)
{
    if (m_byThreadBound != 0 && granted > 0)
        m_nExtraLevelThreads.fetch_sub(granted);
}

int16_t TThreadSlotSet::Allocate(int16_t first)
{
    TSpinFlagGuard guard(m_SpinFlag);
    int16_t n = first;
    while (m_Slots.count(n))
        ++n;
    m_Slots.insert(n);
    return n;
}

void TThreadSlotSet::Release(int16_t nSlot)
{
    TSpinFlagGuard guard(m_SpinFlag);
    m_Slots.erase(nSlot);
}

size_t TThreadSlotSet::Clear()
{
    TSpinFlagGuard guard(m_SpinFlag);
    const size_t n = m_Slots.size();
    m_Slots.clear();
    return n;
}

int16_t TThreadSlotSet::Highest() const
{
    TSpinFlagGuard guard(m_SpinFlag);
    return m_Slots.empty() ? 0 : *m_Slots.rbegin();
}

int16_t TSearchProblem::AllocateThreadSlot()
{
    return m_ThreadSlots.Allocate(kFirstPoolThreadSlot);
}

int16_t TSearchProblem::HighestThreadSlot() const
{
    return m_ThreadSlots.Highest();
}

void TSearchProblem::ReleaseThreadSlot(int16_t nSlot)
{
    m_ThreadSlots.Release(nSlot);
}
