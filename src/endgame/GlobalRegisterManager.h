#pragma once
#include <set>
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/node/NodeProblemFacts.h"
#include "endgame/GlobalRegister.h"
#include "platform/CriticalSection.h"

class TChessboard;
class TGlobalRegisterUse;

// One loaded type as the status command shows it.
struct TGlobalRegisterStatus {
    int64_t m_nMemory = -1; // bytes in use; -1 for a type whose table could not be loaded
    int32_t m_nUses = 0;
    uint64_t m_tLastUse = 0;
    TGlobalRegister* m_pRegister = nullptr;
};

// The key of the manager's map: the type number of the node's men (see
// TableType.h); 0 with more than five men besides the kings.
uint64_t GetPositionTypeNumberSimple(const TChessboard& node);

// The board and fixed squares a custom type's register is made from.
struct TCustomTypeOfBoard {
    const TChessboard& m_board;
    const std::set<uint8_t>& m_fixed;
};

// What a request may load, beyond the types loaded already.
enum class TLoadRule : uint8_t {
    MenLimit,     // any type of at most seven men
    AtNode,       // a search node: only where its depth and material make the load pay
    Verification, // a tool: the simple type, no quicker-mate shortcut
};

// The one owner of the loaded tables: the map of position types to tables
// (a type that failed to load is kept with no table and asked for no more),
// the loads in progress with the size they expect, the use count and last
// use of each table, and the precalculation and verification runs in
// progress.  A table is freed only when no use of it is left.
//
// Lock order: load gate, then map section, then pending section, then use
// section.  A load runs with no section held.
class TGlobalRegisterManager {
public:
    static TGlobalRegisterManager& Instance();

    TGlobalRegisterManager() = default;
    TGlobalRegisterManager(const TGlobalRegisterManager&) = delete;
    TGlobalRegisterManager& operator=(const TGlobalRegisterManager&) = delete;
    ~TGlobalRegisterManager();

    // Guards the map of loaded types; reading the state of a table found by
    // FindForBoard without a use of it needs it held.
    platform::TCriticalSection& MapLock() { return m_csMap; }
    // Some table is loaded (a cheap test before taking the map lock).
    bool HasLoadedTables() const { return m_nLoaded.load(std::memory_order_acquire) != 0; }
    // The loaded table of the node's position type, or null; never loads.
    TGlobalRegister* FindForBoard(const TChessboard& node);
    // A table of the node's position type is in the map; the map is not
    // looked at while no table is loaded.
    bool HasTableForBoard(const TChessboard& node);
    // Whether the node's table is loaded whole into memory (no file, no packed data).
    bool HasTableInMemoryForBoard(const TChessboard& node);
    TGlobalRegister* FindForType(uint64_t typeNumber);
    // The type is loaded or known to have failed.
    bool IsKnown(uint64_t typeNumber) const;
    // The same with one use of it taken; an empty handle when none is loaded.
    TGlobalRegisterUse AcquireForBoard(const TChessboard& node);

    // The table of a type with one use taken: loaded on the first request
    // (the other requesters wait for that load), null for a type that has
    // none or failed to load before.  bShortcut: the request comes from
    // inside a quicker-mate search that already shortened the mate.
    // A custom type's register is made from the board and its fixed
    // squares (pCustom); any other from its number.
    // A requester that waits for another thread's load gives up (null) once
    // the solve of pAsker's problem is stopped for every thread.
    TGlobalRegisterUse Request(uint64_t typeNumber, bool bShortcut, const TChessboard* pAsker = nullptr,
                               const TCustomTypeOfBoard* pCustom = nullptr);

    // Enters a loaded table under the type number with one use, held by the
    // returned handle.  When the type has a table already, the new one is
    // dropped and a use of the one there is returned.
    TGlobalRegisterUse AddLoaded(uint64_t typeNumber, std::unique_ptr<TGlobalRegister> table);
    // Gives back one use of a table and stamps its last use.
    void ReleaseUse(TGlobalRegister* table, bool bForced = false);
    int32_t GetUseCount(const TGlobalRegister* table) const;
    uint64_t GetLastUse(const TGlobalRegister* table) const;

    // A precalculation or verification run of a type starts (bAdd) or ends.
    // While one runs, loads get the tools' larger budget and say why memory
    // is short; use counts are kept all the same, so that no table in use is
    // ever evicted.
    void AddUse(const std::string& typeText, bool bAdd);
    uint8_t GetBusyCount() const { return m_nBusy.load(std::memory_order_acquire); }
    // A precalculation or verification run holds the tables' files.
    bool IsUsed() const { return GetBusyCount() != 0; }

    // Waits until the table has no use left, then frees it and takes it out
    // of the map.
    void WaitRelease(TGlobalRegister* table, bool bForced = false);
    // Frees the tables without a use left and forgets the failed types;
    // without bIdleOnly it then waits for the tables in use and frees them
    // too as their uses come back.
    void ReleaseAll(bool bIdleOnly);
    // Drops a type: its table once unused, or its remembered failure.
    void Unload(uint64_t typeNumber);

    // Every known type's text with its memory, uses, last use and table.
    void GetStatusSnapshot(std::map<std::string, TGlobalRegisterStatus>& out) const;
    // Bytes held by all loaded tables and expected by the loads in progress.
    uint64_t GetRegistersMemoryUsage() const;
    size_t GetPendingLoadCount() const;

