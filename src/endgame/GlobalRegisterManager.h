#pragma once
#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "endgame/TableData.h"
#include "platform/CriticalSection.h"
#include "registers/PackedBuffer.h"

class TChessboard;
class TGlobalRegisterUse;

// The precalculated mate lengths of one position type (the non-king men of
// a position counted by kind and colour).  The manager deletes a table only
// when no use of it is left; deleting frees its data.
class TGlobalRegister {
public:
    TGlobalRegister() = default;
    TGlobalRegister(const TGlobalRegister&) = delete;
    TGlobalRegister& operator=(const TGlobalRegister&) = delete;
    virtual ~TGlobalRegister() = default;

    bool IsLoaded() const;
    // The data is read from an open file.
    bool HasOpenFile() const;
    bool HasPackedData() const;
    RandomAccessLZWBuffer::CRandomAccessPackedBufferBase* GetPackedBuffer() const { return m_pPacked.get(); }
    // The mate length in plies of the node's position (White to move): 0 no
    // mate, 0xFFFF no answer (the table holds none, or reading it failed).
    virtual uint16_t IsMateByIndex(const TChessboard& node) const;

    // The table of the node's position type, loaded on first use, with one
    // use held by the handle; an empty handle when the material has no table.
    static TGlobalRegisterUse GetForPositionType(const TChessboard& node);
    // The same for search nodes: a table not loaded yet is loaded only where
    // the node's depth and material make the load pay.
    static TGlobalRegisterUse GetForPositionTypeAtNode(const TChessboard& node);

    // The size of the type's index space: the positions the table has room for.
    uint64_t GetIndexCount() const;
    // Bytes of memory the table's data holds; 0 while it is not present.
    uint64_t GetMemoryUsage() const;

    // How the data of a table of more than four men is held.
    enum class TStorage : uint8_t { PlainArray, ByteCounted, Packed };

    std::string m_strType;              // the type text, kings included ("KRPkp"); "+" starts a suffix
    std::vector<uint8_t> m_SquareMap;   // fixed squares of a custom type; empty for the others
    bool m_bNotPresent = false;         // the data is missing in memory
    bool m_bNotPresentOnDisk = false;   // ... or on disk
    bool m_bPawnReduction = false;      // pawn letters take 3/4 of their share
    bool m_bTwoBitsPerPosition = false; // a plain array holds 4 positions a byte
    TStorage m_Storage = TStorage::PlainArray;
    uint64_t m_nStoredBytes = 0;        // byte-counted storage
    // The values, held whole in memory; null for a table without data.
    std::unique_ptr<const TTableData> m_pTable;
    // The packed form of a table read through its blocks; null for the others.
    std::unique_ptr<RandomAccessLZWBuffer::CRandomAccessPackedBufferBase> m_pPacked;
};

// One loaded type as the status command shows it.
struct TGlobalRegisterStatus {
    int64_t m_nMemory = -1; // bytes in use; -1 for an entry without a table
    int32_t m_nUses = 0;
    uint64_t m_tLastUse = 0;
    TGlobalRegister* m_pRegister = nullptr;
};

constexpr uint16_t TABLE_NO_ANSWER = 0xFFFF;

// The key of the manager's map: the type number of the node's men (see
// TableType.h); 0 with more than five men besides the kings.
uint64_t GetPositionTypeNumberSimple(const TChessboard& node);

// The one owner of the loaded tables: the map of position types to tables,
// the use count and last use of each table, and the precalculation and
// verification runs in progress.  A table is freed only when no use of it is
// left; the runs in progress may defer that, never skip a count.
//
// Lock order: loading section, then map section, then use section.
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
    // The same with one use of it taken (under the map lock, so that it
    // cannot be freed in between); an empty handle when none is loaded.
    TGlobalRegisterUse AcquireForBoard(const TChessboard& node);

    // Enters a loaded table under the type number with one use, held by the
    // returned handle.  When the type has a table already, the new one is
    // dropped and a use of the one there is returned.
    TGlobalRegisterUse AddLoaded(uint64_t typeNumber, std::unique_ptr<TGlobalRegister> table);
    // Gives back one use of a table and stamps its last use.  Every use is
    // given back, runs in progress or not (bForced is kept for the callers
    // that name it).
    void ReleaseUse(TGlobalRegister* table, bool bForced = false);
    // Uses of a table still held (0 for one without a use entry), and the
    // tick of its last use.
    int32_t GetUseCount(const TGlobalRegister* table) const;
    uint64_t GetLastUse(const TGlobalRegister* table) const;

    // A precalculation or verification run of a type starts (bAdd) or ends.
    void AddUse(const std::string& typeText, bool bAdd);
    uint8_t GetBusyCount() const { return m_nBusy.load(std::memory_order_acquire); }

    // Waits until the table has no use left, then frees it and takes it out
    // of the map.  (bForced is kept for the callers that name it: the wait
    // is never skipped.)
    void WaitRelease(TGlobalRegister* table, bool bForced = false);
    // Frees the tables without a use left and takes them out of the map;
    // without bIdleOnly it then waits for the tables in use and frees them
    // too as their uses come back.
    void ReleaseAll(bool bIdleOnly);

    // Every loaded type's text with its memory, uses, last use and table.
    void GetStatusSnapshot(std::map<std::string, TGlobalRegisterStatus>& out) const;
    // Bytes held by all loaded tables (loads in progress hold no table yet).
    uint64_t GetRegistersMemoryUsage() const;

    // A load of a table runs: ReleaseAll waits for it to end.
    void BeginLoad();
    void EndLoad();

private:
    struct TUse {
        int32_t m_nCount = 0;
        uint64_t m_tLastUse = 0;
    };
    // Frees every table of the map with no use left; returns how many stay.
    // Caller holds the map section.
    size_t FreeIdleTablesLocked();

    mutable platform::TCriticalSection m_csLoading{4000};
    mutable platform::TCriticalSection m_csMap{4000};
    mutable platform::TCriticalSection m_csUse{4000};
    mutable platform::TCriticalSection m_csBusy{4000};
    std::map<uint64_t, TGlobalRegister*> m_Registers;   // under m_csMap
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

// The first byte of a file (0 to 255), or 0xFFFFFFFF when it cannot be read
// or is empty.
uint32_t ReadFileFirstByte(const std::string& fileName);
// The position-type text without the first occurrence of the piece letter;
// throws ChessException when the letter does not occur.
std::string RemoveFromPosType(const std::string& typeText, char letter);
// The index of the character to remove from a to obtain b, the first that
// fits, or -1; throws ChessException unless b is one character shorter.
int GetIndexToRemoveToObtainOtherPosType(const std::string& a, const std::string& b);
