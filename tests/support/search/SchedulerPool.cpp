#include "support/search/SchedulerPool.h"

#include <chrono>
#include <thread>

#include "board/node/NodeStack.h"
#include "search/main/FirstMoveScheduler.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

size_t CountIdleSchedulerWorkers()
{
    TSchedulerWorkerPool& pool = SchedulerWorkerPool();
    std::lock_guard<std::mutex> lock(pool.m_mutex);
    return pool.m_idle.size();
}

bool ParkOneSchedulerThread()
{
    TFirstMoveScheduler::ShutdownPool();
    TSearchProblem problem;
    problem.m_bySchedulerLevels = 0;
    problem.m_byLevels = 1;
    TSearchRoot position("4k3/8/8/8/8/8/8/R3K2R w - -", 15);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    SolveStateOf(root).m_pOwnerBoard = &root;
    {
        TFirstMoveScheduler scheduler(root, nullptr, 4);
        scheduler.SetSlotSearch([](TChessboard&) -> int8_t { return 0; });
        TMove moves[MOVE_LIST_SIZE];
        const uint8_t n = root.GenerateWhiteMovesFromSquare(0, moves);
        TChessboard& child = CopyToChildSlot(root);
        if (!child.MakeWhiteMove(moves[0]))
            return false;
        bool bRefused = false;
        if (!scheduler.SubmitTask(child, 0, n, bRefused))
            return false;
        scheduler.WaitForResults(0);
    }
    // The thread parks itself just after it reports.
    for (int i = 0; i < 120000 && CountIdleSchedulerWorkers() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return CountIdleSchedulerWorkers() > 0;
}
