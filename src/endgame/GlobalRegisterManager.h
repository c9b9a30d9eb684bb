#pragma once
#include <atomic>
#include <cstdint>

#include "platform/CriticalSection.h"

class TChessboard;
class TGlobalRegisterUse;

// A packed table whose blocks are read on demand.
class CRandomAccessLZWBuffer {
public:
    // The blocks come from disk rather than from memory.
    bool IsDiskAccess() const;
};

// The precalculated mate lengths of one position type (the non-king men of
// a position counted by kind and colour).
class TGlobalRegister {
public:
    bool IsLoaded() const;
    // The data is read from an open file.
    bool HasOpenFile() const;
    bool HasPackedData() const;
    CRandomAccessLZWBuffer* GetPackedBuffer() const;
    // The stored mate length of the node's position in plies: 0 no mate,
    // -1 no value for the position.
    int16_t IsMateByIndex(const TChessboard& node) const;

    // The table of the node's position type, loaded on first use, with one
    // use held by the handle; an empty handle when the material has no table.
    static TGlobalRegisterUse GetForPositionType(const TChessboard& node);
    // The same for search nodes: a table not loaded yet is loaded only where
    // the node's depth and material make the load pay.
    static TGlobalRegisterUse GetForPositionTypeAtNode(const TChessboard& node);
};

// The one manager of the loaded tables.
class TGlobalRegisterManager {
public:
    static TGlobalRegisterManager& Instance();

    // Guards the map of loaded types; FindForBoard and reading the state of
    // the register it finds need it held.
    platform::TCriticalSection& MapLock() { return m_csMap; }
    // Some table is loaded (a cheap test before taking the map lock).
    bool HasLoadedTables() const { return m_nLoaded.load(std::memory_order_acquire) != 0; }
    // The loaded table of the node's position type, or null; never loads.
    TGlobalRegister* FindForBoard(const TChessboard& node);
    // Gives back one use of a table and stamps its last use.  Without
    // bForced nothing changes while whole-file operations run (m_nUses).
    void Touch(TGlobalRegister* pRegister, bool bForced);

    // Operations that hold the precalculated files as a whole; while it is
    // not 0 no use counts of single tables are kept.
    std::atomic<uint8_t> m_nUses{0};

private:
    platform::TCriticalSection m_csMap{4000};
    std::atomic<uint32_t> m_nLoaded{0};
};

// One use of a table, given back exactly once: when the handle goes or is
// released.  A use that the acquisition did not count (whole-file
// operations were running then) is not given back, so that a table is never
// released more often than it was taken, nor pinned by a release skipped.
class TGlobalRegisterUse {
public:
    TGlobalRegisterUse() = default;
    TGlobalRegisterUse(TGlobalRegister* pRegister, bool bCounted) noexcept : m_pRegister(pRegister), m_bCounted(bCounted) {}
    TGlobalRegisterUse(TGlobalRegisterUse&& other) noexcept : m_pRegister(other.m_pRegister), m_bCounted(other.m_bCounted)
    {
        other.m_pRegister = nullptr;
        other.m_bCounted = false;
    }
    TGlobalRegisterUse& operator=(TGlobalRegisterUse&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_pRegister = other.m_pRegister;
            m_bCounted = other.m_bCounted;
            other.m_pRegister = nullptr;
            other.m_bCounted = false;
        }
        return *this;
    }
    TGlobalRegisterUse(const TGlobalRegisterUse&) = delete;
    TGlobalRegisterUse& operator=(const TGlobalRegisterUse&) = delete;
    ~TGlobalRegisterUse() { Release(); }

    TGlobalRegister* Get() const { return m_pRegister; }
    TGlobalRegister* operator->() const { return m_pRegister; }
    explicit operator bool() const { return m_pRegister != nullptr; }
    bool IsCounted() const { return m_bCounted; }

    void Release() noexcept
    {
        if (m_pRegister && m_bCounted)
            TGlobalRegisterManager::Instance().Touch(m_pRegister, true);
        m_pRegister = nullptr;
        m_bCounted = false;
    }

private:
    TGlobalRegister* m_pRegister = nullptr;
    bool m_bCounted = false;
};
