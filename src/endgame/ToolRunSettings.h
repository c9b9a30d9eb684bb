#pragma once
#include <atomic>
#include <cstdint>

#include "platform/SystemInfo.h"
#include "settings/Options.h"

// The settings the long tools on tables (precalculation, verification) run
// under, given back on every way out: packed random access and forced disk
// access as chosen for the run, and most of the machine's memory for the
// tables.
class TToolRunSettings {
public:
    TToolRunSettings(uint8_t packed, bool disk)
        : m_packed(UseDataPackedForRandomAccess.exchange(packed)), m_disk(GlobalRegisterForceDiskAccess.exchange(disk)),
          m_quota(PrecalcMemoryLimitBytes.exchange(platform::GetTotalPhysicalMemory() / 10 * 9))
    {
    }
    ~TToolRunSettings()
    {
        UseDataPackedForRandomAccess.store(m_packed);
        GlobalRegisterForceDiskAccess.store(m_disk);
        PrecalcMemoryLimitBytes.store(m_quota);
    }
    TToolRunSettings(const TToolRunSettings&) = delete;
    TToolRunSettings& operator=(const TToolRunSettings&) = delete;

private:
    uint8_t m_packed;
    bool m_disk;
    uint64_t m_quota;
};
