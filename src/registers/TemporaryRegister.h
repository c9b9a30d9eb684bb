#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "board/node/Locks.h"
#include "board/node/Move.h"
#include "platform/CriticalSection.h"
#include "registers/ChessboardId.h"
#include "registers/RegisterHashTable.h"
#include "registers/RegisterStats.h"

class TChessboard;
class TRecordWriter;
class TRegisterSettings;
class TAggregatedTemporaryChessboardRegister;

// The one-byte answer of a look-up.  Read as a signed byte, only a known
// mate is positive.
using TRegisterLookupResult = uint8_t;
constexpr TRegisterLookupResult REGISTER_NO_MATE = 0;
constexpr TRegisterLookupResult REGISTER_MATE = 1;
constexpr TRegisterLookupResult REGISTER_LONGER_MATE = 2;                 // only a longer mate is known
constexpr TRegisterLookupResult REGISTER_NO_MATE_UNDER_HEURISTICS = 0xFF; // the heuristics' sub-register knows no mate
constexpr TRegisterLookupResult REGISTER_UNKNOWN = 0xFE;
constexpr TRegisterLookupResult REGISTER_MATE_UNDER_HEURISTICS = 0xFD;    // reserved, never answered

// The key of a heuristics sub-register.
constexpr uint64_t HeuristicsKey(uint32_t nMask, uint32_t nHeurParams)
{
    return (static_cast<uint64_t>(nHeurParams) << 32) | nMask;
}

// Positions in which Black may pass (pass bits 1 or 2 of the node's move
// flags) are told apart by a black bishop on the first empty square of
// s, s + 2, s + 4, ... (s = bit 0 of the pass bits).  Places it on squares and
// returns its square; 255 when the position needs no marker, and
// PASS_MARKER_NO_ROOM when every square of that parity is taken: such a
// position cannot be told apart and must be neither looked up nor stored.
constexpr uint8_t PASS_MARKER_NO_ROOM = 254;
uint8_t PlacePassMarker(uint8_t* squares, uint8_t nPassBits);

// Puts the pass marker on a node for the life of the guard.
class TPassMarkerGuard {
public:
    explicit TPassMarkerGuard(TChessboard& node);
    ~TPassMarkerGuard();
    TPassMarkerGuard(const TPassMarkerGuard&) = delete;
    TPassMarkerGuard& operator=(const TPassMarkerGuard&) = delete;
    // The node's squares are a register key: marked when they need a mark.
    bool IsKeyComplete() const { return m_square != PASS_MARKER_NO_ROOM; }

private:
    TChessboard& m_node;
    uint8_t m_square;
};

// What the depth-keyed register keeps per position, as its files hold it.
struct TSubproblemRegisterInfo {
    uint16_t m_wDepth = 0;
    uint16_t m_wMarker = 993;
    TMove m_move = {};
    uint8_t m_bResult = 0;
    uint8_t m_padding[3] = {};
};
static_assert(sizeof(TSubproblemRegisterInfo) == 12);

// The root position's record of the solved-problems file.
struct TSolvedProblemRecord {
    int16_t m_shDepth = 0;
    uint8_t m_bNoMate = 0;
    uint8_t m_bMate = 0;
    int32_t m_noMateResult[4] = {0, 0, 0, 993};
    int32_t m_nMoveFlag = 0;
    TMove m_move = {};
    int32_t m_mateResult[4] = {0, 0, 0, 993};
    int32_t m_nMoves = 0;
};
static_assert(sizeof(TSolvedProblemRecord) == 48);

// The members every register of solved positions has.  Used on its own it is
// the depth-keyed register of a problem's analysed positions; the temporary
// registers below are built on it.
class TChessboardRegister {
public:
    TChessboardRegister();
    virtual ~TChessboardRegister();
    TChessboardRegister(const TChessboardRegister&) = delete;
    TChessboardRegister& operator=(const TChessboardRegister&) = delete;

    // Memory total = min(physical memory, TempRegMemoryLimitMB MiB), byte
    // limit 73% of it, maximum element count byte limit / 96.
    virtual void SetMemoryLimits();
    virtual uint32_t GetElementsCount() const { return m_nElements.load(std::memory_order_relaxed); }
    virtual uint32_t GetSecondaryCount() const { return m_nSecondary.load(std::memory_order_relaxed); }
    virtual uint32_t FreeUnusedSubregisters() { return 0; }
    // The aggregated register this one is or belongs to, or null.
    virtual TAggregatedTemporaryChessboardRegister* GetAggregate() { return m_pOwner; }

