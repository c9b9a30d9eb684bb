#include "search/main/LevelThreads.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>
#include <type_traits>
#include <vector>

#include "platform/Scheduling.h"
#include "platform/SystemInfo.h"
#include "platform/Thread.h"
#include "platform/Ticks.h"
#include "search/main/MainMateSearch.h"
#include "search/main/MainSearchServices.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/runtime/WorkerNumbers.h"
#include "settings/ProcessorCounts.h"

std::atomic<int> g_nFailLevelThreadStartAt{0};
std::atomic<bool> g_bRefuseLevelRecords{false};
std::atomic<bool> g_bLevelLooksOnceAllEnded{false};

namespace {

constexpr int kMaxLevelThreads = 64;

// Stops one worker through its own context: its search sees an abort and
// unwinds, and a worker that drives a level itself passes it on.
// The driver's side of one worker: its record, the home board that owns the
// worker's cloned context, its thread and its number.
template <class TRecord>
struct TWorker {
    std::unique_ptr<TRecord> m_pRecord = std::make_unique<TRecord>();
    std::unique_ptr<TChessboard> m_pHome;
    platform::TThread m_thread;
    int16_t m_nThreadNumber = -1;
    bool m_bPoolNumber = false;
    // The solving state of the worker's clone, kept when the worker is
    // prepared: while the worker runs, its node is its own (its search
    // copies whole boards over it), so the driver never reads the node to
    // find the state.
    TSolveState* m_pState = nullptr;
    // Under the run's thread bound a released worker may still wait here
    // for a thread of the bound before it takes its first move.
    std::atomic<bool> m_bMayRun{false};
};
template <class TRecord>
using TWorkers = std::vector<std::unique_ptr<TWorker<TRecord>>>;

// Lets a started worker go on from its wait for a thread of the bound.
template <class TRecord>
void OpenWorker(TWorker<TRecord>& worker)
{
    if (!worker.m_bMayRun.exchange(true))
        worker.m_bMayRun.notify_one();
}

template <class TRecord>
void OpenAllWorkers(TWorkers<TRecord>& workers)
{
    for (auto& pWorker : workers)
        OpenWorker(*pWorker);
}

template <class TRecord>
void AbortWorker(TWorker<TRecord>& worker)
{
    if (!worker.m_pState)
        return;
    TSolveState& s = *worker.m_pState;
    s.m_nSuppressRegisterStore.fetch_add(1);
    s.m_nAbortLevel.store(2);
}

template <class TRecord>
void WaitUntilEnded(TWorkers<TRecord>& workers)
{
    for (auto& pWorker : workers)
        if (pWorker->m_thread.IsStarted())
            pWorker->m_thread.Join();
}

// The forced-mate levels: their records carry the tuple of the search that
// the workers re-enter.
template <class TRecord>
constexpr bool kForcedMateLevel = std::is_same_v<TRecord, TFFMThreadParams>;

// bEveryThread: a stop for every thread counts as one for this thread.
bool StopForThisThread(const TChessboard& node, bool bEveryThread = true)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    const TSolveState& s = SolveStateOf(node);
    return s.m_nAbortLevel.load() >= 2 ||
           (pProblem && pProblem->StopAppliesTo(s.m_nWorkerId) && (bEveryThread || !pProblem->StopsAll()));
}


template <class TRecord>
void NotifyWorkersEnded(TWorkers<TRecord>& workers)
{
    for (auto& pWorker : workers)
        if (pWorker->m_pHome)
            ReportSearchLineEnded(*pWorker->m_pHome);
}

// Frees the clones and gives back every pool number, whether or not its
// worker ran.
template <class TRecord>
void CleanUp(TWorkers<TRecord>& workers, TSearchProblem* pProblem)
{
    for (auto& pWorker : workers) {
        if (pWorker->m_bPoolNumber && pProblem)
            pProblem->ReleaseThreadSlot(pWorker->m_nThreadNumber);
        if (pWorker->m_pHome)
            pWorker->m_pHome->ReleaseSearchContext();
    }
    workers.clear();
}

