#pragma once
#include <atomic>

// An atomic value that records holding it can still copy as a whole.  A copy
// reads and writes the value with relaxed order: records are copied by the
// thread that owns them, while other threads only poll single fields.
template <class T>
class TCopyableAtomic : public std::atomic<T> {
public:
    TCopyableAtomic() noexcept = default;
    constexpr TCopyableAtomic(T value) noexcept : std::atomic<T>(value) {}
    TCopyableAtomic(const TCopyableAtomic& other) noexcept : std::atomic<T>(other.load(std::memory_order_relaxed)) {}
    TCopyableAtomic& operator=(const TCopyableAtomic& other) noexcept
    {
        this->store(other.load(std::memory_order_relaxed), std::memory_order_relaxed);
        return *this;
    }
    using std::atomic<T>::operator=;

    // Relaxed access for fields that are only polled.
    T Get() const noexcept { return this->load(std::memory_order_relaxed); }
    void Set(T value) noexcept { this->store(value, std::memory_order_relaxed); }
};
