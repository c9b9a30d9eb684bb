#pragma once
#include <mutex>
#include <utility>

namespace platform {

// One function the window installs for the engine to call (a message box,
// a keyboard query), set and read under its own lock so that a call on one
// thread and an installation on another never meet half done.
template <class THandler>
class THandlerSlot {
public:
    void Set(THandler handler)
    {
        std::lock_guard lock(m_mutex);
        m_handler = std::move(handler);
    }
    // A copy: it is called outside the lock.
    THandler Get() const
    {
        std::lock_guard lock(m_mutex);
        return m_handler;
    }

private:
    mutable std::mutex m_mutex;
    THandler m_handler;
};

} // namespace platform