// A worker's number, home board, cloned context and record, on the shared
// list; with bPoolNumber the number comes from the problem's pool instead
// of the level numbering.
template <class TRecord>
void PrepareWorker(TWorker<TRecord>& worker, TChessboard& node, const TChessboard& owner, TSearchMoveList* pList,
                   bool bPoolNumber, int16_t nThreadNumber, void (*pfnPrepare)(TRecord& record))
{
    TSearchContext& context = SearchContextOf(node);
    if (bPoolNumber) {
        worker.m_nThreadNumber = node.m_pProblem->AllocateThreadSlot();
        worker.m_bPoolNumber = true;
    } else {
        worker.m_nThreadNumber = nThreadNumber;
    }
    worker.m_pHome = std::make_unique<TChessboard>(owner);
    worker.m_pHome->m_pContext = &context;
    AttachClonedSearchContext(*worker.m_pHome, *worker.m_pHome);
    TSearchContext& clone = SearchContextOf(*worker.m_pHome);
    clone.m_state.m_pParentState = &context.m_state;
    clone.m_state.m_pParentBoards = context.m_pBoards;
    clone.m_state.m_nWorkerId = worker.m_nThreadNumber;
    clone.m_state.m_nAbortLevel.store(0);
    clone.m_state.m_pSharedList = pList;
    clone.m_state.m_nMoveSource = 3;
    // The node's own slot in the clone; a node outside its stack
    // (a root) is copied there.
    TChessboard& copy = clone.m_pBoards[node.m_shPliesLeft + 1];
    if (&context.m_pBoards[node.m_shPliesLeft + 1] != &node) {
        copy = node;
        copy.m_pContext = &clone;
    }
    TRecord& record = *worker.m_pRecord;
    record.m_pNode = &copy;
    worker.m_pState = &clone.m_state;
    record.m_pSharedList = pList;
    if constexpr (std::is_same_v<TRecord, TLevelThreadParams>) {
        record.m_nWorkerId = worker.m_nThreadNumber;
        record.m_pBoardCopy = worker.m_pHome.get();
    }
    if (pfnPrepare)
        pfnPrepare(record);
}

// Supervision: wait for the workers one by one; a mate ends the others,
// a stop for this thread (or an abort from above) is passed on to them.  In
// a forced-mate level a stop for every thread is not: each worker's search
// sees it and ends by itself, and their answers are folded as usual.
// Between waits grow(live) may let waiting workers go on (it is called on a
// stopped level too, which takes no thread any more).
// True on a mate; the smallest answer and the largest needed depth of the
// workers that ended before are kept, bStopped tells a stop, bOwnStop one
// addressed to this thread (or an abort from above) rather than to all.
template <class TRecord, class TGrow>
bool SuperviseWorkers(TChessboard& node, TWorkers<TRecord>& workers, int8_t& accumulator, int16_t& nNeeded,
                      bool& bStopped, bool& bOwnStop, const TGrow& grow)
{
    std::vector<TWorker<TRecord>*> live;
    for (auto& pWorker : workers)
        live.push_back(pWorker.get());
    bool bMate = false;
    while (!live.empty() && !bMate) {
        grow(live);
        std::vector<platform::TWaitable*> handles;
        for (TWorker<TRecord>* pWorker : live)
            handles.push_back(&pWorker->m_thread);
        // Every worker left has ended (or the wait cannot tell): the final
        // collection folds them all at once, in worker order.
        if (platform::WaitForObjects(handles, true, 0) != platform::kWaitTimeout)
            break;
        const int index = platform::WaitForObjects(handles, false, 1);
        if (index == platform::kWaitTimeout) {
            if (!bStopped && StopForThisThread(node, !kForcedMateLevel<TRecord>)) {
                bStopped = true;
                bOwnStop = StopForThisThread(node, false);
                for (auto& pWorker : workers)
                    AbortWorker(*pWorker);
            }
            continue;
        }
        // A failed wait falls back to the workers' own states.
        std::vector<TWorker<TRecord>*> ended;
        if (index >= 0 && index < static_cast<int>(live.size())) {
            ended.push_back(live[index]);
        } else {
            for (TWorker<TRecord>* pWorker : live)
                if (pWorker->m_pRecord->m_nState.load() <= WORKER_FINISHED)
                    ended.push_back(pWorker);
            if (ended.empty())
                platform::SleepMs(1);
        }
        for (TWorker<TRecord>* pWorker : ended) {
            pWorker->m_thread.Join();
            int8_t r = pWorker->m_pRecord->m_nResult.load();
            for (auto& pOther : workers)
                if (pOther->m_pRecord->m_nState.load() == WORKER_FINISHED && pOther->m_pRecord->m_nResult.load() == SR_MATE)
                    r = SR_MATE;
            if (r == SR_MATE) {
                bMate = true;
                break;
            }
            if (r == SR_DEPTH_PROBLEM)
                nNeeded = std::max(nNeeded, pWorker->m_pRecord->m_shNeededDepth.load());
            accumulator = std::min(accumulator, r);
            live.erase(std::find(live.begin(), live.end(), pWorker));
            if (live.size() == 1)
                live.front()->m_pState->m_bLastWorker.store(1);
        }
    }
    return bMate;
}

} // namespace

