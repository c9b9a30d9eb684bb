#pragma once
#include <cstdint>

namespace platform {

// Total physical memory in bytes, as the machine reports it.
uint64_t GetTotalPhysicalMemory();
// Physical memory not in use, in bytes.
uint64_t GetAvailablePhysicalMemory();
// Logical processors the process may run on.
uint32_t GetLogicalProcessorCount();
// Distinct physical cores; the logical count when the topology cannot be read.
uint32_t GetPhysicalCoreCount();
// The id of this process.
uint32_t GetCurrentProcessId();

} // namespace platform
