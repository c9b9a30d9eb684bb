#include "search/main/FirstMoveScheduler.h"

#include <algorithm>
#include <deque>
#include <mutex>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "board/node/SpecialHeuristics.h"
#include "platform/Scheduling.h"
#include "platform/SystemInfo.h"
#include "platform/Thread.h"
#include "platform/Ticks.h"
#include "search/main/MainMateSearch.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "settings/Options.h"

std::atomic<TDisplayedStateCallback> g_pDisplayedStateCallback{nullptr};
std::atomic<uint32_t> g_nSchedulerTasks{0};
std::atomic<uint32_t> g_nSchedulerTaskLimit{0};
std::atomic<uint32_t> g_nSchedulerBudgetSecondMs{1000};
std::atomic<uint64_t> g_nAllocationFailures{0};
std::atomic<uint32_t> g_nRefuseAwaitedEntries{0};
std::atomic<uint32_t> g_nRefuseChildEntries{0};
std::atomic<uint32_t> g_nRefuseSlotNodes{0};
std::atomic<uint32_t> g_nRefuseWorkerRecords{0};

// Never destroyed: parked threads outlive the program's static objects and
// may still park themselves at exit.
TSchedulerWorkerPool& SchedulerWorkerPool()
{
    static TSchedulerWorkerPool* pPool = new TSchedulerWorkerPool;
    return *pPool;
}

// One pool thread and the slot it works for.  Written by the owner before
// the thread is started or woken; the wake event orders those writes.
struct TSchedulerTaskParams {
    std::atomic<TFirstMoveScheduler*> m_pScheduler{nullptr};
    std::atomic<uint8_t> m_nSlot{0};
    std::atomic<uint8_t> m_nMoves{0};
    std::atomic<uint8_t> m_bRunning{0};
    std::atomic<bool> m_bExit{false};
    platform::TThread m_thread;
    platform::TEvent m_wake{false};
};

namespace {

// Serialises submissions, holds and resumes of every scheduler, and the
// registration of schedulers with their parents and contexts.
platform::TCriticalSection g_csScheduler{4000};

constexpr size_t kMaxIdleWorkers = 512;

TSchedulerWorkerPool& Pool()
{
    return SchedulerWorkerPool();
}

std::atomic<uint64_t> g_nFailedSchedulerStarts{0};
std::atomic<uint64_t> g_nSearchExceptions{0};

// Throws bad_alloc while the tests ask for refusals (one per call).
void RefuseAsShortOfMemory(std::atomic<uint32_t>& nRefusals)
{
    uint32_t n = nRefusals.load();
    while (n != 0 && !nRefusals.compare_exchange_weak(n, n - 1)) {
    }
    if (n != 0)
        throw std::bad_alloc();
}

int64_t ScaledMs(int64_t ms)
{
    return ms * g_nSchedulerBudgetSecondMs.load(std::memory_order_relaxed) / 1000;
}

// How long a teardown waits for a slot before it raises the aborts again.
constexpr uint32_t kAbortRoundMs = 10;

// Budget tables by levels below the deepest scheduler level.
constexpr int kTableA[9] = {3, 5, 11, 17, 21, 25, 35, 55, 83};
constexpr int kTableB[9] = {-1, 0, 1, 2, 3, 5, 8, 13, 21};
constexpr int kTableC[9] = {10, 7, 3, 2, 2, 2, 2, 2, 2};

uint32_t TaskLimit()
{
    uint32_t limit = g_nSchedulerTaskLimit.load();
    if (limit == 0) {
        limit = SchedulerMemoryLimitMB.load(std::memory_order_relaxed);
        if (limit == 0)
            limit = static_cast<uint32_t>(std::max<uint64_t>(1, (platform::GetTotalPhysicalMemory() >> 20) / 5));
    }
    return limit;
}

int LowerThreadPriority(int priority)
{
    using namespace platform;
    switch (priority) {
    case THREAD_PRIORITY_NORMAL: return THREAD_PRIORITY_BELOW_NORMAL;
    case THREAD_PRIORITY_ABOVE_NORMAL: return THREAD_PRIORITY_NORMAL;
    case THREAD_PRIORITY_HIGHEST: return THREAD_PRIORITY_ABOVE_NORMAL;
    case THREAD_PRIORITY_TIME_CRITICAL: return THREAD_PRIORITY_HIGHEST;
    case THREAD_PRIORITY_IDLE:
    case THREAD_PRIORITY_LOWEST: return THREAD_PRIORITY_IDLE;
    case THREAD_PRIORITY_BELOW_NORMAL: return THREAD_PRIORITY_LOWEST;
    default: return priority;
    }
}

TSolveState& StateOf(const TChessboard& node)
{
    return SolveStateOf(node);
}

void SleepMs(uint32_t ms)
{
    platform::SleepMs(ms);
}

// The Black step of a slot: with a long way to go near the top of the tree
// and the black king boxed in, first with the king kept on the edge.
template <class K>
int8_t SearchSlot(TChessboard& q)
{
    const TSolveState& state = SolveStateOf(q);
    const TChessboard* pRoot = state.m_pRootBoard;
    const int played = pRoot ? pRoot->m_shPliesAtRoot - q.m_shPliesLeft : 0;
    if (q.m_shPliesLeft > 16 && played <= 9 && q.m_passState < PASS_FINAL &&
        !((q.m_specialHeuristics & SH_KEEPKINGONTHEEDGE) && state.m_bKingOnEdgePreTry) &&
        q.BlackKingEdgeDistance() == 0 && IsBlackKingTrapped(q)) {
        const int8_t result = FindMateForAllRepliesWithRetry<K>(q);
        if (result > 0)
            return result;
    }
    return FindMateForAllReplies<K>(q);
}

} // namespace

