#pragma once
#include <cstdint>
#include <limits>

// Temporary solving settings that a brute-force phase hangs on a problem for
// one solve (TChessProblem::m_pSettingsOverride); negative or 0 fields are
// not set unless said otherwise.
struct TSolveSettingsOverride {
    int8_t m_byClearRegister = 0;   // not 0: the drivers clear the temporary register first
    int8_t m_bySafeMode = 0;        // above 0: safe mode
    int8_t m_byLevels = -1;         // 0 or more: the multithreading levels
    int8_t m_bySchedulerLevels = -1; // 0 or more: the scheduler levels
    // Above 0: twice the thread count (at most 255 threads); AllCoresDoubled
    // stands for the processor cores, so that half of them are used.
    int64_t m_nDoubledThreads = 0;
    int8_t m_byWithoutHeuristics = 0; // above 0: the pass without heuristics only
    int16_t m_shShortMateDepth = 0;   // not 0: the short-mate depth in moves

    static constexpr int64_t AllCoresDoubled = std::numeric_limits<int64_t>::max();
};
