#include "search/LevelThreads.h"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <new>
#include <stdexcept>
#include <thread>
#include <vector>

#include "platform/Scheduling.h"
#include "platform/Ticks.h"
#include "search/MainMateSearch.h"
#include "search/MainSearchServices.h"
#include "search/ProgressCallback.h"
#include "search/SearchContext.h"
#include "search/SearchProblem.h"
#include "search/WorkerNumbers.h"

namespace {

constexpr int kMaxLevelThreads = 64;
std::atomic<int> g_nFailStartAt{0};

// The worker's side of the release handshake: it waits until the driver
// releases (1) or cancels (-2) it, runs its search and reports.
void RunLevelWorker(TLevelWorkerRecord& record, TLevelWorkerSearch pfnSearch)
{
    int8_t state;
    while ((state = record.m_nState.load()) == -1)
        std::this_thread::yield();
    if (state == -2)
        return; // cancelled: the node is not touched
    record.m_nState.store(2);
    g_nRunningSearchThreads.fetch_add(1);
    TChessboard& node = *record.m_pNode;
    TSolveState& s = SolveStateOf(node);
    int8_t result = SR_NOT_SEARCHED;
    try {
        result = pfnSearch(node);
    } catch (...) {
        // A failed search proves nothing: doubtful, never stored as no mate.
        result = SR_DOUBTFUL;
    }
    g_nRunningSearchThreads.fetch_sub(1);
    record.m_wNeededDepth.store(static_cast<uint16_t>(s.m_NeededDepth[node.m_shPliesLeft]));
    record.m_bStopClaimed.store(s.m_bStopClaimed.load());
    record.m_nResult.store(result);
    record.m_nState.store(0);
}

// Stops one worker through its own context: its search sees an abort and
// unwinds, and a worker that drives a level itself passes it on.
void AbortWorker(TLevelWorkerRecord& record)
{
    if (!record.m_pNode)
        return;
    TSolveState& s = SolveStateOf(*record.m_pNode);
    s.m_nSuppressRegisterStore.fetch_add(1);
    s.m_nAbortLevel.store(2);
}

void WaitUntilEnded(std::vector<std::unique_ptr<TLevelWorkerRecord>>& records)
{
    for (auto& pRecord : records)
        if (pRecord->m_thread.IsStarted())
            pRecord->m_thread.Join();
}

bool StopForThisThread(const TChessboard& node)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    const TSolveState& s = SolveStateOf(node);
    return s.m_nAbortLevel.load() >= 2 || (pProblem && pProblem->StopAppliesTo(s.m_nWorkerId));
}

uint8_t ChooseThreadCount(const TChessboard& node, uint8_t moveCount)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    int n = std::min<int>(moveCount, SolveStateOf(node).m_nLevelThreads);
    if (pProblem) {
        const int previous = pProblem->GetPreviousThreadCount();
        if (pProblem->m_byThreads > 1 && previous > 1 && previous < n)
            n = previous;
        if (pProblem->m_bBruteForce)
            n = 2;
    }
    return static_cast<uint8_t>(std::clamp(n, 1, kMaxLevelThreads));
}

void NotifyWorkersEnded(std::vector<std::unique_ptr<TLevelWorkerRecord>>& records)
{
    const TProgressCallback callback = g_pProgressCallback.load();
    if (!callback)
        return;
    for (auto& pRecord : records)
        if (pRecord->m_pHome)
            callback(nullptr, reinterpret_cast<uint64_t>(SearchContextOf(*pRecord->m_pHome).m_pBoards));
}

// Frees the clones and gives back every pool number, whether or not its
// worker ran.
void CleanUp(std::vector<std::unique_ptr<TLevelWorkerRecord>>& records, TSearchProblem* pProblem)
{
    for (auto& pRecord : records) {
        if (pRecord->m_bPoolNumber && pProblem)
            pProblem->ReleaseThreadSlot(pRecord->m_nThreadNumber);
        if (pRecord->m_pHome)
            pRecord->m_pHome->ReleaseSearchContext();
    }
    records.clear();
}

} // namespace

