#pragma once
#include <atomic>
#include <cstdint>
#include <functional>
#include <string>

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
          m_quota(PrecalcMemoryLimitBytes.exchange(platform::GetTotalPhysicalMemory() / 10 * 9)),
          m_budget(g_nPrecalcMemoryBudget.exchange(-1))
    {
    }
    ~TToolRunSettings()
    {
        UseDataPackedForRandomAccess.store(m_packed);
        GlobalRegisterForceDiskAccess.store(m_disk);
        PrecalcMemoryLimitBytes.store(m_quota);
        g_nPrecalcMemoryBudget.store(m_budget);
    }
    TToolRunSettings(const TToolRunSettings&) = delete;
    TToolRunSettings& operator=(const TToolRunSettings&) = delete;

private:
    uint8_t m_packed;
    bool m_disk;
    uint64_t m_quota;
    int64_t m_budget; // the last solve's: the run takes the memory above instead
};

// The questions a long tool asks before it starts: the options that slow it
// down (packed random access, disk access: Yes keeps the option, Cancel
// switches it off for the run, No refuses the run) and an extra tables
// folder (No refuses).  ask shows a question with its box flags and gives
// the answer.  packed and disk come in as the options stand and go out as
// the run takes them; false when the user refused the run.
using TToolQuestion = std::function<int(const std::string& text, unsigned flags)>;
bool AskToolRunOptions(const TToolQuestion& ask, const std::string& diskQuestion, uint8_t& packed, bool& disk);

// The question on the packed random access option both tools ask.
extern const char* const PACKED_ACCESS_QUESTION;