    // Empties the depth map and the root record; returns the former element count.
    uint32_t ResetContents();
    // Exchanges every member but the register lock.
    void Swap(TChessboardRegister& other);
    void LogRegisterInfo(const char* pszMessage, int32_t nParam1);
    // The limits for a temporary-register allowance of nLimitMB.
    void SetMemoryLimits(uint64_t nPhysicalMemory, uint64_t nLimitMB);

    // The depth-keyed register (DepthKeyedRegister.cpp).  Odd depths hold
    // positions with White to move: a mate within d plies or none within d.
    // Even depths hold positions with Black to move: a mate answers every
    // depth up to d, a defence every depth from d up.  A result contradicting
    // a known one throws ChessException and changes nothing; while the
    // register is loaded, a stored result prunes the ones it makes redundant.
    void Insert(uint16_t d, const uint8_t* squares, bool bMate, const TMove* pMove, bool bWriteFile);
    void InsertDefence(uint16_t d, const uint8_t* squares, bool bMate, const TMove* pMove, bool bWriteFile);
    // REGISTER_MATE, REGISTER_NO_MATE or REGISTER_UNKNOWN.
    TRegisterLookupResult FindOddDepth(uint16_t d, const uint8_t* squares);
    // The same for an even depth; on an answer the entry's move goes to *pMove.
    TRegisterLookupResult FindDepth(uint16_t d, const uint8_t* squares, TMove* pMove);
    // A new root position empties the register.  Given the problem, the
    // problem is asked to read the solved-problems files later; without one
    // they are read now.
    void SetRootPosition(const uint8_t* squares, TRegisterSettings* pProblem);
    // plies < 0 (bit 15 set) asks for any stored result.
    bool IsRootMate(uint16_t plies) const;
    bool IsRootNoMate(uint16_t plies) const;
    const TSolvedProblemRecord& GetRootRecord() const { return m_rootRecord; }

    // The solved-problems files of the root position (SolvedProblemsFiles.cpp):
    // the register file (76-byte records) and the root file (the record and
    // its solution moves).  All three answer false for a temporary register;
    // a missing or short file answers false, keeping what was read.
    bool ReadFile();
    bool WriteFile();
    bool ReadIndexFile();

    using TDepthMap = std::map<uint16_t, std::map<TRegisterPosition, TSubproblemRegisterInfo, TPositionLess>>;
    TDepthMap m_depthMap;
    uint8_t m_rootPosition[64] = {};
    uint8_t m_bLoaded = 1;
    // Set while a solve runs (a redirected analysis), so read atomically.
    std::atomic<uint8_t> m_bTemporary{0};
    // When off, results of 3 plies or fewer are not stored.
    std::atomic<uint8_t> m_bKeepShortResults{1};
    TChessboardId m_rootId;
    TSolvedProblemRecord m_rootRecord;
    std::vector<TMove> m_rootMoves;
    std::string m_sRegisterFileName;
    std::string m_sIndexFileName;
    std::atomic<uint32_t> m_nElements{0};
    std::atomic<uint32_t> m_nSecondary{0};
    TReadWriteSpinLock m_lock;
    uint64_t m_nMemoryTotal = 0;
    uint64_t m_nByteLimit = 0;
    // 0 means no maximum.
    std::atomic<uint32_t> m_nMaxElements{0};
    TAggregatedTemporaryChessboardRegister* m_pOwner = nullptr;
};

// A register of solved positions in a hash table.  Instance 0 is a main
// register (results whatever the heuristics), instance 1 a heuristics
// sub-register (results found while heuristics restricted the moves).
template <int N>
class TTemporaryChessboardRegister : public TChessboardRegister {
public:
    TTemporaryChessboardRegister();
    ~TTemporaryChessboardRegister() override;

    uint32_t GetElementsCount() const override { return m_nTableElements.load(std::memory_order_relaxed); }

    // Stores the result of a search node: its squares (with the pass marker
    // the caller placed) at depth plies.  True when a new entry was made.
    // Instance 0 keeps the shortest mate and the longest no-mate and repairs
    // an incoherent entry in a pass with heuristics; failures are logged and
    // answered by emptying.  Instance 1 keeps the longest of both and lets
    // exceptions through.
    bool Store(uint16_t wDepth, const TChessboard& node, bool bMate);
    // The same for a record of a register file: the repair always applies,
    // failures are logged and answered by emptying.
    bool StoreLoaded(uint16_t wDepth, const uint8_t* squares, bool bMate);
    // The store of a node given by its squares, pass number and problem.
    bool StoreSquares(uint16_t wDepth, const uint8_t* squares, bool bMate, uint8_t nPassNumber,
                      const TRegisterSettings* pProblem = nullptr);