uint8_t ClampSchedulerLevels(int nLevels)
{
    return static_cast<uint8_t>(std::clamp(nLevels, 0, 9));
}

TFirstMoveScheduler::TFirstMoveScheduler(TChessboard& owner, TFirstMoveScheduler* pParent, uint8_t nCount)
    : m_pNode(&owner), m_pParent(pParent), m_pfnSearch(&SearchSlot<TPlainSearch>)
{
    Init(nCount);
}

TFirstMoveScheduler::TFirstMoveScheduler(TChessboard& owner, TFirstMoveScheduler* pParent, uint8_t nCount,
                                         uint8_t nBoundary)
    : m_pNode(&owner), m_pParent(pParent), m_pfnSearch(&SearchSlot<TPlainSearch>)
{
    Init(nCount);
    m_nBoundary = nBoundary;
    m_bActive = true;
}

void TFirstMoveScheduler::Init(uint8_t nCount)
{
    if (LogMoves.load(std::memory_order_relaxed))
        m_pfnSearch = &SearchSlot<TPlainSearchLog>;
    m_nPly = m_pNode->m_shPliesLeft;
    m_nRootPlies = m_pNode->m_shPliesAtRoot;
    m_nBoundary2 = nCount;
    if (const TSearchProblem* pProblem = m_pNode->m_pProblem) {
        m_nSchedulerLevels = ClampSchedulerLevels(pProblem->m_bySchedulerLevels);
        m_nMultithreadingLevels = pProblem->m_byLevels;
    }
    const int w = m_nRootPlies - m_nPly;
    const int c = m_nMultithreadingLevels, a = m_nSchedulerLevels;
    m_bActive = 2 * c - 2 < w && w <= 2 * (c + a) - 2;
    const uint64_t now = platform::GetTickCount64();
    for (int i = 0; i < 8; ++i) {
        m_tPause[i] = now - 500 - i;
        m_tResume[i] = now - 500 - i;
    }
    if (m_pParent) {
        // Short of memory for the entry the failure is counted and the entry
        // tried again: a child the parent does not know would miss its holds.
        for (;;) {
            try {
                std::lock_guard<platform::TCriticalSection> lock(g_csScheduler);
                std::lock_guard<platform::TCriticalSection> children(m_pParent->m_csChildren);
                RefuseAsShortOfMemory(g_nRefuseChildEntries);
                m_pParent->m_Children.insert(this);
                break;
            } catch (const std::bad_alloc&) {
                g_nAllocationFailures.fetch_add(1);
                std::this_thread::yield();
            }
        }
    }
}

TFirstMoveScheduler::~TFirstMoveScheduler()
{
    m_bClosing.store(true);
    {
        // No whole-scheduler hold can reach this scheduler after this block.
        // The parent's set of children is left here, not at the end: a hold
        // from the parent's owner would otherwise park the slots whose
        // aborts the rounds below raise, and a parked search winds down only
        // when the next round raises its abort again.
        std::lock_guard<platform::TCriticalSection> lock(g_csScheduler);
        TSolveState& state = StateOf(*m_pNode);
        {
            std::lock_guard<platform::TCriticalSection> schedulers(state.m_csSchedulers);
            auto it = state.m_mapSchedulers.find(m_nPly);
            if (it != state.m_mapSchedulers.end() && it->second == this)
                state.m_mapSchedulers.erase(it);
        }
        if (m_pParent) {
            std::lock_guard<platform::TCriticalSection> children(m_pParent->m_csChildren);
            m_pParent->m_Children.erase(this);
        }
    }
    while (m_bPausing.load())
        std::this_thread::yield();
    while (m_nRunning.load() != 0) {
        AbortAllSlots();
        SleepMs(1);
    }
    // A worker that has reported still signals its event and releases the
    // slot lock; the slots may go only after that.
    while (m_nAttached.load(std::memory_order_acquire) != 0)
        std::this_thread::yield();
    TSolveState* pSubmitterState = nullptr;
    for (TSlot& slot : m_Slots) {
        slot.m_pTask = nullptr;
        if (!slot.m_pRootNode)
            continue;
        if (TDisplayedStateCallback callback = g_pDisplayedStateCallback.load()) {
            pSubmitterState = slot.m_pSubmitterState;
            callback(&StateOf(*slot.m_pRootNode), pSubmitterState);
        }
        slot.m_pRootNode->ReleaseSearchContext();
        slot.m_pRootNode.reset();
    }
}

