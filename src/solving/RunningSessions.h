#pragma once
#include <atomic>
#include <cstdint>
#include <set>

#include "board/node/Locks.h"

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
// The problems whose every worker is paused, each counted once by the busy
// indicator until the pause ends or its session does.
extern TRunningSessions PausedProblems;

uint64_t GetRunningSessionsCount();

// SolvingSetSection is taken around every use of SolvingProblems and
// StoppingProblems that must see or change the two together, before a set's
// own lock; the sets' own locks keep the look-ups made without it (the
// engine's count) safe.  It may be taken again by the thread that holds it.
void EnterSolvingSetSection();
void LeaveSolvingSetSection();
// A session of the problem begins (true: it enters SolvingProblems) or ends
// (false: it leaves both sets at once).
void MarkProblemSolvingByNumber(bool bSolving, int32_t nNumber);
// Whether the problem has a running session; with bRequestStop, a running
// one is also marked as asked to stop, in the same step, so that a session
// ending meanwhile leaves no stop mark behind.
bool FindSolvingSession(int32_t nNumber, bool bRequestStop);
// Whether the problem's session was asked to stop and has not yet ended.
bool IsStopRequested(int32_t nNumber);

// The busy indicator: 1 a busy period begins, 0 it ends, 255 a pause begins,
// 2 a pause ends; 3..127 count as 1, 128..254 as 0.  The host shows the
// state when a count crosses 0.
void SetBusyIndicator(uint8_t byCode);
// A pause of all workers of the problem begins (true) or ends; the busy
// indicator counts each pause once, whatever ends it.
void MarkPausedForAll(int32_t nNumber, bool bPaused);
int32_t BusyCount();
int32_t PausedCount();
