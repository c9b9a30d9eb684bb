#pragma once
#include <cstdint>

class TProblemCollection;

// Recomputes the temporary registers' memory limit from the ratio option and
// the machine's memory.  Only when the number of megabytes changes does every
// problem's temporary register take the new limit; returns whether it changed.
bool ApplyTempRegMemoryLimit(TProblemCollection& collection, uint64_t nTotalPhysicalBytes);