void TFirstMoveScheduler::RaiseAbort()
{
    m_bClosing.store(true);
    for (TSlot& slot : m_Slots) {
        if (slot.m_bNotStarted.load() || !slot.m_pSearchNode || slot.m_bFinished.load())
            continue;
        TSolveState& state = StateOf(*slot.m_pSearchNode);
        // Raised, never counted: the rounds of a long teardown must not
        // carry the byte round to 0.
        state.m_nSuppressRegisterStore.store(1);
        state.m_nAbortLevel.store(2);
        // The schedulers below stay in the slot's table, so that every round
        // reaches them again: a hold already on its way down (found in the
        // table before this round, or passed through a parent's children)
        // may still park one of their searches after it, and a slot that had
        // not started at it starts unraised.  Each leaves the table in its
        // own teardown.
        std::lock_guard<platform::TCriticalSection> lock(state.m_csSchedulers);
        for (auto& [plies, pChild] : state.m_mapSchedulers)
            if (plies < m_nPly && pChild)
                pChild->RaiseAbort();
    }
}

void TFirstMoveScheduler::AbortAllSlots()
{
    // The aborts go down first, under the contexts' scheduler locks; the
    // waits come after, with no lock held.  A search that winds down may
    // need the process-wide lock (its own schedulers close), and a thread
    // that holds that lock may wait for a context's lock: a wait under a
    // context's lock would close the circle.
    RaiseAbort();
    for (TSlot& slot : m_Slots) {
        if (slot.m_bNotStarted.load() || !slot.m_pSearchNode || slot.m_bFinished.load())
            continue;
        // Bounded: the caller raises again, since a hold from an owner below
        // may have lowered an abort that was already raised.
        slot.m_pDoneEvent->Wait(kAbortRoundMs);
    }
}

bool TFirstMoveScheduler::CommandStops(int16_t nWorkerId) const
{
    const TSearchProblem* pProblem = m_pNode->m_pProblem;
    if (!pProblem || pProblem->m_nCommand.load() < CMD_JUMP || !pProblem->CommandAppliesTo(nWorkerId))
        return false;
    // Seen outside the spin flag, the command may be half written: a stop
    // or a jump counts once the whole block, selector too, is read under it.
    TSearchProblem& problem = *m_pNode->m_pProblem;
    problem.LockSpin();
    const uint8_t nCommand = problem.m_nCommand.load();
    const bool bApplies = problem.CommandAppliesTo(nWorkerId);
    const bool bBeyond = nCommand == CMD_JUMP && problem.m_wJumpLevel > (problem.m_wPlies + 1) / 2;
    problem.UnlockSpin();
    return bApplies && (nCommand == CMD_STOP || bBeyond);
}

uint16_t TFirstMoveScheduler::GetSlotNeededDepth(uint8_t s) const
{
    const TSlot& slot = m_Slots[s];
    if (!slot.m_bDone.load()) {
        while (!slot.m_bDone.load()) {
        }
        platform::SleepMs(0);
    }
    return slot.m_wNeededDepth.load();
}

bool TFirstMoveScheduler::IsStopRequested() const
{
    const TSolveState& state = StateOf(*m_pNode);
    return m_bClosing.load() || state.m_nAbortLevel.load() >= 2 || CommandStops(state.m_nWorkerId);
}

bool TFirstMoveScheduler::IsSlotStopped(uint8_t s) const
{
    const TSlot& slot = m_Slots[s];
    if (slot.m_pSearchNode) {
        const TSolveState& state = StateOf(*slot.m_pSearchNode);
        if (state.m_nAbortLevel.load() >= 2 || CommandStops(state.m_nWorkerId))
            return true;
    }
    const TSolveState& owner = StateOf(*m_pNode);
    return owner.m_nAbortLevel.load() >= 2 || CommandStops(owner.m_nWorkerId);
}

TFirstMoveScheduler::TSlotNode::~TSlotNode()
{
    if (m_pRoot)
        m_pRoot->ReleaseSearchContext();
}

bool TFirstMoveScheduler::MakeSlotNode(uint8_t i, TChessboard& node, TSlotNode& made) const
{
    TSearchContext& owner = SearchContextOf(node);
    const TChessboard* pOwnerBoard = owner.m_state.m_pOwnerBoard ? owner.m_state.m_pOwnerBoard : m_pNode;
    // A slot node that cannot be made ends the submission: the owner
    // searches the move itself.
    {
        try {
            RefuseAsShortOfMemory(g_nRefuseSlotNodes);
            auto pRoot = std::make_unique<TChessboard>(*pOwnerBoard);
            pRoot->m_pContext = &owner;
            AttachClonedSearchContext(*pRoot, *pRoot);
            TSearchContext& clone = SearchContextOf(*pRoot);
            TSolveState& state = clone.m_state;
            state.m_nForkLevel = m_nPly;
            state.m_bForkedOnRequest = i == 0 ? 1 : 0;
            state.m_pParentState = &owner.m_state;
            state.m_pParentBoards = owner.m_pBoards;
            state.m_nAbortLevel.store(0);
            TChessboard& copy = clone.m_pBoards[node.m_shPliesLeft + 1];
            if (&owner.m_pBoards[node.m_shPliesLeft + 1] != &node) {
                copy = node;
                copy.m_pContext = &clone;
            }
            made.m_pSearchNode = &copy;
            made.m_pRoot = std::move(pRoot);
            return true;
        } catch (const std::bad_alloc&) {
        } catch (const std::runtime_error&) {
        }
        g_nAllocationFailures.fetch_add(1);
    }
    return false;
}