void FailLevelThreadStart(int k)
{
    g_nFailStartAt.store(k);
}

TSearchResult RunLevelThreads(TChessboard& node, uint8_t moveCount, const TMove* moves, bool bPoolNumbers,
                              TLevelWorkerSearch pfnSearch)
{
    if (moveCount == 0 || StopForThisThread(node))
        return SR_NO_MATE;
    TSearchProblem* pProblem = node.m_pProblem;
    TSearchContext& context = SearchContextOf(node);
    const uint8_t n = ChooseThreadCount(node, moveCount);
    const int32_t base = ComputeLevelWidthProduct(node, -1);

    std::vector<std::unique_ptr<TLevelWorkerRecord>> records;
    std::unique_ptr<TSearchMoveList> pList;
    try {
        pList = std::make_unique<TSearchMoveList>();
        records.reserve(n);
    } catch (const std::bad_alloc&) {
        return SR_NO_WORKER_THREADS;
    }
    std::memcpy(pList->m_Moves, moves, moveCount * sizeof(TMove));
    pList->m_nCount = moveCount;
    pList->m_nNextIndex = 0;

    const TChessboard* pOwner = context.m_state.m_pOwnerBoard ? context.m_state.m_pOwnerBoard : &node;
    const size_t nStack = std::max<size_t>(size_t{1} << 20, size_t{2048} * node.m_shPliesAtRoot);
    const int priority = pProblem ? pProblem->m_nThreadPriority : platform::THREAD_PRIORITY_NORMAL;
    const int failAt = g_nFailStartAt.load();
    const auto fail = [&](size_t nPrepared) {
        for (size_t j = 0; j < nPrepared; ++j)
            records[j]->m_nState.exchange(-2);
        WaitUntilEnded(records);
        CleanUp(records, pProblem);
        return SR_NO_WORKER_THREADS;
    };
    for (uint8_t k = 0; k < n; ++k) {
        try {
            records.push_back(std::make_unique<TLevelWorkerRecord>());
            TLevelWorkerRecord& record = *records.back();
            if (bPoolNumbers && pProblem) {
                record.m_nThreadNumber = pProblem->AllocateThreadSlot();
                record.m_bPoolNumber = true;
            } else {
                record.m_nThreadNumber = static_cast<int16_t>(base + k);
            }
            record.m_pHome = std::make_unique<TChessboard>(*pOwner);
            record.m_pHome->m_pContext = &context;
            AttachClonedSearchContext(*record.m_pHome, *record.m_pHome);
            TSearchContext& clone = SearchContextOf(*record.m_pHome);
            clone.m_state.m_pParentState = &context.m_state;
            clone.m_state.m_pParentBoards = context.m_pBoards;
            clone.m_state.m_nWorkerId = record.m_nThreadNumber;
            clone.m_state.m_nAbortLevel.store(0);
            clone.m_state.m_pSharedList = pList.get();
            clone.m_state.m_nMoveSource = 3;
            // The node's own slot in the clone; a node outside its stack
            // (a root) is copied there.
            TChessboard& copy = clone.m_pBoards[node.m_shPliesLeft + 1];
            if (&context.m_pBoards[node.m_shPliesLeft + 1] != &node) {
                copy = node;
                copy.m_pContext = &clone;
            }
            record.m_pNode = &copy;
            record.m_pList = pList.get();
        } catch (const std::bad_alloc&) {
            return fail(k);
        } catch (const std::runtime_error&) {
            return fail(k);
        }
        TLevelWorkerRecord* pRecord = records.back().get();
        const bool bStarted = (failAt == 0 || failAt != k + 1) &&
                              pRecord->m_thread.Start([pRecord, pfnSearch] { RunLevelWorker(*pRecord, pfnSearch); }, nStack);
        if (!bStarted)
            return fail(k);
        pRecord->m_thread.SetPriority(priority);
    }
    for (auto& pRecord : records)
        pRecord->m_nState.exchange(1);

    // Supervision: wait for the workers one by one; a mate ends the others,
    // a stop for this thread (or an abort from above) is passed on to them.
    std::vector<TLevelWorkerRecord*> live;
    for (auto& pRecord : records)
        live.push_back(pRecord.get());
    int8_t accumulator = SR_NO_MATE;
    uint16_t wNeeded = 0;
    bool bMate = false;
    bool bStopped = false;
    while (!live.empty() && !bMate) {
        std::vector<platform::TWaitable*> handles;
        for (TLevelWorkerRecord* pRecord : live)
            handles.push_back(&pRecord->m_thread);
        const int index = platform::WaitForObjects(handles, false, 1);
        if (index == platform::kWaitTimeout) {
            if (!bStopped && StopForThisThread(node)) {
                bStopped = true;
                for (auto& pRecord : records)
                    AbortWorker(*pRecord);
            }
            continue;
        }
        // A failed wait falls back to the workers' own states.
        std::vector<TLevelWorkerRecord*> ended;
        if (index >= 0 && index < static_cast<int>(live.size())) {
            ended.push_back(live[index]);
        } else {
            for (TLevelWorkerRecord* pRecord : live)
                if (pRecord->m_nState.load() <= 0)
                    ended.push_back(pRecord);
            if (ended.empty())
                platform::SleepMs(1);
        }
        for (TLevelWorkerRecord* pRecord : ended) {
            pRecord->m_thread.Join();
            int8_t r = pRecord->m_nResult.load();
            for (auto& pOther : records)
                if (pOther->m_nState.load() == 0 && pOther->m_nResult.load() == SR_MATE)
                    r = SR_MATE;
            if (r == SR_MATE) {
                bMate = true;
                break;
            }
            if (r <= SR_DEPTH_PROBLEM && r != SR_NO_WORKER_THREADS)
                wNeeded = std::max(wNeeded, pRecord->m_wNeededDepth.load());
            accumulator = std::min(accumulator, r);
            live.erase(std::find(live.begin(), live.end(), pRecord));
            if (live.size() == 1)
                SolveStateOf(*live.front()->m_pNode).m_bLastWorker.store(1);
        }
    }
    if (bMate)
        for (auto& pRecord : records)
            AbortWorker(*pRecord);
    WaitUntilEnded(records);

    // Final collection.
    bool bAnyMate = false, bClaimed = false;
    for (auto& pRecord : records) {
        const int8_t r = pRecord->m_nResult.load();
        bAnyMate = bAnyMate || r == SR_MATE;
        bClaimed = bClaimed || pRecord->m_bStopClaimed.load();
        if (bMate || bStopped)
            continue;
        accumulator = std::min(accumulator, r);
        if (r == SR_DEPTH_PROBLEM)
            wNeeded = std::max(wNeeded, pRecord->m_wNeededDepth.load());
    }
    const TSearchResult result = bAnyMate ? TSearchResult{SR_MATE} : bStopped ? TSearchResult{SR_NO_MATE} : accumulator;
    NotifyWorkersEnded(records);
    if (result == SR_DEPTH_PROBLEM)
        context.m_state.m_NeededDepth[node.m_shPliesLeft] = static_cast<int16_t>(wNeeded);
    if (bClaimed && !bMate)
        ClaimStopRequest(node);
    CleanUp(records, pProblem);
    return result;
}

TSearchResult RunFindMateLevelThreads(TChessboard& node, uint8_t count, TMove* moves, char, bool bPoolIds)
{
    // The workers run the main search on their copy of the node; it takes
    // its moves from the shared list.
    return RunLevelThreads(node, count, moves, bPoolIds, [](TChessboard& worker) -> int8_t {
        return FindMateNode<TPlainSearch>(worker, 1);
    });
}