namespace {

// The four root instances of a forced-mate family: register look-up, no
// queen cap, the kind's default depth or the setting's.
bool IsFamilyRootInstance(const TFFMThreadParams& r)
{
    const int16_t rootDepth = r.m_nKind <= 6 ? 9 : 11;
    return r.m_bTempRegLookup && !r.m_bQueenMoveDepthCap &&
           (r.m_shLookForQuickerMateDepth == rootDepth || r.m_shLookForQuickerMateDepth == 0x7fff);
}

// Whether a level of the instance the record names passes a stop that one
// of its workers claimed on to its own thread also when the workers, all
// ended by the time it looked, proved a mate: the kind-0 and kind-1
// families under VerifyHeuristics 1 do (their root instances are another
// family's); the others answer the mate and let the claim go.
bool RelaysClaimAfterFoldedMate(const TFFMThreadParams& r)
{
    return r.m_mode == TFFMMode::Search && r.m_nKind <= 1 && r.m_byVerifyHeuristics == 1 && !IsFamilyRootInstance(r);
}

} // namespace

bool IsAnalysisWidthTheCores(const TFFMThreadParams& r)
{
    if (r.m_mode != TFFMMode::Search)
        return false;
    if (IsFamilyRootInstance(r))
        return false;
    const uint8_t vh = r.m_byVerifyHeuristics;
    switch (r.m_nKind) {
    case 1: return vh == 255 || vh == 0;
    case 2: return vh == 255 || vh == 1;
    case 3: return vh == 0 || vh == 1;
    case 4: return vh == 255;
    case 6: return vh == 1;
    case 7: return true;
    default: return false;
    }
}

uint8_t ChooseThreadCount(const TChessboard& node, uint8_t moveCount, bool bTwoInBruteForce, bool bCoresInAnalysis)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    // An analysis runs its full width; workers beyond the moves find the
    // list empty at once.
    if (pProblem && pProblem->m_bPrecalcMode.load()) {
        if (bCoresInAnalysis)
            return static_cast<uint8_t>(std::clamp<uint32_t>(ProcessorCoreCount.load(), 1, kMaxLevelThreads));
        return static_cast<uint8_t>(std::clamp(GetEngineThreadCountPerLevel(), 1, kMaxLevelThreads));
    }
    int n = std::min<int>(moveCount, SolveStateOf(node).m_nLevelThreads);
    if (pProblem) {
        const int previous = pProblem->GetPreviousThreadCount();
        if (pProblem->m_byThreads > 1 && previous > 1 && previous < n)
            n = previous;
        if (bTwoInBruteForce && pProblem->m_bBruteForce)
            n = 2;
    }
    return static_cast<uint8_t>(std::clamp(n, 1, kMaxLevelThreads));
}

int GetEngineThreadCountPerLevel()
{
    return static_cast<int>(std::clamp<uint64_t>(NumberOfThreads.load(), 1, kMaxLevelThreads));
}