void TFirstMoveScheduler::InstallSlotNode(uint8_t i, TChessboard& node, TSlotNode& made)
{
    TSlot& slot = m_Slots[i];
    // A slot submitted again after it finished starts from the fresh clone;
    // the old one leaves with `made`.
    std::swap(slot.m_pRootNode, made.m_pRoot);
    std::swap(slot.m_pSearchNode, made.m_pSearchNode);
    slot.m_pSubmitterState = &StateOf(node);
}

bool TFirstMoveScheduler::IsOnMainLine() const
{
    for (const TFirstMoveScheduler* p = m_pParent; p; p = p->m_pParent) {
        for (int s = 0; s < kSlots; ++s) {
            const TSlot& slot = p->m_Slots[s];
            if (!slot.IsRunning())
                continue;
            if (!slot.m_bParked.load())
                break;
            return false; // a parked slot before the first running, unparked one
        }
    }
    return true;
}

int TFirstMoveScheduler::SlotThreadPriority(uint8_t s) const
{
    const TSchedulerTaskParams* pTask = m_Slots[s].m_pTask;
    return pTask ? pTask->m_thread.GetPriority() : platform::THREAD_PRIORITY_NORMAL;
}

bool TFirstMoveScheduler::SubmitTask(TChessboard& node, uint8_t i, uint8_t nMoves, bool& bRefused)
{
    if (g_nSchedulerTasks.load() >= TaskLimit()) {
        bRefused = true;
        return false;
    }
    bRefused = false;
    // The clone is the costly part of a submission and touches only the
    // submitting thread's own context, so it is made before the process-wide
    // lock: submissions of other schedulers do not wait for it.
    // A node that cannot be made still ends the submission only after the
    // move has been counted among the leading forcing checks: the owner
    // searches it itself, and the count must not stop at it.
    TSlotNode made;
    const bool bMade = MakeSlotNode(i, node, made);
    // The slot's progress shows the plies above the node from this thread's
    // copy; they stay as they are while the node's moves are searched.
    if (bMade)
        PublishShownPlies(SearchContextOf(node).m_state, static_cast<uint16_t>(node.m_shPliesLeft + 1));
    const TSolveState& nodeState = StateOf(node);
    for (;;) {
        g_csScheduler.Enter();
        if (m_bClosing.load()) {
            g_csScheduler.Leave();
            return false;
        }
        if (m_bPausing.load()) {
            g_csScheduler.Leave();
            SleepMs(1);
            continue;
        }
        const uint8_t abort = nodeState.m_nAbortLevel.load();
        if (abort != 0 || m_bPaused.load()) {
            const bool bGiveUp = abort >= 2 || CommandStops(nodeState.m_nWorkerId);
            g_csScheduler.Leave();
            if (bGiveUp)
                return false;
            SleepMs(10);
            continue;
        }
        break;
    }
    std::lock_guard<platform::TCriticalSection> lock(g_csScheduler, std::adopt_lock);

    // Leading double and discovered checks count as the main line.
    if (m_nForcingChecks.load() == i) {
        const int8_t checker = node.m_blackKingChecker;
        if (checker == DOUBLE_CHECK || (checker >= 0 && checker != node.m_lastMove.m_to))
            m_nForcingChecks.fetch_add(1);
    }
    if (!bMade)
        return false;
    TSlot& slot = m_Slots[i];
    if (slot.IsRunning() || m_bClosing.load())
        return false;
    InstallSlotNode(i, node, made);
    slot.m_bDone.store(0);
    slot.m_bFinished.store(0);
    slot.m_bParked.store(0);
    slot.m_nResult.store(SR_NOT_SEARCHED);
    if (!slot.m_pDoneEvent)
        slot.m_pDoneEvent = std::make_unique<platform::TEvent>(true);
    slot.m_pDoneEvent->Reset();
    m_nRunning.fetch_add(1);
    m_nAttached.fetch_add(1);
    g_nSchedulerTasks.fetch_add(1);
    m_nLastSubmitted.store(i);
    m_nMoves.store(nMoves);
    // A worker is got or the failure thrown: the only submission without a
    // thread is one that a pending stop for every thread ends.
    try {
        AcquireWorker(i, nMoves);
    } catch (...) {
        // A slot run before has its not-started flag down; left so, with
        // its done flag cleared above, it would look running with no worker.
        slot.m_bNotStarted.store(1);
        slot.m_pTask = nullptr;
        m_nAttached.fetch_sub(1);
        m_nRunning.fetch_sub(1);
        g_nSchedulerTasks.fetch_sub(1);
        g_nFailedSchedulerStarts.fetch_add(1);
        throw;
    }
    return true;
}

