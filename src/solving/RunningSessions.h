#pragma once
#include <atomic>
#include <cstdint>
#include <set>

#include "board/Locks.h"

// A set of problem numbers under its own reader-writer lock.
class TRunningSessions {
public:
    void Insert(int32_t nNumber);
    void Erase(int32_t nNumber);
    bool Contains(int32_t nNumber) const;
    uint64_t Count() const;

private:
    std::set<int32_t> m_Numbers;
    mutable TReadWriteSpinLock m_lock;
};

// The problems that have a running solving session, and those whose session
// was asked to stop.
extern TRunningSessions SolvingProblems;
extern TRunningSessions StoppingProblems;

uint64_t GetRunningSessionsCount();
bool HasNoRunningSessions();

// The busy indicator: 1 a busy period begins, 0 it ends, 255 a pause begins,
// 2 a pause ends; 3..127 count as 1, 128..254 as 0.  The host shows the
// state when a count crosses 0.
void SetBusyIndicator(uint8_t byCode);
int32_t BusyCount();
int32_t PausedCount();