namespace {

// Whether a worker that starts now would still find a move of the list.
bool HasMovesLeft(TSearchMoveList& list)
{
    std::lock_guard<std::mutex> lock(list.m_Mutex);
    return list.m_nNextIndex < list.m_nCount;
}

// The level's share of the run's thread bound: the workers beyond its first
// that run now.  It shrinks as workers end, so that another level may take
// their threads, and is given back whole on every way out.
struct TLevelShare {
    TSearchProblem* m_pProblem = nullptr;
    int m_nExtra = 0;
    TLevelShare() = default;
    TLevelShare(const TLevelShare&) = delete;
    TLevelShare& operator=(const TLevelShare&) = delete;
    ~TLevelShare()
    {
        if (m_pProblem)
            m_pProblem->ReturnSpareThreads(m_nExtra);
    }
    int Claim(int wanted)
    {
        const int granted = m_pProblem ? m_pProblem->ClaimSpareThreads(wanted) : wanted;
        m_nExtra += granted;
        return granted;
    }
    // Keeps the share at the running workers beyond the first.
    void FitTo(size_t nRunning)
    {
        const int nNeeded = std::max<int>(static_cast<int>(nRunning) - 1, 0);
        if (m_nExtra > nNeeded) {
            if (m_pProblem)
                m_pProblem->ReturnSpareThreads(m_nExtra - nNeeded);
            m_nExtra = nNeeded;
        }
    }
};

// Whether the level could start another worker now, counted on the problem
// while it holds and given back on every way out.  When it stops wanting
// one, and when a level that wanted one ends, the problem keeps the time:
// the next level of the same search opens a moment later.
struct TLevelHunger {
    TSearchProblem* m_pProblem = nullptr;
    bool m_bHungry = false;
    bool m_bEverHungry = false;
    TLevelHunger() = default;
    TLevelHunger(const TLevelHunger&) = delete;
    TLevelHunger& operator=(const TLevelHunger&) = delete;
    ~TLevelHunger() { End(); }
    void Set(bool bHungry)
    {
        if (!m_pProblem || bHungry == m_bHungry)
            return;
        m_bHungry = bHungry;
        m_bEverHungry = m_bEverHungry || bHungry;
        if (!bHungry)
            m_pProblem->NoteLevelWantedAThread(platform::GetTickCount64());
        m_pProblem->m_nHungryLevels.fetch_add(bHungry ? 1 : -1);
    }
    // When the supervision ends, and again when the level has unwound,
    // which may take a while after a mate: each notes the time.
    void End()
    {
        Set(false);
        if (m_pProblem && m_bEverHungry)
            m_pProblem->NoteLevelWantedAThread(platform::GetTickCount64());
    }
};

// What the driver gives each worker it starts: the list, the numbering, the
// thread's stack and priority, and the record's own fields.
template <class TRecord>
struct TWorkerStart {
    TChessboard& node;
    const TChessboard& owner;
    TSearchMoveList* pList;
    bool bPoolNumbers;
    int32_t base;
    size_t nStack;
    int priority;
    TWorkerThreadProc<TRecord> pfnProc;
    void (*pfnPrepare)(TRecord& record);
};

// The records of all the level's workers, made before any thread exists.
// Throws std::bad_alloc when there is no memory for them.
template <class TRecord>
TWorkers<TRecord> MakeWorkerRecords(uint8_t n)
{
    if (g_bRefuseLevelRecords.load())
        throw std::bad_alloc();
    TWorkers<TRecord> records;
    records.reserve(n);
    for (uint8_t k = 0; k < n; ++k)
        records.push_back(std::make_unique<TWorker<TRecord>>());
    return records;
}

// Prepares and starts worker k on its record (made beforehand) and leaves
// it waiting for its release; false when it could not be made, with its
// entry left at the back of the workers.
template <class TRecord>
bool StartWorker(TWorkers<TRecord>& workers, TWorkers<TRecord>& records, uint8_t k, const TWorkerStart<TRecord>& start)
{
    workers.push_back(std::move(records[k]));
    try {
        PrepareWorker(*workers.back(), start.node, start.owner, start.pList, start.bPoolNumbers && start.node.m_pProblem,
                      static_cast<int16_t>(start.base + k), start.pfnPrepare);
    } catch (const std::bad_alloc&) {
        return false;
    } catch (const std::runtime_error&) {
        return false;
    }
    const int failAt = g_nFailLevelThreadStartAt.load();
    TRecord* pRecord = workers.back()->m_pRecord.get();
    pRecord->m_pMayRun = &workers.back()->m_bMayRun;
    platform::TThread& thread = workers.back()->m_thread;
    const TWorkerThreadProc<TRecord> pfnProc = start.pfnProc;
    if ((failAt != 0 && failAt == k + 1) || !thread.Start([pRecord, pfnProc] { pfnProc(pRecord); }, start.nStack))
        return false;
    thread.SetPriority(start.priority);
    return true;
}

} // namespace