void TFirstMoveScheduler::AcquireWorker(uint8_t i, uint8_t nMoves)
{
    TSlot& slot = m_Slots[i];
    const int priority = m_pNode->m_pProblem ? m_pNode->m_pProblem->m_nThreadPriority : platform::THREAD_PRIORITY_NORMAL;
    const int slotPriority = (i == 0 && IsOnMainLine()) ? priority : LowerThreadPriority(LowerThreadPriority(priority));
    TSchedulerTaskParams* pTask = nullptr;
    {
        std::lock_guard<std::mutex> lock(Pool().m_mutex);
        if (!Pool().m_idle.empty()) {
            pTask = Pool().m_idle.back();
            Pool().m_idle.pop_back();
        }
    }
    const auto assign = [&](TSchedulerTaskParams& task) {
        task.m_pScheduler.store(this);
        task.m_nSlot.store(i);
        task.m_nMoves.store(nMoves);
        task.m_bRunning.store(1);
        slot.m_pTask = &task;
        slot.m_bNotStarted.store(0);
    };
    if (pTask) {
        assign(*pTask);
        pTask->m_thread.SetPriority(slotPriority);
        pTask->m_wake.Set();
        return;
    }
    const size_t nStack = m_nRootPlies < 512 ? size_t{1} << 20 : size_t{2048} * m_nRootPlies;
    // A worker record that cannot be allocated and a thread that cannot be
    // started are tried again every millisecond.  An allocation failure under
    // a stop for every thread fails the search; a thread start is tried until
    // the system grants it, which the threads that a stop ends make room for.
    for (;;) {
        try {
            RefuseAsShortOfMemory(g_nRefuseWorkerRecords);
            pTask = new TSchedulerTaskParams;
        } catch (const std::bad_alloc&) {
            if (IsStopForAllPending())
                throw;
            g_nAllocationFailures.fetch_add(1);
            SleepMs(1);
            continue;
        }
        assign(*pTask);
        if (pTask->m_thread.Start([pTask] { SchedulerThreadProc(pTask); }, nStack, true)) {
            pTask->m_thread.SetPriority(slotPriority);
            pTask->m_thread.Resume();
            return;
        }
        delete pTask;
        pTask = nullptr;
        slot.m_bNotStarted.store(1);
        slot.m_pTask = nullptr;
        SleepMs(1);
    }
}

bool TFirstMoveScheduler::IsStopForAllPending() const
{
    if (!m_pNode->m_pProblem)
        return false;
    TSearchProblem& problem = *m_pNode->m_pProblem;
    problem.LockSpin();
    const bool bStop = problem.m_nCommand.load() == CMD_STOP && problem.m_shSelector.load() == ALL_WORKERS;
    problem.UnlockSpin();
    return bStop;
}

void TFirstMoveScheduler::RunSlot(TSchedulerTaskParams& task)
{
    const uint8_t i = task.m_nSlot.load();
    m_nMoves.store(task.m_nMoves.load());
    TSlot& slot = m_Slots[i];
    TChessboard& q = *slot.m_pSearchNode;
    TSolveState& state = StateOf(q);
    int8_t result = SR_NOT_SEARCHED;
    try {
        const platform::TTimedTask timed;
        result = m_pfnSearch(q);
    } catch (...) {
        // A failed search proves nothing: the slot stays without a result,
        // and the solve is stopped, since the owner would otherwise take the
        // move as refuted.
        g_nSearchExceptions.fetch_add(1);
        if (q.m_pProblem)
            q.m_pProblem->FailSearch();
    }
    const bool bStopClaimed = state.m_bStopClaimed.load() != 0;
    if (result == SR_MATE)
        m_nMatingSlot.store(static_cast<uint8_t>(i + 1));
    {
        std::lock_guard<platform::TCriticalSection> lock(m_csSlots);
        // The need of q's own ply, which a needed-depth answer rests on.  The
        // Black step has also copied it to the entry above, but a search that
        // answers so without passing it up leaves that entry stale.
        slot.m_wNeededDepth.exchange(static_cast<uint16_t>(state.m_NeededDepth[q.m_shPliesLeft]));
        if (!slot.m_bDone.load())
            slot.m_nResult.store(result);
        slot.m_bDone.store(1);
        if (TDisplayedStateCallback callback = g_pDisplayedStateCallback.load()) {
            TSolveState* pSubmitter = slot.m_pSubmitterState && !slot.m_pSubmitterState->m_nForkLevel
                                          ? slot.m_pSubmitterState
                                          : nullptr;
            callback(&state, pSubmitter);
        }
        state.ResetPerPlyTables();
        // A yield before the counts drop lets the threads that this slot's
        // search kept waiting run before the owner learns the slot is done.
        platform::SleepMs(0);
        if (bStopClaimed)
            StateOf(*m_pNode).m_bStopClaimed.store(1);
        slot.m_bFinished.store(1);
        m_nRunning.fetch_sub(1);
        g_nSchedulerTasks.fetch_sub(1);
    }
    slot.m_pDoneEvent->Set();
    // The last touch of the scheduler: its owner may free it from here on.
    m_nAttached.fetch_sub(1, std::memory_order_release);
}

void SchedulerThreadProc(TSchedulerTaskParams* pTask)
{
    for (;;) {
        pTask->m_pScheduler.load()->RunSlot(*pTask);
        pTask->m_pScheduler.store(nullptr);
        pTask->m_bRunning.store(0);
        bool bPooled = false;
        if (SchedulerThreadPool.load(std::memory_order_relaxed)) {
            std::lock_guard<std::mutex> lock(Pool().m_mutex);
            if (Pool().m_idle.size() < kMaxIdleWorkers) {
                Pool().m_idle.push_back(pTask);
                bPooled = true;
            }
        }
        if (!bPooled) {
            delete pTask; // the thread goes on by itself to its end
            return;
        }
        pTask->m_wake.Wait();
        if (pTask->m_bExit.load())
            return; // ShutdownPool joins the thread and frees the record
    }
}

