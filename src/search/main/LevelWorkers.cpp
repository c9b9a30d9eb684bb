#include "search/main/LevelWorkers.h"

#include <exception>
#include <stdexcept>
#include <thread>

#include "search/forcedmate/ForcedMateVariants.h"
#include "search/main/MainMateSearch.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

std::atomic<uint64_t> g_nFailedWorkerSearches{0};

bool WaitForRelease(TWorkerRecord& record, int8_t runningState)
{
    int8_t state;
    while ((state = record.m_nState.load()) == WORKER_WAITING)
        std::this_thread::yield();
    if (state == WORKER_CANCELLED)
        return false;
    if (record.m_pMayRun)
        record.m_pMayRun->wait(false);
    record.m_nState.exchange(runningState);
    return true;
}

namespace {

// The worker draws its moves from the node's shared list, and its line's
// castling rights come from the first board of its parent chain.
void BindToSharedList(TWorkerRecord& record)
{
    TSolveState& st = SolveStateOf(*record.m_pNode);
    st.m_nMoveSource = 3;
    st.m_pSharedList = record.m_pSharedList;
    TChessboard* root = record.m_pNode;
    while (root->m_pParent)
        root = root->m_pParent;
    st.m_pRootBoard = root;
}

// A search that threw proved nothing: its share of the node is doubtful, the
// failure is counted and kept with the record, and every worker of the
// problem is told to stop, so that the solve ends with the error rather than
// with a result built on a share that was never searched.
TSearchResult AnswerFailure(TWorkerRecord& record, const char* pszWhat)
{
    g_nFailedWorkerSearches.fetch_add(1);
    record.m_sError = pszWhat;
    record.m_bFailed.store(1);
    if (TSearchProblem* pProblem = record.m_pNode->m_pProblem)
        pProblem->FailSearch();
    return SR_DOUBTFUL;
}

// Hands a stop claimed by the worker's search to the driver, and the answer
// with the needed depth, the state last.  The needed depth is the one of the
// worker board's own slot, one above its remaining plies, where the node's
// own steps (a repetition among its moves, the end of the node) leave it, as
// they do when the node is searched alone.
void Finish(TWorkerRecord& record, TSearchResult answer)
{
    TChessboard& node = *record.m_pNode;
    TSolveState& st = SolveStateOf(node);
    if (st.m_bStopClaimed.load() && node.m_pProblem) {
        record.m_bStopClaimed.store(1);
        ReleaseStopClaim(st, *node.m_pProblem);
    }
    record.m_shNeededDepth.exchange(st.m_NeededDepth[node.m_shPliesLeft + 1]);
    record.m_nResult.exchange(answer);
    record.m_nState.exchange(WORKER_FINISHED);
}

// Runs a worker's search; an exception it throws becomes the failure answer.
template <class F>
TSearchResult RunGuarded(TWorkerRecord& record, F&& search)
{
    try {
        return search();
    } catch (const std::exception& e) {
        return AnswerFailure(record, e.what());
    } catch (...) {
        return AnswerFailure(record, "unknown exception");
    }
}

struct TRunningThread {
    TRunningThread() { g_nRunningSearchThreads.fetch_add(1); }
    ~TRunningThread() { g_nRunningSearchThreads.fetch_sub(1); }
};

} // namespace

uint32_t FindMateMultithreadingLevelThreadProcFFM(TFFMThreadParams* pParams)
{
    TRunningThread running;
    TFFMThreadParams& record = *pParams;
    if (!WaitForRelease(record, WORKER_RELEASED))
        return 1;
    BindToSharedList(record);
    const TSearchResult answer = RunGuarded(record, [&] { return FFMThreadProc(record); });
    Finish(record, answer);
    return 1;
}

uint32_t FindMateMultithreadingLevelThreadProc(TLevelThreadParams* pParams)
{
    TRunningThread running;
    TLevelThreadParams& record = *pParams;
    if (!WaitForRelease(record, WORKER_RUNNING))
        return 1;
    BindToSharedList(record);
    SolveStateOf(*record.m_pNode).m_nWorkerId = record.m_nWorkerId;
    const TSearchResult answer = RunGuarded(record, [&]() -> TSearchResult {
        TChessboard& node = *record.m_pNode;
        // The workers of the best-defence families search inside the level
        // search of their driver's context.
        const TLevelSearchNesting level(node, record.m_nLevelKind != 0);
        try {
            switch (record.m_nLevelKind) {
            case 0: return record.m_bLog ? FindMateNode<TPlainSearchLog>(node, 1) : FindMateNode<TPlainSearch>(node, 1);
            case 1: return record.m_bLog ? FindMateNode<TDefenceRootSearchLog>(node, 1) : FindMateNode<TDefenceRootSearch>(node, 1);
            case 2: return record.m_bLog ? FindMateNode<TDefenceSearchLog>(node, 1) : FindMateNode<TDefenceSearch>(node, 1);
            // No search of another kind: the worker fails, never answering
            // "no mate".
            default: throw std::runtime_error("no level worker for this level kind");
            }
        } catch (const TLevelJump& jump) {
            record.m_shJumpLevel = static_cast<int16_t>(jump.m_wPlies);
            record.m_nJumpCode = jump.m_nCode;
            return SR_NO_MATE;
        }
    });
    Finish(record, answer);
    return 1;
}
