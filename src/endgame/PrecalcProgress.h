#pragma once
#include <cstdint>
#include <functional>

#include "platform/Ticks.h"

// Where a level of a table's generation stands, for a status line.  Reported
// on the thread that runs the command, the first time at once and then at
// most once a second.
struct TPrecalcProgress {
    int16_t m_nMate = 0;         // the mate length the level settles (#n)
    double m_dPercent = 0;       // of the level's positions walked
    bool m_bBlackToMove = false; // the level's Black-to-move phase
    int16_t m_nAtLeast = -1;     // the longest mate of the sub-types; negative: not shown
};

using TPrecalcProgressReport = std::function<void(const TPrecalcProgress&)>;

// The pace of the reports, kept across the levels of a run.
class TPrecalcProgressPace {
public:
    // True when a report is due; the next one then waits a second.
    bool Due()
    {
        const uint64_t now = platform::GetTickCount64();
        if (m_bStarted && now - m_nLast < 1000)
            return false;
        m_bStarted = true;
        m_nLast = now;
        return true;
    }

private:
    uint64_t m_nLast = 0;
    bool m_bStarted = false;
};