int TFirstMoveScheduler::SchedulerLevel() const
{
    return (m_nRootPlies - m_nPly - 2 * m_nMultithreadingLevels + 2) / 2 - m_nLevelOffset;
}

bool TFirstMoveScheduler::HasRunningSlotBefore(int s) const
{
    for (int j = 0; j < s; ++j)
        if (m_Slots[j].IsRunning())
            return true;
    return false;
}

int TFirstMoveScheduler::GetSlotTimeFactor(uint8_t s) const
{
    const int k = SchedulerLevel();
    const int a = m_nSchedulerLevels;
    int d, f, m;
    if (k <= a) {
        const int j = std::clamp(a - k, 0, 8);
        d = kTableA[j];
        f = kTableB[j];
        m = kTableC[j];
    } else {
        d = 6;
        m = 1;
        f = (s < m_nBoundary || m_nRunning.load() <= 1) ? 2 : -1;
    }
    if (m_nRunning.load() == 1 || s == 0 || !HasRunningSlotBefore(s))
        return d;
    if (s >= m_nForcingChecks.load() && s >= m_nBoundary2)
        return f;
    return f > 0 ? f * m : f == 0 ? 2 : 1;
}

int64_t TFirstMoveScheduler::GetActiveTime(uint64_t tStart, int64_t budget, uint8_t s) const
{
    // The time since tStart during which the scheduler ran, from the pause
    // and resume histories, newest first.
    uint64_t pauses[9], resumes[9];
    {
        std::lock_guard<platform::TCriticalSection> lock(g_csScheduler);
        std::copy(m_tPause, m_tPause + 9, pauses);
        std::copy(m_tResume, m_tResume + 9, resumes);
    }
    const uint64_t now = platform::GetTickCount64();
    const uint8_t h = m_Slots[s].m_pSearchNode ? StateOf(*m_Slots[s].m_pSearchNode).m_nAbortLevel.load() : 0;
    if (resumes[0] <= tStart) {
        if (resumes[0] > pauses[0] || (resumes[0] == pauses[0] && h == 0))
            return budget;
        if (resumes[0] == pauses[0])
            return 0;
        return pauses[0] > tStart ? static_cast<int64_t>(pauses[0] - tStart) : 0;
    }
    int64_t total = 0;
    uint64_t end = m_bPaused.load() ? 0 : now; // 0: no running interval ends at now
    int p = 0;
    if (end == 0) {
        // Skip pauses newer than the newest resume's interval end.
        end = pauses[0];
        p = 1;
    }
    for (int r = 0; r < 9 && resumes[r] != 0; ++r) {
        const uint64_t begin = std::max(resumes[r], tStart);
        if (end > begin)
            total += static_cast<int64_t>(end - begin);
        if (resumes[r] <= tStart)
            break;
        // The interval before this resume ended at the next older pause.
        while (p < 9 && pauses[p] > resumes[r])
            ++p;
        if (p >= 9)
            break;
        end = pauses[p++];
    }
    return total;
}

void TFirstMoveScheduler::WaitOutPause(uint8_t s, bool bUntilResult)
{
    const TSlot& slot = m_Slots[s];
    while (m_bPaused.load()) {
        // A search that failed leaves no result but flags its slot done, and
        // a held search leaves at a stop: the done flag ends the wait for a
        // result, whoever resumes the scheduler and whenever.
        if (bUntilResult ? slot.m_nResult.load() != SR_NOT_SEARCHED || slot.m_bDone.load() : IsSlotStopped(s))
            return;
        SleepMs(10);
    }
}

void TFirstMoveScheduler::HoldRunningSlots()
{
    std::lock_guard<platform::TCriticalSection> lock(g_csScheduler);
    const uint8_t nMoves = m_nMoves.load();
    for (uint8_t i = 0; i < nMoves; ++i) {
        const TSlot& slot = m_Slots[i];
        if (slot.IsRunning() && !slot.m_bParked.load())
            SetSlotHold(i, true, false);
    }
}

void TFirstMoveScheduler::ApplyJumpRule(uint8_t s)
{
    TSlot& slot = m_Slots[s];
    TSearchProblem* pProblem = m_pNode->m_pProblem;
    if (!pProblem || !slot.m_pSearchNode || pProblem->m_nCommand.load() != CMD_JUMP)
        return;
    const int16_t nWorker = StateOf(*slot.m_pSearchNode).m_nWorkerId;
    // The jump is taken and consumed under the spin flag alone; the slot is
    // settled after it is released, since the spin flag comes last in the
    // lock order and a slot lock holder may take it.
    pProblem->LockSpin();
    const bool bApplies = pProblem->m_nCommand.load() == CMD_JUMP && pProblem->CommandAppliesTo(nWorker) &&
                          pProblem->m_wJumpLevel == (slot.m_pSearchNode->m_shPliesLeft | 1);
    if (bApplies) {
        pProblem->m_shSelector.store(pProblem->m_shSavedSelector);
        pProblem->m_nCommand.store(static_cast<uint8_t>(pProblem->m_wSavedCommand));
    }
    pProblem->UnlockSpin();
    if (!bApplies)
        return;
    std::lock_guard<platform::TCriticalSection> lock(m_csSlots);
    if (!slot.m_bDone.load()) {
        slot.m_nResult.store(SR_DOUBTFUL);
        slot.m_bDone.store(1);
    }
}

