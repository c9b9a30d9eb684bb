#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The text of the language in force (LanguageId): Polish for 0, Ukrainian for
// 2, English for every other value.  The chosen text is returned as passed.
const char* GetLangText(const char* polish, const char* english, const char* ukrainian);
std::string_view GetLangText(std::string_view polish, std::string_view english, std::string_view ukrainian);

// The short name of a run's thread set-up for report lines: " 8thrd(s)" or
// " 4^2thrd(s)", after "SnglSolution," (kinds 1 and 5) or "AllSolutions,"
// (kinds 2 and 6).
std::string GetThreadsText(int kind, size_t threads, size_t levels);

// True for an empty square, a colour bit with one piece kind, and the marked
// black pawn 0xA2.
bool IsValidPieceCode(uint8_t code);

// Logical processors when bLogical, else processor cores.  With bUseCache the
// counts found by an earlier call are reused.
uint32_t GetProcessorCoreCount(bool bLogical, bool bUseCache);

// Taken at program load.  NumberOfThreads is the threads-per-level setting
// that start-up and the options change later.
extern std::atomic<uint32_t> ProcessorCoreCount;
extern std::atomic<uint32_t> LogicalProcessorCount;
extern std::atomic<uint64_t> NumberOfThreads;
