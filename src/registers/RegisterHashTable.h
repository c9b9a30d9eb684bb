#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <map>
#include <new>
#include <utility>

#include <boost/container/flat_map.hpp>
#include <boost/container/options.hpp>
#include <boost/container/vector.hpp>

#include "registers/RegisterPool.h"

struct TRegisterStats;

// The 64 square bytes of a position (a1 = 0, index file + 8 * rank).
struct TRegisterPosition {
    uint8_t m_squares[64];
};

// Positions are ordered as eight unsigned 64-bit little-endian words, word 0
// first.
inline bool PositionLess(const uint8_t* a, const uint8_t* b)
{
    for (int i = 0; i < 64; i += 8) {
        uint64_t x;
        uint64_t y;
        std::memcpy(&x, a + i, 8);
        std::memcpy(&y, b + i, 8);
        if (x != y)
            return x < y;
    }
    return false;
}
inline bool PositionsEqual(const uint8_t* a, const uint8_t* b)
{
    return std::memcmp(a, b, 64) == 0;
}

struct TPositionLess {
    bool operator()(const TRegisterPosition& a, const TRegisterPosition& b) const
    {
        return PositionLess(a.m_squares, b.m_squares);
    }
};

// Mate depth in the low half, no-mate depth in the high half, both in plies;
// 0 = nothing known on that side.
using TRegisterDepthWord = uint32_t;

constexpr TRegisterDepthWord MakeDepthWord(uint16_t wMate, uint16_t wNoMate)
{
    return static_cast<TRegisterDepthWord>(wMate) | (static_cast<TRegisterDepthWord>(wNoMate) << 16);
}
constexpr uint16_t MateDepth(TRegisterDepthWord w) { return static_cast<uint16_t>(w); }
constexpr uint16_t NoMateDepth(TRegisterDepthWord w) { return static_cast<uint16_t>(w >> 16); }

// One solved position: 64 squares, then the depth word (the mate depth first
// in memory).
struct TRegisterEntry {
    uint8_t m_squares[64];
    TRegisterDepthWord m_depthWord;
};
static_assert(sizeof(TRegisterEntry) == 68);

// The bucket hash of a position.  Each of the eight words is multiplied by a
// constant of its own and the sum is mixed, so that positions a move or two
// apart, which searches store side by side, land in unrelated buckets.
inline uint32_t GetRegisterHash(const uint8_t* squares)
{
    static constexpr uint64_t K[8] = {0x9E3779B97F4A7C15ull, 0xBF58476D1CE4E5B9ull, 0x94D049BB133111EBull,
                                      0xD6E8FEB86659FD93ull, 0xA0761D6478BD642Full, 0xE7037ED1A0B428DBull,
                                      0x8EBC6AF09C88C6E3ull, 0x589965CC75374CC3ull};
    uint64_t h = 0;
    for (int i = 0; i < 8; ++i) {
        uint64_t w;
        std::memcpy(&w, squares + 8 * i, 8);
        h += (w ^ (w >> 29)) * K[i];
    }
    h ^= h >> 32;
    h *= 0xD6E8FEB86659FD93ull;
    h ^= h >> 32;
    return static_cast<uint32_t>(h);
}

// A small bucket: up to eight entries in insertion order.  The count comes
// first, on the line of the first entry, so that a probe of a bucket with one
// entry reads two cache lines rather than three.
struct TRegisterBucket {
    uint64_t m_nCount;
    TRegisterEntry m_entries[8];

    // Entries past the count are never read, so only the count is set.
    TRegisterBucket() : m_nCount(0) {}
    static void ResetForPool(TRegisterBucket& b) { b.m_nCount = 0; }
    static bool PrepareForPool(TRegisterBucket&) { return true; }
    // The lines a new bucket's first store writes: the count and the first entry.
    static void PrefetchForReuse(const TRegisterBucket* p)
    {
        __builtin_prefetch(p, 1);
        __builtin_prefetch(reinterpret_cast<const char*>(p) + 64, 1);
    }

    // Buckets are carved, each on cache lines of its own, from large blocks
    // that ask for large pages; a freed bucket waits on a free list for the
    // next one.
    static void* operator new(size_t nBytes);
    static void* operator new(size_t nBytes, const std::nothrow_t&) noexcept;
    static void operator delete(void* p) noexcept;
};