template <class TRecord>
TSearchResult RunLevelThreads(TChessboard& node, uint8_t moveCount, const TMove* moves, bool bPoolNumbers,
                              TWorkerThreadProc<TRecord> pfnProc, void (*pfnPrepare)(TRecord& record))
{
    if (moveCount == 0 || StopForThisThread(node))
        return SR_NO_MATE;
    TSearchProblem* pProblem = node.m_pProblem;
    TSearchContext& context = SearchContextOf(node);
    // The level's width; under the run's thread bound only the threads the
    // bound leaves search at first, and more as they come free, while
    // moves are left that no worker has taken.
    // Brute force gives the main search's levels two workers; a forced-mate
    // level keeps its own width there, and some of its families run an
    // analysis over the processor cores.
    bool bCoresInAnalysis = false, bRelaysClaimAfterFoldedMate = false;
    if constexpr (kForcedMateLevel<TRecord>) {
        if (pfnPrepare) {
            TRecord probe;
            pfnPrepare(probe);
            bCoresInAnalysis = IsAnalysisWidthTheCores(probe);
            bRelaysClaimAfterFoldedMate = RelaysClaimAfterFoldedMate(probe);
        }
    }
    const uint8_t nWidth = ChooseThreadCount(node, moveCount, !kForcedMateLevel<TRecord>, bCoresInAnalysis);
    TLevelShare share;
    share.m_pProblem = pProblem;
    TLevelHunger hunger;
    hunger.m_pProblem = pProblem;
    const uint8_t n = static_cast<uint8_t>(1 + share.Claim(nWidth - 1));
    // A forced-mate level numbers its workers from the node's block of the
    // level numbering as it stands, whatever its width.
    const bool bAnalysis = !kForcedMateLevel<TRecord> && pProblem && pProblem->m_bPrecalcMode.load();
    const int32_t base = ComputeLevelWidthProduct(node, bAnalysis ? nWidth : -1);
    if (!bPoolNumbers && (base < 0 || base + nWidth - 1 > INT16_MAX))
        return SR_NO_WORKER_THREADS;

    TWorkers<TRecord> workers;
    std::unique_ptr<TSearchMoveList> pList;
    try {
        pList = std::make_unique<TSearchMoveList>();
        workers.reserve(nWidth);
    } catch (const std::bad_alloc&) {
        return SR_NO_WORKER_THREADS;
    }
    // No memory for the records: a forced-mate level passes the failure to
    // its caller (no thread exists yet), which fails the search with it; the
    // main search's node searches its moves alone.
    TWorkers<TRecord> records;
    try {
        records = MakeWorkerRecords<TRecord>(nWidth);
    } catch (const std::bad_alloc&) {
        if constexpr (kForcedMateLevel<TRecord>)
            throw;
        return SR_NO_WORKER_THREADS;
    }
    std::memcpy(pList->m_Moves, moves, moveCount * sizeof(TMove));
    pList->m_nCount = moveCount;
    pList->m_nNextIndex = 0;

    // The workers' progress shows the plies above them from this thread's
    // copy, taken while it holds them still for the level.
    const TShownPliesPublication shown(context.m_state, node.m_shPliesLeft);

    const TChessboard* pOwner = context.m_state.m_pOwnerBoard ? context.m_state.m_pOwnerBoard : &node;
    const TWorkerStart<TRecord> start{node,
                                      *pOwner,
                                      pList.get(),
                                      bPoolNumbers,
                                      base,
                                      std::max<size_t>(size_t{1} << 20, size_t{2048} * node.m_shPliesAtRoot),
                                      pProblem ? pProblem->m_nThreadPriority : platform::THREAD_PRIORITY_NORMAL,
                                      pfnProc,
                                      pfnPrepare};
    // Every worker of the width is made and released at once; under the
    // run's thread bound those beyond the threads it leaves wait before
    // their first move and go on as threads come free.
    for (uint8_t k = 0; k < nWidth; ++k)
        if (!StartWorker(workers, records, k, start)) {
            for (auto& pWorker : workers)
                pWorker->m_pRecord->m_nState.exchange(WORKER_CANCELLED);
            OpenAllWorkers(workers);
            WaitUntilEnded(workers);
            CleanUp(workers, pProblem);
            return SR_NO_WORKER_THREADS;
        }
    for (auto& pWorker : workers)
        pWorker->m_pRecord->m_nState.exchange(WORKER_RELEASED);
    for (uint8_t k = 0; k < n; ++k)
        OpenWorker(*workers[k]);

    // Threads that came free go to the waiting workers while moves are left
    // that no worker has taken; once none is left the waiting workers go on
    // to find the list empty.  The share follows the workers that run.
    size_t nOpened = n;
    int8_t accumulator = SR_NO_MATE;
    int16_t nNeeded = 0;
    bool bStopped = false, bOwnStop = false;
    const auto grow = [&](std::vector<TWorker<TRecord>*>& live) {
        size_t nRunning = 0;
        for (const TWorker<TRecord>* pWorker : live)
            nRunning += pWorker->m_bMayRun.load() ? 1 : 0;
        share.FitTo(nRunning);
        if (bStopped || !HasMovesLeft(*pList)) {
            OpenAllWorkers(workers);
            nOpened = workers.size();
            hunger.Set(false);
            return;
        }
        // The node's own thread always has one worker running.
        if (nRunning == 0 && nOpened < workers.size())
            OpenWorker(*workers[nOpened++]);
        while (nOpened < workers.size() && share.Claim(1) == 1)
            OpenWorker(*workers[nOpened++]);
        hunger.Set(nOpened < workers.size());
    };

    if (g_bLevelLooksOnceAllEnded.load()) {
        OpenAllWorkers(workers);
        WaitUntilEnded(workers);
    }
    const bool bMate = SuperviseWorkers(node, workers, accumulator, nNeeded, bStopped, bOwnStop, grow);
    // Ended, stopped or mated, the level takes no thread any more.
    hunger.End();
    if (bMate)
        for (auto& pWorker : workers)
            AbortWorker(*pWorker);
    OpenAllWorkers(workers);
    WaitUntilEnded(workers);

    // Final collection.
    bool bAnyMate = false, bClaimed = false;
    for (auto& pWorker : workers) {
        const TRecord& record = *pWorker->m_pRecord;
        const int8_t r = record.m_nResult.load();
        bAnyMate = bAnyMate || r == SR_MATE;
        bClaimed = bClaimed || record.m_bStopClaimed.load();
        if (bMate || bStopped)
            continue;
        accumulator = std::min(accumulator, r);
        if (r == SR_DEPTH_PROBLEM)
            nNeeded = std::max(nNeeded, record.m_shNeededDepth.load());
    }
    // A level whose first stop was one for this thread (or an abort from
    // above) answers 0 even when a worker proved a mate meanwhile, and even
    // when a stop for every thread came after it: the caller leaves without
    // a result, as the stop asks.  A level whose first stop was one for every
    // thread still counts a proved mate.
    const TSearchResult result = bOwnStop   ? TSearchResult{SR_NO_MATE}
                                 : bAnyMate ? TSearchResult{SR_MATE}
                                 : bStopped ? TSearchResult{SR_NO_MATE}
                                            : accumulator;
    NotifyWorkersEnded(workers);
    if (result == SR_DEPTH_PROBLEM)
        context.m_state.m_NeededDepth[node.m_shPliesLeft] = nNeeded;
    // A stop a worker claimed goes up once all of them ended by themselves;
    // a forced-mate level that handed a stop down leaves it addressed to
    // this thread.  A mate the final collection found (every worker had
    // ended when the level looked) lets the claim go, as one the level saw
    // come in does, unless the family passes it on all the same.
    const bool bFoldedMate = !bMate && bAnyMate;
    if (bClaimed && !bMate && !(kForcedMateLevel<TRecord> && bStopped) && (!bFoldedMate || bRelaysClaimAfterFoldedMate))
        ClaimStopRequest(node);
    CleanUp(workers, pProblem);
    return result;
}

