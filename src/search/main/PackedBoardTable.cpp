#include "search/main/PackedBoardTable.h"

#include <algorithm>

#include "settings/ProcessorCounts.h"

bool TSpareTablePool::Take(TTable& table)
{
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tables.empty())
        return false;
    table = m_tables.back();
    m_tables.pop_back();
    return true;
}

bool TSpareTablePool::Give(const TTable& table)
{
    const uint64_t nKept =
        std::max<uint64_t>(LogicalProcessorCount.load(std::memory_order_relaxed), NumberOfThreads.load(std::memory_order_relaxed)) + 1;
    std::lock_guard<std::mutex> lock(m_mutex);
    if (m_tables.size() >= nKept)
        return false;
    // Called as a thread ends: a pool that cannot grow frees the table.
    try {
        m_tables.push_back(table);
    } catch (...) {
        return false;
    }
    return true;
}
