#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>

// Logical processors when bLogical, else processor cores.  With bUseCache the
// counts found by an earlier call are reused.
uint32_t GetProcessorCoreCount(bool bLogical, bool bUseCache);

// Taken at program load.  NumberOfThreads is the threads-per-level setting
// that start-up and the options change later.
extern std::atomic<uint32_t> ProcessorCoreCount;
extern std::atomic<uint32_t> LogicalProcessorCount;
extern std::atomic<uint64_t> NumberOfThreads;

// The short name of a run's thread set-up for report lines: " 8thrd(s)" or
// " 4^2thrd(s)", after "SnglSolution," (kinds 1 and 5) or "AllSolutions,"
// (kinds 2 and 6).
std::string GetThreadsText(int kind, size_t threads, size_t levels);

// Two multithreading levels on machines with more than 7 cores, or more than
// 5 cores and more than 11 logical processors: max(4, floor(sqrt(cores)))
// threads a level.  False when the settings read stay.  Every program start
// takes it, the window's and the console's.
bool ChooseThreadLevels(uint32_t nCores, uint32_t nLogical, uint64_t& nThreads, uint8_t& nLevels);

// The threads a run of `threads` a level over `levels` levels keeps busy on a
// machine of `nCores` cores: the threads themselves with one level or with
// no fewer threads than cores, else their power over the levels, at most the
// cores.
uint64_t EffectiveThreadCount(uint64_t threads, uint32_t levels, uint32_t nCores = GetProcessorCoreCount(false, true));