void TFirstMoveScheduler::AddAwaited(uint8_t s)
{
    for (;;) {
        try {
            RefuseAsShortOfMemory(g_nRefuseAwaitedEntries);
            m_setAwaited.insert(s);
            return;
        } catch (const std::bad_alloc&) {
            g_nAllocationFailures.fetch_add(1);
            SleepMs(1);
        }
    }
}

int8_t TFirstMoveScheduler::WaitForResults(uint8_t s)
{
    TSlot& slot = m_Slots[s];
    if (slot.m_bDone.load())
        return slot.m_nResult.load();
    AddAwaited(s);
    const TSolveState& owner = StateOf(*m_pNode);
    int c = 0;
    for (;;) {
        while ((m_bPaused.load() || owner.m_nAbortLevel.load() == 1) && !IsSlotStopped(s))
            SleepMs(10);
        c = GetSlotTimeFactor(s);
        if (!slot.m_bParked.load())
            break;
        HoldRunningSlots();
        std::lock_guard<platform::TCriticalSection> lock(g_csScheduler);
        if (!m_bPaused.load()) {
            SetSlotHold(s, false, false);
            break;
        }
        // A stop ends the wait for the pause at once, so going back to it
        // would spin here for good.  The slot is not resumed during the
        // pause: its search leaves at the stop when it next looks, or at the
        // abort this scheduler's teardown sends down, and is waited for as it is.
        if (IsSlotStopped(s))
            break;
    }
    int64_t budget = ScaledMs(c > 0 ? 1000 * c : c == 0 ? 300 : 100);
    uint64_t tStart = platform::GetTickCount64();
    bool bDone = slot.m_pDoneEvent->Wait(static_cast<uint32_t>(budget));
    while (!bDone && slot.m_nResult.load() == SR_NOT_SEARCHED && !slot.m_bDone.load()) {
        const int64_t elapsed = GetActiveTime(tStart, budget, s);
        WaitOutPause(s, false);
        if (elapsed + ScaledMs(30) >= budget) {
            SetSlotHold(s, true, false);
            slot.m_nPatience.fetch_add(c > 0 ? 10u * static_cast<uint32_t>(c) : c == 0 ? 3u : 1u);
            // The worker stores the result before it flags the slot done: a
            // stored result is taken, the flag is waited for below.
            if (slot.m_nResult.load() != SR_NOT_SEARCHED)
                break;
            HoldRunningSlots();
            ApplyJumpRule(s);
            return SR_NOT_SEARCHED;
        }
        budget -= elapsed;
        WaitOutPause(s, true);
        tStart = platform::GetTickCount64();
        bDone = slot.m_pDoneEvent->Wait(static_cast<uint32_t>(std::max<int64_t>(budget, 1)));
    }
    while (!slot.m_bDone.load())
        std::this_thread::yield();
    HoldRunningSlots();
    ApplyJumpRule(s);
    m_setAwaited.erase(s);
    return slot.m_nResult.load();
}

int TFirstMoveScheduler::PickNextSlot(bool bPatience)
{
    for (auto it = m_setAwaited.begin(); it != m_setAwaited.end(); ++it) {
        if (m_Slots[*it].m_bDone.load()) {
            const uint8_t s = *it;
            m_setAwaited.erase(it);
            return s;
        }
    }
    if (bPatience && m_bActive) {
        uint32_t smallest = UINT32_MAX;
        for (const TSlot& slot : m_Slots)
            if (slot.IsRunning())
                smallest = std::min(smallest, slot.m_nPatience.load());
        if (smallest == UINT32_MAX)
            return -1;
        const int k = SchedulerLevel();
        const uint32_t threshold =
            k <= m_nSchedulerLevels ? 10u * static_cast<uint32_t>(kTableA[std::clamp(m_nSchedulerLevels - k, 0, 8)]) : 60u;
        if (smallest >= threshold)
            return -1;
    }
    std::lock_guard<platform::TCriticalSection> lock(m_csSlots);
    int choice = -1;
    int nRunning = 0;
    for (int j = 0; j < kSlots; ++j)
        nRunning += m_Slots[j].IsRunning() ? 1 : 0;
    for (int j = 0; j < kSlots; ++j) {
        if (!m_Slots[j].IsRunning())
            continue;
        if (choice < 0) {
            choice = j;
            if (nRunning == 1)
                break;
            continue;
        }
        const bool bBeyond = j >= m_nForcingChecks.load() && j >= m_nBoundary2;
        const uint64_t weight = static_cast<uint64_t>(j - choice + (bBeyond ? 4 : 2));
        if (m_Slots[j].m_nPatience.load() * weight < m_Slots[choice].m_nPatience.load())
            choice = j;
        else
            break;
    }
    return choice;
}