    // Probes under the table lock (shared) and one bucket's spin byte.  A
    // main register answers by depth; a heuristics sub-register keeps the
    // longest results, which only its own two probes read.
    // 0: no mate within d; 1: mate within d; 0xFE otherwise.
    TRegisterLookupResult ProbeDepth(uint16_t d, const uint8_t* squares, uint32_t nHash)
        requires(N == 0);
    // 0 when no-mate depth >= d; 1 when mate depth <= d; 2 when a mate is
    // known and d >= d2; else 0xFE.
    uint8_t LookupSharedWithLongerMate(uint16_t d, uint16_t d2, const uint8_t* squares, uint32_t nHash)
        requires(N == 0);
    // 0 when the entry's no-mate depth is set and at least d, else 0xFE.
    TRegisterLookupResult LookupSharedNoMate(uint16_t d, const uint8_t* squares, uint32_t nHash)
        requires(N == 1);
    // 0 when no-mate depth >= d1, else 1 when mate depth >= d2, else 0; 0xFE absent.
    uint8_t LookupShared(uint16_t d1, uint16_t d2, const uint8_t* squares, uint32_t nHash)
        requires(N == 1);
    // The depth word of the position, or 0 when it is absent.
    TRegisterDepthWord GetDepthWord(const uint8_t* squares);

    // Removes the entries proved in at most n plies (a sub-register keeps
    // no-mate results two plies longer).
    uint32_t RemoveNMovers(uint16_t n);
    void Clear(bool bKeepArray, std::atomic<uint32_t>* pCounterB, bool bNoUi, uint64_t nThreshold);
    void ClearWithProgress(bool bKeepArray, bool bNoUi, uint64_t nThreshold);

    THashedRegister m_hashTable;
    // Raised by every store on its thread's shard, so stores on many threads
    // do not write one cache line together.
    TShardedCount m_nTableElements;
    TReadWriteSpinLock m_tableLock;
};

using TSubRegister = TTemporaryChessboardRegister<1>;

// The temporary register of a problem: the main register and, per heuristics
// key, a sub-register with the doubtful results of those heuristics.
//
// Locks, in this order: the sub-register creation section; the register
// lock (shared for look-ups and walks of the sub-registers, exclusive for
// clearing, doubt counts and changes of the map); a table lock; one bucket
// spin byte; the pools' flags.
class TAggregatedTemporaryChessboardRegister : public TTemporaryChessboardRegister<0> {
public:
    TAggregatedTemporaryChessboardRegister();
    ~TAggregatedTemporaryChessboardRegister() override;

    void SetMemoryLimits() override;
    uint32_t GetElementsCount() const override;
    // GetElementsCount() >= n, mostly without summing the table's shards.
    bool HoldsAtLeast(uint32_t n) const;
    uint32_t GetSecondaryCount() const override { return m_nSubregisterElements.load(std::memory_order_relaxed); }
    uint32_t FreeUnusedSubregisters() override;
    TAggregatedTemporaryChessboardRegister* GetAggregate() override { return this; }

    // The main table and every sub-register's get nBuckets (a power of two).
    void SetHashTableSize(uint32_t nBuckets, bool bKeepContents);

    // Look-ups: the main table first, then the sub-register of the key.
    TRegisterLookupResult LookUp(uint16_t d, const uint8_t* squares, uint32_t nMask, uint32_t nHeurParams);
    // The smallest depth of d's parity at which a mate is known; otherwise
    // LookUp's answer as a signed value.
    int16_t FindShortestMateDepth(uint16_t d, const uint8_t* squares, uint32_t nMask, uint32_t nHeurParams);
    TRegisterLookupResult LookUpWithLongerMate(uint16_t d, uint16_t d2, const uint8_t* squares, uint32_t nMask,
                                               uint32_t nHeurParams);
    // The sub-register alone: 0 no mate within a, 1 mate of at least b, 0xFF unknown.
    TRegisterLookupResult LookUpSubregister(uint16_t a, uint16_t b, const uint8_t* squares, uint32_t nMask,
                                            uint32_t nHeurParams);

    // A no-mate result found under the heuristics (mask, HeurParams).
    void StoreUnderHeuristics(uint16_t wDepth, const uint8_t* squares, uint32_t nMask, uint32_t nHeurParams);
    // A record of a register file's heuristics section.
    void InsertSection(uint16_t wDepth, const uint8_t* squares, uint32_t nMask, uint32_t nHeurParams, bool bNoMate);

