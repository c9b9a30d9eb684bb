#pragma once
#include <atomic>

// A value set for a scope and given back on every way out of it.
template <typename T>
class TRestoreOnExit {
public:
    TRestoreOnExit(T& target, T value) : m_target(target), m_saved(target) { m_target = value; }
    ~TRestoreOnExit() { m_target = m_saved; }
    TRestoreOnExit(const TRestoreOnExit&) = delete;
    TRestoreOnExit& operator=(const TRestoreOnExit&) = delete;

private:
    T& m_target;
    T m_saved;
};

// The same for an atomic value.
template <typename T>
class TRestoreAtomicOnExit {
public:
    TRestoreAtomicOnExit(std::atomic<T>& target, T value) : m_target(target), m_saved(target.exchange(value)) {}
    ~TRestoreAtomicOnExit() { m_target.store(m_saved); }
    TRestoreAtomicOnExit(const TRestoreAtomicOnExit&) = delete;
    TRestoreAtomicOnExit& operator=(const TRestoreAtomicOnExit&) = delete;

private:
    std::atomic<T>& m_target;
    T m_saved;
};
