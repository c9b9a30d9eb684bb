#pragma once
#include <cstddef>

// The first-move scheduler's idle pool threads, counted under the pool's
// lock.
size_t CountIdleSchedulerWorkers();

// Empties the pool, then runs one scheduler slot to its end, so that its
// thread parks in the pool; true once it is parked.
bool ParkOneSchedulerThread();