    // The memory of all tables but the type's, plus the sizes other loads in
    // progress expect.  The caller holds the map section.
    uint64_t GetMemoryInUse(uint64_t typeNumber) const;
    // Makes room for size bytes of a type within the quota, evicting the
    // tables used longest ago that no one uses and no load waits for.
    bool ReserveMemory(uint64_t size, uint64_t typeNumber);
    // Records the size a load in progress expects.
    void SetPendingSize(uint64_t typeNumber, uint64_t size);

    // Loads and releases of the tables: ReleaseAll waits for loads to end.
    void BeginLoad();
    void EndLoad();

private:
    struct TUse {
        int32_t m_nCount = 0;
        uint64_t m_tLastUse = 0;
    };
    // Frees every table of the map with no use left and drops the failed
    // types; returns how many tables stay.  Caller holds the map section.
    size_t FreeIdleTablesLocked();
    bool TakeUseLocked(TGlobalRegister* table);
    void EraseLocked(TGlobalRegister* table);

    mutable platform::TCriticalSection m_csGate{4000};
    mutable platform::TCriticalSection m_csMap{4000};
    mutable platform::TCriticalSection m_csPending{4000};
    mutable platform::TCriticalSection m_csUse{4000};
    mutable platform::TCriticalSection m_csBusy{4000};
    std::map<uint64_t, TGlobalRegister*> m_Registers;   // under m_csMap; null: failed to load
    std::map<uint64_t, uint64_t> m_Pending;             // under m_csPending: loads in progress
    std::map<const TGlobalRegister*, TUse> m_Uses;      // under m_csUse
    std::map<std::string, int64_t> m_BusyTypes;         // under m_csBusy
    std::atomic<uint8_t> m_nBusy{0};
    std::atomic<uint32_t> m_nLoaded{0};
    std::atomic<uint32_t> m_nLoadsInProgress{0};
};

// One use of a table, given back exactly once: when the handle goes or is
// released.
class TGlobalRegisterUse {
public:
    TGlobalRegisterUse() = default;
    // Takes over a use counted in the manager.
    TGlobalRegisterUse(TGlobalRegisterManager& manager, TGlobalRegister* pRegister) noexcept
        : m_pManager(&manager), m_pRegister(pRegister)
    {
    }
    TGlobalRegisterUse(TGlobalRegisterUse&& other) noexcept : m_pManager(other.m_pManager), m_pRegister(other.m_pRegister)
    {
        other.m_pRegister = nullptr;
    }
    TGlobalRegisterUse& operator=(TGlobalRegisterUse&& other) noexcept
    {
        if (this != &other) {
            Release();
            m_pManager = other.m_pManager;
            m_pRegister = other.m_pRegister;
            other.m_pRegister = nullptr;
        }
        return *this;
    }
    TGlobalRegisterUse(const TGlobalRegisterUse&) = delete;
    TGlobalRegisterUse& operator=(const TGlobalRegisterUse&) = delete;
    ~TGlobalRegisterUse() { Release(); }

    TGlobalRegister* Get() const { return m_pRegister; }
    TGlobalRegister* operator->() const { return m_pRegister; }
    explicit operator bool() const { return m_pRegister != nullptr; }

    void Release() noexcept
    {
        if (m_pRegister)
            m_pManager->ReleaseUse(m_pRegister);
        m_pRegister = nullptr;
    }

private:
    TGlobalRegisterManager* m_pManager = nullptr;
    TGlobalRegister* m_pRegister = nullptr;
};

// The memory allowed for all loaded tables, in bytes.
uint64_t GetPrecalcMemoryQuota();
// The memory the loaded tables count against the quota: their used bytes,
// but when the process holds less (workingSet < used: pages not touched
// yet), half of the difference counts as free; an unread working set (0)
// gives nothing.
uint64_t CountedTableMemory(uint64_t used, uint64_t workingSet);
// Whether size more bytes fit the quota beside the tables so counted.
bool FitsMemoryQuota(uint64_t quota, uint64_t used, uint64_t size, uint64_t workingSet);
// Makes room for size bytes of a type (see TGlobalRegisterManager::ReserveMemory).
bool ReserveGlobalRegisterMemory(uint64_t size, uint64_t typeNumber);
// Drops the node's type (a board of fixed men: its custom type), so that
// the next request loads it again.
void UnloadGlobalRegisterForBoard(const TChessboard& node);
// The window's command: empties the generation error list, releases every
// table, clears the node's heuristics; false.
bool ReleaseAllGlobalRegistersCommand(TChessboard& node);

// The first byte of a file (0 to 255), or 0xFFFFFFFF when it cannot be read
// or is empty.
uint32_t ReadFileFirstByte(const std::string& fileName);
// The position-type text without the first occurrence of the piece letter;
// throws ChessException when the letter does not occur.
std::string RemoveFromPosType(const std::string& typeText, char letter);
// The index of the character to remove from a to obtain b, the first that
// fits, or -1; throws ChessException unless b is one character shorter.
int GetIndexToRemoveToObtainOtherPosType(const std::string& a, const std::string& b);