template TSearchResult RunLevelThreads<TLevelThreadParams>(TChessboard&, uint8_t, const TMove*, bool,
                                                           TWorkerThreadProc<TLevelThreadParams>,
                                                           void (*)(TLevelThreadParams&));
template TSearchResult RunLevelThreads<TFFMThreadParams>(TChessboard&, uint8_t, const TMove*, bool,
                                                         TWorkerThreadProc<TFFMThreadParams>,
                                                         void (*)(TFFMThreadParams&));

namespace {

// Every worker runs the node's own search: its level kind and moves log.
template <int kLevelKind, bool kLog>
void PrepareWorker(TLevelThreadParams& record)
{
    record.m_nLevelKind = kLevelKind;
    record.m_bLog = kLog ? 1 : 0;
}

using TPrepareWorker = void (*)(TLevelThreadParams&);
constexpr TPrepareWorker kPrepareWorker[3][2] = {{&PrepareWorker<0, false>, &PrepareWorker<0, true>},
                                                 {&PrepareWorker<1, false>, &PrepareWorker<1, true>},
                                                 {&PrepareWorker<2, false>, &PrepareWorker<2, true>}};

} // namespace

TSearchResult RunFindMateLevelThreads(TChessboard& node, uint8_t count, TMove* moves, char, bool bPoolIds, bool bLog,
                                      int nLevelKind)
{
    return RunLevelThreads<TLevelThreadParams>(node, count, moves, bPoolIds, &FindMateMultithreadingLevelThreadProc,
                                               kPrepareWorker[nLevelKind][bLog ? 1 : 0]);
}
