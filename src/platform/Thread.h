#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>

#include "platform/Event.h"
#include "platform/ThreadId.h"

namespace platform {

namespace detail {
struct TThreadShared;
}

// A thread of our own with a chosen stack size.  The object is the thread's
// handle: it can be waited for (signalled once the procedure has returned),
// and dropping it lets a running thread go on by itself.
class TThread : public TWaitable {
public:
    TThread();
    ~TThread();
    TThread(TThread&& other) noexcept;
    TThread& operator=(TThread&& other) noexcept;
    TThread(const TThread&) = delete;
    TThread& operator=(const TThread&) = delete;

    // Starts proc on a new thread with a stack of at least nStackSize bytes
    // (0: the system's default).  A suspended thread waits for Resume before
    // it runs proc.  False when no thread could be made; a handle that held
    // a thread lets it go first.
    bool Start(std::function<void()> proc, size_t nStackSize = 0, bool bSuspended = false);
    void Resume();

    bool IsStarted() const { return m_pShared != nullptr; }
    bool HasEnded();
    // Waits until the thread has ended; true when it has.
    bool Join(uint32_t nTimeoutMs = kInfinite);
    // Lets the thread go on by itself; a suspended thread ends without running.
    void Close();

    // The thread's id as GetCurrentThreadId gives it inside the thread.
    uint32_t GetId() const;
    // A THREAD_PRIORITY_… value; false when the system refuses (the thread
    // then keeps the priority it has).
    bool SetPriority(int nThreadPriority);
    // The THREAD_PRIORITY_… value last asked of SetPriority, granted or not;
    // THREAD_PRIORITY_NORMAL when none was asked.
    int GetPriority() const;

private:
    std::shared_ptr<detail::TThreadShared> m_pShared;
    uint64_t m_hThread = 0; // pthread_t
};

// The times of the threads TThread started whose procedure has returned,
// summed over them since the program started: how many they were, how long
// their procedures ran and how much processor time they used.  Running less
// working is the time they waited: for a lock, an event or another thread,
// or ready to run with no core free.
struct TThreadTimes {
    uint64_t m_nThreads = 0;
    uint64_t m_nRunningNs = 0;
    uint64_t m_nWorkingNs = 0;
    // The same for the tasks that pooled threads ran (TTimedTask) and that
    // have ended: a pooled thread's own procedure ends only when the pool
    // closes, so its work is counted task by task.
    uint64_t m_nTasks = 0;
    uint64_t m_nTaskRunningNs = 0;
    uint64_t m_nTaskWorkingNs = 0;
};
TThreadTimes ReadEndedThreadTimes();

// Counts one task of a pooled thread, from construction to destruction, in
// the task sums of ReadEndedThreadTimes.
class TTimedTask {
public:
    TTimedTask();
    ~TTimedTask();
    TTimedTask(const TTimedTask&) = delete;
    TTimedTask& operator=(const TTimedTask&) = delete;

private:
    uint64_t m_nStartNs;
    uint64_t m_nStartCpuNs;
};

} // namespace platform