// Entry storage: runs of the block pool for 16 * 2^k entries, the heap
// (under one spin flag) for every other size.
template <class T>
struct TRegisterAllocator {
    using value_type = T;

    TRegisterAllocator() noexcept = default;
    template <class U>
    TRegisterAllocator(const TRegisterAllocator<U>&) noexcept
    {
    }
    T* allocate(size_t n);
    void deallocate(T* p, size_t n) noexcept;
    template <class U>
    bool operator==(const TRegisterAllocator<U>&) const noexcept
    {
        return true;
    }
    template <class U>
    bool operator!=(const TRegisterAllocator<U>&) const noexcept
    {
        return false;
    }
};

// A large bucket: a sorted flat map from position to depth word, held in one
// contiguous array of entries; the storage doubles as it grows.
class TRegisterEntryArray {
public:
    using TValue = std::pair<TRegisterPosition, TRegisterDepthWord>;
    using TDoubling = boost::container::vector_options_t<boost::container::growth_factor<boost::container::growth_factor_100>>;
    using TStorage = boost::container::vector<TValue, TRegisterAllocator<TValue>, TDoubling>;
    using TMap = boost::container::flat_map<TRegisterPosition, TRegisterDepthWord, TPositionLess, TStorage>;

    TMap m_map;

    // Storage for n entries; throws bad_alloc.
    static void* AllocateStorage(size_t n) { return AllocateBytes(n * sizeof(TRegisterEntry)); }
    static void Free(void* p, size_t n) noexcept { FreeBytes(p, n * sizeof(TRegisterEntry)); }
    static void* AllocateBytes(size_t nBytes);
    static void FreeBytes(void* p, size_t nBytes) noexcept;
    // The map's storage becomes exactly n entries (n at least its length).
    static void Reserve(TMap& map, size_t n);

    static void ResetForPool(TRegisterEntryArray& a) { a.m_map.clear(); }
    static bool PrepareForPool(TRegisterEntryArray& a);
};

template <class T>
T* TRegisterAllocator<T>::allocate(size_t n)
{
    return static_cast<T*>(TRegisterEntryArray::AllocateBytes(n * sizeof(T)));
}
template <class T>
void TRegisterAllocator<T>::deallocate(T* p, size_t n) noexcept
{
    TRegisterEntryArray::FreeBytes(p, n * sizeof(T));
}

using TRegisterBucketPool = TRegisterObjectPool<TRegisterBucket>;
using TRegisterEntryArrayPool = TRegisterObjectPool<TRegisterEntryArray>;
TRegisterBucketPool& GetRegisterBucketPool();
TRegisterEntryArrayPool& GetRegisterEntryArrayPool();

// Size the two object pools for this instance and start a thread that fills
// each to half its capacity; a thread that cannot start is given up.
void StartPoolFiller(bool bFirstInstance);
void StartPoolFiller2(bool bFirstInstance);

// One 64-bit bucket word: bits 0-47 the address of the bucket's storage
// (sign-extended from bit 47; 0 none), byte 6 its spin byte, bit 0 of byte 7
// set when the storage is a TRegisterEntryArray rather than a small bucket.
// Only the holder of the spin byte changes address or flag.
class TRegisterBucketWord {
public:
    static constexpr uint64_t ADDRESS_MASK = 0x0000FFFFFFFFFFFFull;
    static constexpr uint64_t SPIN_BIT = uint64_t{1} << 48;
    static constexpr uint64_t LARGE_BIT = uint64_t{1} << 56;

    std::atomic<uint64_t> m_word{0};

    void Acquire()
    {
        // The first try writes at once: the line is fetched for writing in
        // one step instead of being read and then upgraded.
        if ((m_word.fetch_or(SPIN_BIT, std::memory_order_acquire) & SPIN_BIT) == 0)
            return;
        for (;;) {
            if ((m_word.load(std::memory_order_relaxed) & SPIN_BIT) == 0 &&
                (m_word.fetch_or(SPIN_BIT, std::memory_order_acquire) & SPIN_BIT) == 0)
                return;
#if defined(__x86_64__) || defined(__i386__)
            __builtin_ia32_pause();
#endif
        }
    }
    void Release() { m_word.fetch_and(~SPIN_BIT, std::memory_order_release); }

