#pragma once
// One forced-mate worker run as a driver runs it, for the tests.

#include <thread>

#include "search/forcedmate/ForcedMateCandidates.h"
#include "search/main/LevelWorkers.h"
#include "search/runtime/SearchContext.h"

namespace ffm_test {

// The worker of record (its six values set by the caller) on node, its share
// the node's checks drawn from a shared list; back when it has finished.
inline void RunFFMWorker(TFFMThreadParams& record, TChessboard& node)
{
    record.m_pNode = &node;
    TSearchMoveList shared;
    shared.m_nCount = GenerateFFMMovesKind0(node, shared.m_Moves);
    record.m_pSharedList = &shared;
    std::thread worker(&FindMateMultithreadingLevelThreadProcFFM, &record);
    record.m_nState.exchange(WORKER_RELEASED);
    worker.join();
}

} // namespace ffm_test
