#pragma once
#include <cstdint>

// Physical memory as read once at start-up; the endgame tables take their
// memory limit from it.
struct TMemoryStatus {
    uint64_t m_totalPhysical = 0;
    uint64_t m_availablePhysical = 0;
};
extern TMemoryStatus g_StartupMemoryStatus;
void ReadMemoryStatusAtStartup();
