#include "solving/RunningSessions.h"

#include <mutex>

#include "solving/SolvingHost.h"

TRunningSessions SolvingProblems;
TRunningSessions StoppingProblems;
TRunningSessions PausedProblems;

void TRunningSessions::Insert(int32_t nNumber)
{
    m_lock.EnterExclusive();
    m_Numbers.insert(nNumber);
    m_lock.LeaveExclusive();
}

void TRunningSessions::Erase(int32_t nNumber)
{
    m_lock.EnterExclusive();
    m_Numbers.erase(nNumber);
    m_lock.LeaveExclusive();
}

bool TRunningSessions::Contains(int32_t nNumber) const
{
    m_lock.EnterShared();
    const bool bFound = m_Numbers.count(nNumber) != 0;
    m_lock.LeaveShared();
    return bFound;
}

uint64_t TRunningSessions::Count() const
{
    m_lock.EnterShared();
    const uint64_t n = m_Numbers.size();
    m_lock.LeaveShared();
    return n;
}

uint64_t GetRunningSessionsCount() { return SolvingProblems.Count(); }

namespace {

std::recursive_mutex g_SolvingSetSection;

struct TSolvingSetGuard {
    TSolvingSetGuard() { EnterSolvingSetSection(); }
    ~TSolvingSetGuard() { LeaveSolvingSetSection(); }
    TSolvingSetGuard(const TSolvingSetGuard&) = delete;
    TSolvingSetGuard& operator=(const TSolvingSetGuard&) = delete;
};

} // namespace

void EnterSolvingSetSection() { g_SolvingSetSection.lock(); }
void LeaveSolvingSetSection() { g_SolvingSetSection.unlock(); }

void MarkProblemSolvingByNumber(bool bSolving, int32_t nNumber)
{
    const TSolvingSetGuard guard;
    if (bSolving) {
        SolvingProblems.Insert(nNumber);
        return;
    }
    SolvingProblems.Erase(nNumber);
    StoppingProblems.Erase(nNumber);
}

bool FindSolvingSession(int32_t nNumber, bool bRequestStop)
{
    const TSolvingSetGuard guard;
    if (!SolvingProblems.Contains(nNumber))
        return false;
    if (bRequestStop)
        StoppingProblems.Insert(nNumber);
    return true;
}

bool IsStopRequested(int32_t nNumber)
{
    const TSolvingSetGuard guard;
    return StoppingProblems.Contains(nNumber);
}

namespace {

std::mutex g_BusyMutex;
std::atomic<int32_t> g_nBusy{0};
std::atomic<int32_t> g_nPaused{0};
std::mutex g_PauseMutex;

} // namespace

void SetBusyIndicator(uint8_t byCode)
{
    std::lock_guard<std::mutex> lock(g_BusyMutex);
    bool bStart;
    if (byCode == 2) {
        g_nPaused.fetch_sub(1);
        bStart = true;
    } else if (byCode == 255) {
        g_nPaused.fetch_add(1);
        bStart = false;
    } else {
        bStart = byCode >= 1 && byCode <= 127;
    }
    if (bStart) {
        if (g_nBusy.fetch_add(1) == 0)
            SolvingHost().SetBusyIndicator(1);
    } else if (g_nBusy.fetch_sub(1) == 1) {
        SolvingHost().SetBusyIndicator(PausedCount() != 0 ? 255 : 0);
    }
}

void MarkPausedForAll(int32_t nNumber, bool bPaused)
{
    std::lock_guard<std::mutex> lock(g_PauseMutex);
    if (PausedProblems.Contains(nNumber) == bPaused)
        return;
    if (bPaused)
        PausedProblems.Insert(nNumber);
    else
        PausedProblems.Erase(nNumber);
    SetBusyIndicator(bPaused ? 255 : 2);
}

int32_t BusyCount() { return g_nBusy.load(); }
int32_t PausedCount() { return g_nPaused.load(); }
