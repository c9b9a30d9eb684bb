#pragma once
#include <cstdint>
#include <set>
#include <string>

namespace platform {

// Total physical memory in bytes, as the machine reports it.
uint64_t GetTotalPhysicalMemory();
// Physical memory not in use, in bytes.
uint64_t GetAvailablePhysicalMemory();
// The physical memory this process holds now (its resident set), in bytes;
// 0 when it cannot be read.
uint64_t GetProcessWorkingSet();
// Logical processors the process may run on.
uint32_t GetLogicalProcessorCount();
// Distinct physical cores; the logical count when the topology cannot be read.
uint32_t GetPhysicalCoreCount();
// Adds the processors of a system list such as "0-3,8,10-11" to `cpus`;
// false when the text is no such list (or names no processor).
bool ParseProcessorList(const std::string& list, std::set<uint32_t>& cpus);
// The id of this process.
uint32_t GetCurrentProcessId();

} // namespace platform
