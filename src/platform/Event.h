#pragma once
#include <cstdint>
#include <initializer_list>
#include <span>
#include <vector>

namespace platform {

constexpr uint32_t kInfinite = 0xFFFFFFFF;
// Results of a wait besides the index of the object that ended it.
constexpr int kWaitTimeout = -1;
constexpr int kWaitFailed = -2;

namespace detail {
struct TWaiter;
// The signalled state of one object and the threads waiting on it; guarded by
// one process-wide mutex, so a wait on several objects sees them all at once.
struct TWaitState {
    bool m_bSignalled = false;
    bool m_bManualReset = true;
    std::vector<TWaiter*> m_waiters;
};
void SetWaitState(TWaitState& state);
} // namespace detail

// Something a thread can wait for: an event, or a thread that ends.
class TWaitable {
public:
    // Waits until the object is signalled; true when it was within the time.
    // An auto-reset event is reset by the wait that it ends.
    bool Wait(uint32_t nTimeoutMs = kInfinite);

protected:
    TWaitable() = default;
    TWaitable(const TWaitable&) = default;
    TWaitable& operator=(const TWaitable&) = default;
    ~TWaitable() = default;

    detail::TWaitState* m_pWaitState = nullptr;

    friend int WaitForObjects(std::span<TWaitable* const>, bool, uint32_t);
};

// An event: a manual-reset event stays signalled until Reset and releases every
// waiter; an auto-reset event releases one waiter and is then reset.
class TEvent : public TWaitable {
public:
    explicit TEvent(bool bManualReset, bool bInitiallySet = false);
    TEvent(const TEvent&) = delete;
    TEvent& operator=(const TEvent&) = delete;

    void Set();
    void Reset();

private:
    detail::TWaitState m_state;
};

// Waits for any (bWaitAll false) or all of the objects.  Returns the lowest
// index of a signalled object (0 when all were waited for), kWaitTimeout, or
// kWaitFailed for an empty list or an object that cannot be waited for (a
// thread never started).  Waiting for all takes them together: auto-reset
// events are reset only when every object is signalled at the same moment.
int WaitForObjects(std::span<TWaitable* const> objects, bool bWaitAll, uint32_t nTimeoutMs);

inline int WaitForObjects(std::initializer_list<TWaitable*> objects, bool bWaitAll, uint32_t nTimeoutMs)
{
    return WaitForObjects(std::span<TWaitable* const>(objects.begin(), objects.size()), bWaitAll, nTimeoutMs);
}

} // namespace platform
