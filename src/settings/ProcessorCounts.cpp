#include "settings/ProcessorCounts.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "platform/SystemInfo.h"

std::string GetThreadsText(int kind, size_t threads, size_t levels)
{
    char buffer[64];
    if (levels >= 2)
        std::snprintf(buffer, sizeof(buffer), "%2zu^%zuthrd(s)", threads, levels);
    else
        std::snprintf(buffer, sizeof(buffer), "%2zuthrd(s)", threads);
    std::string text;
    if (kind == 1 || kind == 5)
        text = "SnglSolution,";
    else if (kind == 2 || kind == 6)
        text = "AllSolutions,";
    return text + buffer;
}

namespace {
std::atomic<uint32_t> g_nLogicalCount {0};
std::atomic<uint32_t> g_nCoreCount {0};
} // namespace

uint32_t GetProcessorCoreCount(bool bLogical, bool bUseCache)
{
    // The core count is published last (release), so a reader that sees it
    // also sees the logical count.
    if (!bUseCache || g_nCoreCount.load(std::memory_order_acquire) == 0) {
        uint32_t logical = platform::GetLogicalProcessorCount();
        uint32_t cores = logical;
        if (logical > 1) {
            uint32_t physical = platform::GetPhysicalCoreCount();
            if (physical != 0)
                cores = physical;
        }
        // Threads racing here store the same values.
        g_nLogicalCount.store(logical, std::memory_order_relaxed);
        g_nCoreCount.store(cores, std::memory_order_release);
        return bLogical ? logical : cores;
    }
    return bLogical ? g_nLogicalCount.load(std::memory_order_relaxed) : g_nCoreCount.load(std::memory_order_relaxed);
}

std::atomic<uint32_t> ProcessorCoreCount {GetProcessorCoreCount(false, true)};
std::atomic<uint32_t> LogicalProcessorCount {GetProcessorCoreCount(true, true)};
std::atomic<uint64_t> NumberOfThreads {GetProcessorCoreCount(false, true)};

bool ChooseThreadLevels(uint32_t nCores, uint32_t nLogical, uint64_t& nThreads, uint8_t& nLevels)
{
    if (!(nCores > 7 || (nCores > 5 && nLogical > 11)))
        return false;
    nThreads = std::max<uint64_t>(4, static_cast<uint64_t>(std::floor(std::sqrt(static_cast<double>(nCores)))));
    nLevels = 2;
    return true;
}

uint64_t EffectiveThreadCount(uint64_t threads, uint32_t levels, uint32_t nCores)
{
    if (levels <= 1 || threads >= nCores)
        return threads;
    uint64_t power = 1;
    for (uint32_t i = 0; i < levels && power < nCores; ++i)
        power *= threads;
    return std::min<uint64_t>(power, nCores);
}
