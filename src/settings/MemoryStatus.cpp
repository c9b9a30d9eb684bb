#include "settings/MemoryStatus.h"

#include "platform/SystemInfo.h"

TMemoryStatus g_StartupMemoryStatus;

void ReadMemoryStatusAtStartup()
{
    g_StartupMemoryStatus.m_totalPhysical = platform::GetTotalPhysicalMemory();
    g_StartupMemoryStatus.m_availablePhysical = platform::GetAvailablePhysicalMemory();
}