int TFirstMoveScheduler::FirstRunningSlot() const
{
    if (m_nRunning.load() == 0)
        return -1;
    for (int j = 0; j < kSlots; ++j)
        if (m_Slots[j].IsRunning())
            return j;
    return -1;
}

bool TFirstMoveScheduler::SetSlotHold(uint8_t s, bool bHold, bool bFromScheduler)
{
    std::lock_guard<platform::TCriticalSection> lock(g_csScheduler);
    TSlot& slot = m_Slots[s];
    if (slot.m_bDone.load() || !slot.m_pSearchNode)
        return false;
    bool bChanged = false;
    {
        std::lock_guard<platform::TCriticalSection> slots(m_csSlots);
        TSolveState& state = StateOf(*slot.m_pSearchNode);
        if (bFromScheduler) {
            if (bHold) {
                slot.m_bParkedBeforePause = slot.m_bParked.load();
                slot.m_bParked.store(1);
            } else {
                bool bOtherRuns = false;
                for (int j = 0; j < kSlots && !bOtherRuns; ++j)
                    bOtherRuns = j != s && m_Slots[j].IsRunning() && !m_Slots[j].m_bParked.load();
                slot.m_bParked.store(slot.m_bParkedBeforePause || bOtherRuns ? 1 : 0);
            }
            state.m_nAbortLevel.store(slot.m_bParked.load() && !slot.m_bDone.load() ? 1 : 0);
            bChanged = !bHold && !slot.m_bParked.load();
        } else {
            if (m_bClosing.load())
                return false;
            if (bHold) {
                slot.m_bParked.store(1);
                state.m_nAbortLevel.store(1);
            } else {
                for (int j = 0; j < kSlots; ++j)
                    if (j != s && m_Slots[j].IsRunning() && !m_Slots[j].m_bParked.load())
                        return false;
                slot.m_bParked.store(0);
                state.m_nAbortLevel.store(0);
                bChanged = true;
            }
        }
    }
    PropagateHold(s, bHold);
    return bChanged;
}

void TFirstMoveScheduler::PropagateHold(uint8_t s, bool bHold)
{
    TSolveState& state = StateOf(*m_Slots[s].m_pSearchNode);
    int nTries = 0;
    while (!state.m_csSchedulers.TryEnter()) {
        if (++nTries % 4000 == 0)
            std::this_thread::yield();
    }
    TFirstMoveScheduler* pBelow = nullptr;
    {
        std::lock_guard<platform::TCriticalSection> lock(state.m_csSchedulers, std::adopt_lock);
        auto it = state.m_mapSchedulers.lower_bound(m_nPly);
        if (it != state.m_mapSchedulers.begin())
            pBelow = std::prev(it)->second;
    }
    if (pBelow)
        pBelow->SetHold(bHold);
    if (!bHold)
        return;
    std::set<TFirstMoveScheduler*> handled{pBelow};
    for (;;) {
        std::vector<TFirstMoveScheduler*> pending;
        {
            std::lock_guard<platform::TCriticalSection> lock(m_csChildren);
            for (TFirstMoveScheduler* pChild : m_Children)
                if (!handled.count(pChild))
                    pending.push_back(pChild);
        }
        if (pending.empty())
            break;
        for (TFirstMoveScheduler* pChild : pending) {
            handled.insert(pChild);
            pChild->SetHold(true);
        }
    }
}

bool TFirstMoveScheduler::SetHold(bool bHold)
{
    std::lock_guard<platform::TCriticalSection> lock(g_csScheduler);
    if (m_bPaused.load() == bHold)
        return false;
    m_bPausing.store(true);
    if (bHold)
        m_bPaused.store(true);
    for (int j = 0; j < kSlots; ++j) {
        TSlot& slot = m_Slots[j];
        // A slot made but not started holds or resumes with the scheduler
        // through its search node, so that its search starts paused.
        if (slot.m_bNotStarted.load()) {
            if (slot.m_pSearchNode)
                StateOf(*slot.m_pSearchNode).m_nAbortLevel.store(bHold ? 1 : 0);
            continue;
        }
        if (slot.m_bDone.load())
            continue;
        if (SetSlotHold(static_cast<uint8_t>(j), bHold, true) && !bHold)
            break;
    }
    uint64_t* history = bHold ? m_tPause : m_tResume;
    std::copy_backward(history, history + 8, history + 9);
    history[0] = platform::GetTickCount64();
    if (!bHold)
        m_bPaused.store(false);
    m_bPausing.store(false);
    return true;
}

platform::TCriticalSection& TFirstMoveScheduler::ProcessLock()
{
    return g_csScheduler;
}

void TFirstMoveScheduler::ShutdownPool()
{
    std::deque<TSchedulerTaskParams*> idle;
    {
        std::lock_guard<std::mutex> lock(Pool().m_mutex);
        idle.swap(Pool().m_idle);
    }
    for (TSchedulerTaskParams* pTask : idle) {
        pTask->m_bExit.store(true);
        pTask->m_wake.Set();
    }
    for (TSchedulerTaskParams* pTask : idle) {
        pTask->m_thread.Join();
        delete pTask;
    }
}
