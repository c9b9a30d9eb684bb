#include "support/search/SchedulerPool.h"

#include "search/main/FirstMoveScheduler.h"

size_t CountIdleSchedulerWorkers()
{
    TSchedulerWorkerPool& pool = SchedulerWorkerPool();
    std::lock_guard<std::mutex> lock(pool.m_mutex);
    return pool.m_idle.size();
}
