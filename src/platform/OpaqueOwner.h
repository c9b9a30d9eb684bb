#pragma once
#include <utility>

// Owns an object whose type this header only names: whoever creates the
// object hands over how to delete it and, when the object is copied with its
// problem, how to copy it (without a copier a copy starts empty).
template <class T>
class TOpaqueOwner {
public:
    using TDelete = void (*)(T*);
    using TClone = T* (*)(const T&);

    TOpaqueOwner() = default;
    TOpaqueOwner(T* p, TDelete pfnDelete, TClone pfnClone = nullptr) : m_p(p), m_pfnDelete(pfnDelete), m_pfnClone(pfnClone) {}
    TOpaqueOwner(TOpaqueOwner&& other) noexcept { Swap(other); }
    TOpaqueOwner& operator=(TOpaqueOwner&& other) noexcept
    {
        TOpaqueOwner(std::move(other)).Swap(*this);
        return *this;
    }
    TOpaqueOwner(const TOpaqueOwner&) = delete;
    TOpaqueOwner& operator=(const TOpaqueOwner&) = delete;
    ~TOpaqueOwner() { Reset(); }

    TOpaqueOwner Clone() const
    {
        if (!m_p || !m_pfnClone)
            return TOpaqueOwner();
        return TOpaqueOwner(m_pfnClone(*m_p), m_pfnDelete, m_pfnClone);
    }
    void Reset()
    {
        if (m_p && m_pfnDelete)
            m_pfnDelete(m_p);
        m_p = nullptr;
    }
    T* get() const { return m_p; }
    T* operator->() const { return m_p; }
    T& operator*() const { return *m_p; }
    explicit operator bool() const { return m_p != nullptr; }

private:
    void Swap(TOpaqueOwner& other) noexcept
    {
        std::swap(m_p, other.m_p);
        std::swap(m_pfnDelete, other.m_pfnDelete);
        std::swap(m_pfnClone, other.m_pfnClone);
    }

    T* m_p = nullptr;
    TDelete m_pfnDelete = nullptr;
    TClone m_pfnClone = nullptr;
};