    // s = 0: everything, the main bucket array freed; s > 0: the main table
    // only, its array kept; s < 0: the sub-registers only.
    void Clear(int8_t s, bool bNoUi);
    // The heuristics sub-registers and their use counts forgotten at once,
    // without the progress of a clearing: a search under other settings
    // starts with none of them.
    void DropHeuristicsSubRegisters();
    uint32_t RemoveNMovers(uint16_t n);
    void AddDoubtfulUse(uint32_t nMask, uint32_t nHeurParams);
    uint32_t RemoveDoubtful(uint32_t nMask, uint32_t nHeurParams);

    void Swap(TAggregatedTemporaryChessboardRegister& other);
    void SwapContents(TAggregatedTemporaryChessboardRegister& other);

    // One line pair in registerInfo.log while the option RegisterInfoLog is on.
    void LogRegisterInfo(const char* pszMessage, int32_t nParam1, int32_t nParam2);

    TRegisterStats GetStats();

    // Register files (RegisterFiles.cpp).  Load adds the records of a file,
    // read from its start, to the register, writing TmpRegLoad.log and the
    // decoded stream beside; LoadNoLog writes neither.  False when records
    // had to be left out as invalid or the file was cut short
    // (stats.m_bCut); errors of the file throw ChessException.
    bool Load(std::FILE* pFile, uint32_t nHashSize, uint64_t nFileLength, TPositionSetStats& stats);
    bool LoadNoLog(std::FILE* pFile, uint32_t nHashSize, uint64_t nFileLength, TPositionSetStats& stats);
    // One depth pass of the whole register: a marker and the entries of each
    // table but the empty key's sub-register (its marker would open the main
    // table).  False when the byte limit was reached.
    bool SaveExact(TRecordWriter& writer, uint64_t nByteLimit, uint64_t& nCount, uint16_t wDepth);
    bool SaveExactToMemory(uint8_t* pBuffer, uint64_t nBufferSize, uint64_t& nUsed, uint16_t wDepth);
    // The sub-register of a key, or null; the caller holds the register lock.
    TSubRegister* FindSubregister(uint64_t nKey) const;
    // Whether the problem of this register is being stopped (a stop for all
    // threads, confirmed under the problem's spin flag).
    bool IsBeingStopped() const;

    std::map<uint64_t, std::unique_ptr<TSubRegister>> m_subregisters;
    std::atomic<uint32_t> m_nSubregisterElements{0};
    std::map<uint64_t, int32_t> m_doubtCounts;
    platform::TCriticalSection m_logSection{4000};
    platform::TCriticalSection m_subregisterSection{4000};
    std::atomic<uint64_t> m_nLastEmptyTime{0};
    TRegisterSettings* m_pProblem = nullptr;
    // Read by the stores that create sub-registers while a search runs.
    std::atomic<uint32_t> m_nHashTableSize{0};

private:
    // After a miss in the main table: REGISTER_NO_MATE_UNDER_HEURISTICS when
    // the sub-register of the key holds no mate at d, else REGISTER_UNKNOWN.
    // The caller holds the register lock.
    TRegisterLookupResult LookUpNoMateUnderHeuristics(uint16_t d, const uint8_t* squares, uint32_t nHash, uint32_t nMask,
                                                      uint32_t nHeurParams) const;
    // RemoveDoubtful's work for a key, under the register lock held exclusively.
    uint32_t EmptyUnusedSubregister(uint64_t nKey);
    // Under the creation section: the key's sub-register, made and stored
    // into when it is new.  Returns whether an entry was added.
    bool StoreInSubregister(uint64_t nKey, uint16_t wDepth, const uint8_t* squares, bool bMate);
};

// The process-wide state of emptying: set while an emptying runs (the
// progress display shows " cleaning"), and the depth of the last removal pass.
extern std::atomic<uint8_t> g_bEmptyingRegister;
extern std::atomic<int16_t> g_shLastRemovalDepth;

// Frees room in a full register: unused sub-registers first, then the
// shortest results, two plies at a time.  Runs the autosave check.  False
// when another emptying was running and nothing was done.
bool EmptySomeDataWhenRegisterFull(TAggregatedTemporaryChessboardRegister& reg, uint8_t bOnlyIfNeeded);
// Before a store: a register at its element limit is emptied once.  False
// when that emptying ran and the register is still full, so that the store
// is dropped; an emptying running elsewhere is no reason to drop it.
bool MakeRoomForStore(TAggregatedTemporaryChessboardRegister& reg);

// The FEN placement of 64 squares ("E"/"e" for bytes of no known kind).
std::string SquaresToFenPlacement(const uint8_t* squares);