    // Starts fetching the lines a probe reads first (the count and the first
    // entry of a small bucket) before the spin byte is taken.  The address
    // may be stale by then; a prefetch of any address is harmless.
    void PrefetchStorage() const
    {
        const uint64_t a = m_word.load(std::memory_order_relaxed) & ADDRESS_MASK;
        if (a == 0)
            return;
        const char* p = reinterpret_cast<const char*>(static_cast<intptr_t>(a << 16) >> 16);
        __builtin_prefetch(p);
        __builtin_prefetch(p + 64);
    }

    // The rest needs the spin byte held or the table owned exclusively.
    void* Address() const
    {
        const uint64_t a = m_word.load(std::memory_order_relaxed) & ADDRESS_MASK;
        return reinterpret_cast<void*>(static_cast<intptr_t>(a << 16) >> 16);
    }
    bool IsLarge() const { return (m_word.load(std::memory_order_relaxed) & LARGE_BIT) != 0; }
    TRegisterBucket* Small() const { return static_cast<TRegisterBucket*>(Address()); }
    TRegisterEntryArray* Large() const { return static_cast<TRegisterEntryArray*>(Address()); }

    // The depth word of the position, or null.
    TRegisterDepthWord* Find(const uint8_t* squares) const;
    // Adds a position that is not in the bucket; may promote the bucket;
    // throws on a failed allocation, leaving the bucket as it was.
    void InsertNew(const uint8_t* squares, TRegisterDepthWord depthWord);
    // Stores or overwrites one entry; true when it is new.
    bool Insert(const uint8_t* squares, TRegisterDepthWord depthWord);
    // A full small bucket becomes a large one.
    void Promote();
    // Empties the bucket: its objects go back to their pools, and storage of
    // nThreshold entries or more to the heap.
    void Clear(uint64_t nThreshold);
    uint32_t Count() const;
    uint64_t Capacity() const;

    // Visits the entries in stored order: f(squares, depth word) -> false stops.
    template <class F>
    bool ForEach(F&& f) const
    {
        if (!Address())
            return true;
        if (IsLarge()) {
            for (const auto& e : Large()->m_map)
                if (!f(e.first.m_squares, e.second))
                    return false;
            return true;
        }
        const TRegisterBucket* b = Small();
        for (uint64_t i = 0; i < b->m_nCount; ++i)
            if (!f(b->m_entries[i].m_squares, b->m_entries[i].m_depthWord))
                return false;
        return true;
    }

private:
    void SetStorage(void* p, bool bLarge)
    {
        const uint64_t w = m_word.load(std::memory_order_relaxed);
        const uint64_t a = reinterpret_cast<uintptr_t>(p) & ADDRESS_MASK;
        m_word.store((w & ~(ADDRESS_MASK | LARGE_BIT)) | a | (bLarge ? LARGE_BIT : 0), std::memory_order_relaxed);
    }
};
static_assert(sizeof(TRegisterBucketWord) == 8);

// Holds a bucket's spin byte for its scope.
class TBucketLock {
public:
    explicit TBucketLock(TRegisterBucketWord& bucket) : m_bucket(bucket) { bucket.Acquire(); }
    ~TBucketLock() { m_bucket.Release(); }
    TBucketLock(const TBucketLock&) = delete;
    TBucketLock& operator=(const TBucketLock&) = delete;

private:
    TRegisterBucketWord& m_bucket;
};

// Buckets by their number of entries: the base of the capacity threshold
// with which a clear frees entry storage.
struct TRegisterOccupancyStats {
    uint64_t m_nEntries = 0;
    uint64_t m_nBuckets = 0;
    std::map<uint32_t, uint64_t> m_histogram; // occupancy -> buckets

    void AddBucket(uint32_t nOccupancy)
    {
        m_nEntries += nOccupancy;
        ++m_nBuckets;
        ++m_histogram[nOccupancy];
    }
    void AddEmptyBuckets(uint64_t n)
    {
        if (n == 0)
            return;
        m_nBuckets += n;
        m_histogram[0] += n;
    }
    // All ones for 1024 buckets or fewer; else the occupancy at which the
    // fullest buckets hold 10% of the entries.
    uint64_t GetFreeThreshold() const;
};

