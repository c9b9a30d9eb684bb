#include "platform/Event.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <mutex>

namespace platform {

namespace detail {

struct TWaiter {
    std::condition_variable m_cv;
};

namespace {
std::mutex g_waitMutex;
} // namespace

void SetWaitState(TWaitState& state)
{
    std::lock_guard lock(g_waitMutex);
    state.m_bSignalled = true;
    // Every waiter looks again; for an auto-reset event the first one to take
    // the mutex resets it and the others go on waiting.
    for (TWaiter* pWaiter : state.m_waiters)
        pWaiter->m_cv.notify_one();
}

} // namespace detail

namespace {

// Called with the wait mutex held.  Consumes auto-reset events on success.
int TakeSignalled(std::span<detail::TWaitState* const> states, bool bWaitAll)
{
    if (bWaitAll) {
        for (detail::TWaitState* pState : states)
            if (!pState->m_bSignalled)
                return kWaitTimeout;
        for (detail::TWaitState* pState : states)
            if (!pState->m_bManualReset)
                pState->m_bSignalled = false;
        return 0;
    }
    for (size_t i = 0; i < states.size(); ++i) {
        if (states[i]->m_bSignalled) {
            if (!states[i]->m_bManualReset)
                states[i]->m_bSignalled = false;
            return static_cast<int>(i);
        }
    }
    return kWaitTimeout;
}

} // namespace

int WaitForObjects(std::span<TWaitable* const> objects, bool bWaitAll, uint32_t nTimeoutMs)
{
    if (objects.empty())
        return kWaitFailed;
    constexpr size_t kInline = 64;
    detail::TWaitState* inlineStates[kInline];
    std::vector<detail::TWaitState*> heapStates;
    std::span<detail::TWaitState*> states;
    if (objects.size() <= kInline) {
        states = std::span<detail::TWaitState*>(inlineStates, objects.size());
    } else {
        heapStates.resize(objects.size());
        states = heapStates;
    }
    for (size_t i = 0; i < objects.size(); ++i) {
        if (objects[i] == nullptr || objects[i]->m_pWaitState == nullptr)
            return kWaitFailed;
        states[i] = objects[i]->m_pWaitState;
    }

    std::unique_lock lock(detail::g_waitMutex);
    int nResult = TakeSignalled(states, bWaitAll);
    if (nResult != kWaitTimeout || nTimeoutMs == 0)
        return nResult;

    detail::TWaiter waiter;
    for (detail::TWaitState* pState : states)
        pState->m_waiters.push_back(&waiter);
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(nTimeoutMs);
    for (;;) {
        if (nTimeoutMs == kInfinite) {
            waiter.m_cv.wait(lock);
        } else if (waiter.m_cv.wait_until(lock, deadline) == std::cv_status::timeout) {
            nResult = TakeSignalled(states, bWaitAll);
            break;
        }
        nResult = TakeSignalled(states, bWaitAll);
        if (nResult != kWaitTimeout)
            break;
    }
    for (detail::TWaitState* pState : states)
        std::erase(pState->m_waiters, &waiter);
    return nResult;
}

bool TWaitable::Wait(uint32_t nTimeoutMs)
{
    TWaitable* self = this;
    return WaitForObjects(std::span<TWaitable* const>(&self, 1), false, nTimeoutMs) == 0;
}

TEvent::TEvent(bool bManualReset, bool bInitiallySet)
{
    m_state.m_bManualReset = bManualReset;
    m_state.m_bSignalled = bInitiallySet;
    m_pWaitState = &m_state;
}

void TEvent::Set()
{
    detail::SetWaitState(m_state);
}

void TEvent::Reset()
{
    std::lock_guard lock(detail::g_waitMutex);
    m_state.m_bSignalled = false;
}

} // namespace platform
