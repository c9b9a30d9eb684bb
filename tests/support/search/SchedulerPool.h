#pragma once
#include <cstddef>

// The first-move scheduler's idle pool threads, counted under the pool's
// lock.
size_t CountIdleSchedulerWorkers();