// The hash table of one temporary register: a power-of-two array of bucket
// words indexed by GetRegisterHash.  The register's table lock guards it:
// probes, stores and removal sweeps take it shared and one bucket's spin byte,
// sizing, clearing and recounting take it exclusively.
class THashedRegister {
public:
    static constexpr uint64_t KEEP_ALL_STORAGE = ~uint64_t{0};

    THashedRegister() = default;
    ~THashedRegister();
    THashedRegister(const THashedRegister&) = delete;
    THashedRegister& operator=(const THashedRegister&) = delete;

    TRegisterBucketWord* m_pBuckets = nullptr;
    uint32_t m_nBuckets = 0;
    // Where the next removal by depths starts.  Removals run under the
    // table's shared lock, several at once.
    std::atomic<uint32_t> m_nSweepCursor{0};
    // Clear until a bucket is handed out (and again once a clear has emptied
    // them all): a table that no store or probe has reached, as in a short
    // problem that keeps its results elsewhere, is then cleared, counted and
    // resized without a walk over its buckets.  Set under the table lock held
    // shared, read under it held either way.
    mutable std::atomic<bool> m_bMayHoldEntries{false};
    // Whether the bucket arrays ask for large pages (platform::
    // AllocateLargeBlock): a table that fills up does, one that keeps a few
    // entries scattered over its buckets does not.  Set before the first
    // SetSize; it belongs to the table object and stays when Swap trades
    // arrays (only tables of one kind are swapped).
    bool m_bLargePages = true;

    bool HasBuckets() const { return m_pBuckets != nullptr; }
    // The bucket of a hash, for a probe or a store.
    TRegisterBucketWord& BucketFor(uint32_t nHash) const
    {
        if (!m_bMayHoldEntries.load(std::memory_order_relaxed)) [[unlikely]]
            m_bMayHoldEntries.store(true, std::memory_order_relaxed);
        return m_pBuckets[nHash & (m_nBuckets - 1)];
    }
    bool MayHoldEntries() const { return m_bMayHoldEntries.load(std::memory_order_relaxed); }

    // A table of nBuckets (a power of two) buckets; with bKeep the entries
    // move over when they can, else they are dropped.  Throws bad_alloc when
    // no array of that size can be had.
    void SetSize(uint32_t nBuckets, bool bKeep);
    // Moves every entry into a new array of nBuckets; false (the table as it
    // was) when memory runs out on the way.
    bool Rehash(uint32_t nBuckets);
    // Removes, over all buckets from the sweep cursor on, the entries whose
    // mate depth is at most m and whose no-mate depth is at most n.
    uint32_t RemoveByDepths(uint16_t m, uint16_t n);
    uint32_t RemoveFromBucket(uint16_t m, uint16_t n, uint32_t nIndex);
    // Empties every bucket (nThreshold as for TRegisterBucketWord::Clear,
    // all storage kept once 750 ms went by without a repaint).  Every 1024
    // buckets, when a repaint hook is installed and not bNoUi, at most every
    // 600 ms: the entries cleared so far are subtracted from the counters
    // given and a repaint is requested.
    void Clear(bool bKeepArray, std::atomic<uint32_t>* pCounterA, std::atomic<uint32_t>* pCounterB, bool bNoUi,
               uint64_t nThreshold);
    uint64_t CountEntries() const;
    void AddOccupancy(TRegisterOccupancyStats& stats) const;
    void AddDepthStatistics(TRegisterStats& stats, bool bSubregister) const;
    void Swap(THashedRegister& other) noexcept;

    // Visits every entry, bucket by bucket in index order, each bucket under
    // its spin byte: f(squares, depth word) -> false stops (false returned).
    template <class F>
    bool ForEachEntry(F&& f) const
    {
        if (!MayHoldEntries())
            return true;
        for (uint32_t i = 0; i < m_nBuckets; ++i) {
            TBucketLock lock(m_pBuckets[i]);
            if (!m_pBuckets[i].ForEach(f))
                return false;
        }
        return true;
    }

private:
    void FreeArray();
};

// The window's part in long register work: a hook that only asks for a
// repaint of the main window (it may run on any thread and must not wait for
// the window).  None is installed when there is no window.
using TRegisterRepaintHook = void (*)();
void SetRegisterRepaintHook(TRegisterRepaintHook hook);
bool HasRegisterRepaintHook();
void RequestRegisterRepaint();
