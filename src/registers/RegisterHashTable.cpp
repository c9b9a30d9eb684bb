#include "registers/RegisterHashTable.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <iterator>
#include <new>
#include <type_traits>

#include "platform/LargeBlocks.h"
#include "platform/SystemInfo.h"
#include "platform/Thread.h"
#include "platform/Ticks.h"
#include "registers/RegisterStats.h"

namespace {

std::atomic<TRegisterRepaintHook> g_pRepaintHook{nullptr};

// Sizes of 16 * 2^k entries go to the block pool.
bool IsPoolSize(size_t nBytes)
{
    return TRegisterPool::ServesSize(nBytes) && std::has_single_bit(nBytes / REGISTER_BLOCK_BYTES);
}

TRegisterPosition ToPosition(const uint8_t* squares)
{
    TRegisterPosition p;
    std::memcpy(p.m_squares, squares, 64);
    return p;
}

} // namespace

void SetRegisterRepaintHook(TRegisterRepaintHook hook)
{
    g_pRepaintHook.store(hook);
}

bool HasRegisterRepaintHook()
{
    return g_pRepaintHook.load(std::memory_order_relaxed) != nullptr;
}

void RequestRegisterRepaint()
{
    if (TRegisterRepaintHook hook = g_pRepaintHook.load())
        hook();
}

// Entry storage and the object pools

void* TRegisterEntryArray::AllocateBytes(size_t nBytes)
{
    void* p = IsPoolSize(nBytes) ? GetRegisterPool().Allocate(nBytes) : AllocateRegisterHeap(nBytes);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void TRegisterEntryArray::FreeBytes(void* p, size_t nBytes) noexcept
{
    if (!p)
        return;
    if (IsPoolSize(nBytes))
        GetRegisterPool().Free(p, nBytes);
    else
        FreeRegisterHeap(p);
}

void TRegisterEntryArray::Reserve(TMap& map, size_t n)
{
    if (n == map.capacity())
        return;
    if (n > map.capacity()) {
        map.reserve(n);
        return;
    }
    TStorage storage;
    if (n != 0) {
        storage.reserve(n);
        storage.insert(storage.end(), std::make_move_iterator(map.begin()), std::make_move_iterator(map.end()));
    }
    TStorage old = map.extract_sequence();
    map.adopt_sequence(boost::container::ordered_unique_range, boost::move(storage));
}

bool TRegisterEntryArray::PrepareForPool(TRegisterEntryArray& a)
{
    try {
        Reserve(a.m_map, 16);
    } catch (...) {
        return false;
    }
    return true;
}

namespace {

// Small buckets come from blocks of 16 MiB, carved by each thread on its own,
// so that stores on many threads neither wait for the heap's growth (which
// takes the process's address-space lock) nor share a line; and the blocks
// ask for large pages, so that a probe of a random bucket costs no page walk.
// Each new block still maps, trims and advises address space, which holds up
// the other threads' first touches of their pages: with blocks of 4 MiB,
// fifteen threads storing into fresh memory spent more time waiting on that
// than one thread did.
constexpr size_t kBucketBlockBytes = size_t{16} << 20;
constexpr size_t kBucketSlotBytes = (sizeof(TRegisterBucket) + 63) & ~size_t{63};

struct TFreeBucket {
    TFreeBucket* m_pNext;
};
// Freed buckets; the head is read without the flag to pass an empty list by.
std::atomic<TFreeBucket*> g_pFreeBuckets{nullptr};
TSpinFlag g_FreeBucketsFlag;

void PushFreeBucket(void* p) noexcept
{
    auto* pFree = static_cast<TFreeBucket*>(p);
    TSpinFlagGuard guard(g_FreeBucketsFlag);
    pFree->m_pNext = g_pFreeBuckets.load(std::memory_order_relaxed);
    g_pFreeBuckets.store(pFree, std::memory_order_relaxed);
}

void* PopFreeBucket() noexcept
{
    if (!g_pFreeBuckets.load(std::memory_order_relaxed))
        return nullptr;
    TSpinFlagGuard guard(g_FreeBucketsFlag);
    TFreeBucket* p = g_pFreeBuckets.load(std::memory_order_relaxed);
    if (p)
        g_pFreeBuckets.store(p->m_pNext, std::memory_order_relaxed);
    return p;
}

// The untouched rest of a block that an ended thread had not handed out yet,
// kept whole: its head slot says where it ends and links the next rest.
// Given back slot by slot, every thread that ends would write (and so fault
// in) the pages of its rest, megabytes each, all at once when a solve's
// threads end.
struct TSpareRun {
    TSpareRun* m_pNext;
    char* m_pEnd;
};
static_assert(sizeof(TSpareRun) <= kBucketSlotBytes);
TSpareRun* g_pSpareRuns = nullptr; // under g_FreeBucketsFlag

void PushSpareRun(char* pBegin, char* pEnd) noexcept
{
    auto* pRun = new (pBegin) TSpareRun{nullptr, pEnd};
    TSpinFlagGuard guard(g_FreeBucketsFlag);
    pRun->m_pNext = g_pSpareRuns;
    g_pSpareRuns = pRun;
}

// A kept rest as [*ppBegin, *ppEnd); false when there is none.
bool PopSpareRun(char** ppBegin, char** ppEnd) noexcept
{
    TSpinFlagGuard guard(g_FreeBucketsFlag);
    TSpareRun* pRun = g_pSpareRuns;
    if (!pRun)
        return false;
    g_pSpareRuns = pRun->m_pNext;
    *ppBegin = reinterpret_cast<char*>(pRun);
    *ppEnd = pRun->m_pEnd;
    return true;
}

// The part of a block this thread has not handed out yet; it is kept whole
// for other threads when the thread ends.
struct TBucketCarver {
    char* m_pNext = nullptr;
    char* m_pEnd = nullptr;

    TBucketCarver() = default;
    TBucketCarver(const TBucketCarver&) = delete;
    TBucketCarver& operator=(const TBucketCarver&) = delete;
    ~TBucketCarver()
    {
        if (m_pNext && m_pNext + kBucketSlotBytes <= m_pEnd)
            PushSpareRun(m_pNext, m_pEnd);
    }
    void* Carve() noexcept
    {
        if (!m_pNext || m_pNext + kBucketSlotBytes > m_pEnd) {
            if (!PopSpareRun(&m_pNext, &m_pEnd)) {
                char* pBlock = static_cast<char*>(platform::AllocateLargeBlock(kBucketBlockBytes));
                if (!pBlock)
                    return nullptr;
                m_pNext = pBlock;
                m_pEnd = pBlock + kBucketBlockBytes;
            }
        }
        void* p = m_pNext;
        m_pNext += kBucketSlotBytes;
        return p;
    }
};
thread_local TBucketCarver t_BucketCarver;

} // namespace

void* TRegisterBucket::operator new(size_t nBytes, const std::nothrow_t&) noexcept
{
    if (nBytes > kBucketSlotBytes)
        return nullptr;
    if (void* p = PopFreeBucket())
        return p;
    return t_BucketCarver.Carve();
}

void* TRegisterBucket::operator new(size_t nBytes)
{
    void* p = operator new(nBytes, std::nothrow);
    if (!p)
        throw std::bad_alloc();
    return p;
}

void TRegisterBucket::operator delete(void* p) noexcept
{
    if (p)
        PushFreeBucket(p);
}

TRegisterBucketPool& GetRegisterBucketPool()
{
    static TRegisterBucketPool* pPool = new TRegisterBucketPool(0x400000);
    return *pPool;
}

TRegisterEntryArrayPool& GetRegisterEntryArrayPool()
{
    static TRegisterEntryArrayPool* pPool = new TRegisterEntryArrayPool(0x400000);
    return *pPool;
}

namespace {

template <class TPool>
void StartFiller(TPool& pool, bool bFirstInstance)
{
    const size_t nCapacity = RegisterObjectPoolCapacity(bFirstInstance, platform::GetTotalPhysicalMemory());
    pool.SetMaxSize(nCapacity);
    platform::TThread thread;
    thread.Start([&pool, nCapacity]() {
        for (size_t i = 0; i <= nCapacity / 2; ++i)
            if (pool.GetSize() <= i && !pool.Fill(i))
                return;
    });
    thread.Close();
}

} // namespace

void StartPoolFiller(bool bFirstInstance)
{
    StartFiller(GetRegisterBucketPool(), bFirstInstance);
}

void StartPoolFiller2(bool bFirstInstance)
{
    StartFiller(GetRegisterEntryArrayPool(), bFirstInstance);
}

// Buckets

TRegisterDepthWord* TRegisterBucketWord::Find(const uint8_t* squares) const
{
    if (!Address())
        return nullptr;
    if (IsLarge()) {
        auto& map = Large()->m_map;
        if (map.empty())
            return nullptr;
        // A lower bound over the sorted entries that fetches both entries
        // the next step may read while it compares this one: a large bucket
        // spans dozens of cache lines, which a probe would otherwise miss
        // one after another.
        TRegisterEntryArray::TValue* first = &*map.begin();
        TRegisterEntryArray::TValue* const end = first + map.size();
        size_t len = map.size();
        while (len > 1) {
            const size_t half = len / 2;
            const size_t nextHalf = (len - half) / 2;
            __builtin_prefetch(first + nextHalf);
            __builtin_prefetch(first + half + nextHalf);
            if (PositionLess(first[half].first.m_squares, squares))
                first += half;
            len -= half;
        }
        if (PositionLess(first->first.m_squares, squares))
            ++first;
        if (first == end || !PositionsEqual(first->first.m_squares, squares))
            return nullptr;
        return &first->second;
    }
    TRegisterBucket* b = Small();
    for (uint64_t i = 0; i < b->m_nCount; ++i)
        if (PositionsEqual(b->m_entries[i].m_squares, squares))
            return &b->m_entries[i].m_depthWord;
    return nullptr;
}

void TRegisterBucketWord::InsertNew(const uint8_t* squares, TRegisterDepthWord depthWord)
{
    if (!Address()) {
        TRegisterBucket* b = GetRegisterBucketPool().Allocate();
        std::memcpy(b->m_entries[0].m_squares, squares, 64);
        b->m_entries[0].m_depthWord = depthWord;
        b->m_nCount = 1;
        SetStorage(b, false);
        return;
    }
    if (!IsLarge()) {
        TRegisterBucket* b = Small();
        if (b->m_nCount < 8) {
            TRegisterEntry& e = b->m_entries[b->m_nCount];
            std::memcpy(e.m_squares, squares, 64);
            e.m_depthWord = depthWord;
            ++b->m_nCount;
            return;
        }
        Promote();
    }
    Large()->m_map.emplace(ToPosition(squares), depthWord);
}

bool TRegisterBucketWord::Insert(const uint8_t* squares, TRegisterDepthWord depthWord)
{
    if (TRegisterDepthWord* p = Find(squares)) {
        *p = depthWord;
        return false;
    }
    InsertNew(squares, depthWord);
    return true;
}

void TRegisterBucketWord::Promote()
{
    TRegisterBucket* pSmall = Small();
    // The bucket word changes only once the new map is complete, so a failed
    // allocation leaves the small bucket in place.
    for (int attempt = 0;; ++attempt) {
        TRegisterEntryArray* pArray = GetRegisterEntryArrayPool().Allocate();
        try {
            if (pArray->m_map.capacity() < 16)
                TRegisterEntryArray::Reserve(pArray->m_map, 16);
            for (uint64_t i = 0; i < pSmall->m_nCount; ++i)
                pArray->m_map.emplace(ToPosition(pSmall->m_entries[i].m_squares), pSmall->m_entries[i].m_depthWord);
        } catch (...) {
            delete pArray;
            if (attempt == 0)
                continue;
            throw;
        }
        SetStorage(pArray, true);
        GetRegisterBucketPool().Free(pSmall);
        return;
    }
}

void TRegisterBucketWord::Clear(uint64_t nThreshold)
{
    if (void* p = Address()) {
        if (IsLarge()) {
            auto* pArray = static_cast<TRegisterEntryArray*>(p);
            pArray->m_map.clear();
            const uint64_t nCapacity = pArray->m_map.capacity();
            if (nCapacity != 0 && nCapacity >= nThreshold)
                TRegisterEntryArray::Reserve(pArray->m_map, 0);
            GetRegisterEntryArrayPool().Free(pArray);
        } else {
            GetRegisterBucketPool().Free(static_cast<TRegisterBucket*>(p));
        }
    }
    const uint64_t w = m_word.load(std::memory_order_relaxed);
    m_word.store(w & ~(ADDRESS_MASK | LARGE_BIT), std::memory_order_relaxed);
}

uint32_t TRegisterBucketWord::Count() const
{
    if (!Address())
        return 0;
    return IsLarge() ? static_cast<uint32_t>(Large()->m_map.size()) : static_cast<uint32_t>(Small()->m_nCount);
}

uint64_t TRegisterBucketWord::Capacity() const
{
    if (!Address())
        return 0;
    return IsLarge() ? Large()->m_map.capacity() : 8;
}

uint64_t TRegisterOccupancyStats::GetFreeThreshold() const
{
    if (m_nBuckets <= 1024)
        return THashedRegister::KEEP_ALL_STORAGE;
    const uint64_t nTarget = m_nEntries / 10;
    uint64_t nSum = 0;
    for (auto it = m_histogram.rbegin(); it != m_histogram.rend(); ++it) {
        nSum += uint64_t{it->first} * it->second;
        if (nSum >= nTarget)
            return it->first;
    }
    return m_histogram.empty() ? THashedRegister::KEEP_ALL_STORAGE : m_histogram.begin()->first;
}

// The table

THashedRegister::~THashedRegister()
{
    if (m_pBuckets)
        Clear(false, nullptr, nullptr, true, KEEP_ALL_STORAGE);
}

namespace {

// Bucket words are probed at random over the whole array, so the array
// lives on large pages where the system has them.  The system hands the
// block over zero-filled, and a zero word is an empty bucket, so the array
// is not written here: its pages are mapped as the probes reach them, not
// all at once before the search's first node.
static_assert(sizeof(TRegisterBucketWord) == sizeof(uint64_t) && std::is_standard_layout_v<TRegisterBucketWord>);
static_assert(std::atomic<uint64_t>::is_always_lock_free);

TRegisterBucketWord* AllocateBucketArray(uint32_t nBuckets, bool bLargePages)
{
    return static_cast<TRegisterBucketWord*>(
        platform::AllocateLargeBlock(size_t{nBuckets} * sizeof(TRegisterBucketWord), bLargePages));
}

void FreeBucketArray(TRegisterBucketWord* pWords, uint32_t nBuckets) noexcept
{
    static_assert(std::is_trivially_destructible_v<TRegisterBucketWord>);
    platform::FreeLargeBlock(pWords, size_t{nBuckets} * sizeof(TRegisterBucketWord));
}

} // namespace

void THashedRegister::FreeArray()
{
    FreeBucketArray(m_pBuckets, m_nBuckets);
    m_pBuckets = nullptr;
    m_nBuckets = 0;
    m_nSweepCursor = 0;
}

void THashedRegister::SetSize(uint32_t nBuckets, bool bKeep)
{
    if (m_pBuckets && m_nBuckets == nBuckets) {
        if (!bKeep)
            Clear(true, nullptr, nullptr, false, KEEP_ALL_STORAGE);
        return;
    }
    if (m_pBuckets && bKeep && Rehash(nBuckets))
        return;
    if (m_pBuckets)
        Clear(false, nullptr, nullptr, false, KEEP_ALL_STORAGE);
    if (nBuckets == 0)
        return;
    m_pBuckets = AllocateBucketArray(nBuckets, m_bLargePages);
    if (!m_pBuckets) {
        m_nBuckets = 0;
        throw std::bad_alloc();
    }
    m_nBuckets = nBuckets;
    m_nSweepCursor = 0;
}

bool THashedRegister::Rehash(uint32_t nBuckets)
{
    if (nBuckets == 0)
        return false;
    TRegisterBucketWord* pNew = AllocateBucketArray(nBuckets, m_bLargePages);
    if (!pNew)
        return false;
    // Entries are copied; the old buckets are emptied only once every entry
    // has its place, so running out of memory leaves the old table whole.
    auto dropNew = [&]() {
        for (uint32_t i = 0; i < nBuckets; ++i)
            pNew[i].Clear(KEEP_ALL_STORAGE);
        FreeBucketArray(pNew, nBuckets);
    };
    if (MayHoldEntries()) {
        try {
            for (uint32_t i = 0; i < m_nBuckets; ++i)
                m_pBuckets[i].ForEach([&](const uint8_t* squares, TRegisterDepthWord w) {
                    pNew[GetRegisterHash(squares) & (nBuckets - 1)].Insert(squares, w);
                    return true;
                });
        } catch (...) {
            dropNew();
            return false;
        }
        for (uint32_t i = 0; i < m_nBuckets; ++i)
            m_pBuckets[i].Clear(64);
    }
    FreeBucketArray(m_pBuckets, m_nBuckets);
    m_pBuckets = pNew;
    m_nBuckets = nBuckets;
    m_nSweepCursor = 0;
    return true;
}

uint32_t THashedRegister::RemoveFromBucket(uint16_t m, uint16_t n, uint32_t nIndex)
{
    TRegisterBucketWord& bucket = m_pBuckets[nIndex];
    TBucketLock lock(bucket);
    if (!bucket.Address())
        return 0;
    auto matches = [m, n](TRegisterDepthWord w) { return MateDepth(w) <= m && NoMateDepth(w) <= n; };

    if (!bucket.IsLarge()) {
        TRegisterBucket* b = bucket.Small();
        uint32_t nRemoved = 0;
        for (uint64_t i = 0; i < b->m_nCount;) {
            if (matches(b->m_entries[i].m_depthWord)) {
                std::memmove(&b->m_entries[i], &b->m_entries[i + 1], (b->m_nCount - i - 1) * sizeof(TRegisterEntry));
                --b->m_nCount;
                ++nRemoved;
            } else {
                ++i;
            }
        }
        return nRemoved;
    }

    auto& map = bucket.Large()->m_map;
    const size_t r = map.size();
    size_t k = 0;
    for (const auto& e : map)
        k += matches(e.second);
    if (k == 0)
        return 0;
    if (k == r) {
        map.clear();
        if (map.capacity() > 31) {
            TRegisterEntryArray::Reserve(map, 0);
            TRegisterEntryArray::Reserve(map, 16);
        }
        return static_cast<uint32_t>(k);
    }
    if (k <= 2) {
        auto eraseFirstMatch = [&]() {
            const auto it = std::find_if(map.begin(), map.end(), [&](const auto& e) { return matches(e.second); });
            map.erase(it);
            const size_t L = map.size();
            if (std::has_single_bit(L) && L >= 16 && map.capacity() > 16 && map.capacity() > 2 * (r - k) + 4 &&
                L < map.capacity())
                TRegisterEntryArray::Reserve(map, L);
        };
        eraseFirstMatch();
        if (k == 2)
            eraseFirstMatch();
        return static_cast<uint32_t>(k);
    }
    // Many matches: the survivors go into a map kept per thread, which then
    // trades contents with the bucket and keeps the old storage for next time.
    thread_local TRegisterEntryArray::TMap rebuild;
    const size_t nKeep = r - k;
    rebuild.clear();
    if (rebuild.capacity() > 16 && rebuild.capacity() > 2 * nKeep + 4)
        TRegisterEntryArray::Reserve(rebuild, 0);
    if (rebuild.capacity() < nKeep)
        TRegisterEntryArray::Reserve(rebuild, std::min<size_t>(std::max<size_t>(8, 3 * nKeep / 2), map.capacity()));
    for (const auto& e : map)
        if (!matches(e.second))
            rebuild.emplace_hint(rebuild.end(), e.first, e.second);
    map.swap(rebuild);
    return static_cast<uint32_t>(k);
}

uint32_t THashedRegister::RemoveByDepths(uint16_t m, uint16_t n)
{
    if (!m_pBuckets || !MayHoldEntries())
        return 0;
    uint64_t nTotal = 0;
    const uint32_t nCursor = m_nSweepCursor.load(std::memory_order_relaxed);
    uint32_t i = nCursor < m_nBuckets ? nCursor : 0;
    for (uint32_t nVisited = 0; nVisited < m_nBuckets; ++nVisited) {
        nTotal += RemoveFromBucket(m, n, i);
        i = (i + 1) & (m_nBuckets - 1);
        if (nTotal >= 0xFFFFFFFFu) {
            m_nSweepCursor.store(i, std::memory_order_relaxed);
            return 0xFFFFFFFFu;
        }
    }
    m_nSweepCursor.store(0, std::memory_order_relaxed);
    return static_cast<uint32_t>(nTotal);
}

void THashedRegister::Clear(bool bKeepArray, std::atomic<uint32_t>* pCounterA, std::atomic<uint32_t>* pCounterB,
                            bool bNoUi, uint64_t nThreshold)
{
    // A table given up while the program closes is never read again: its
    // buckets go with the process, instead of a walk that frees each one
    // (seconds for a long solve's table, between the result and the prompt).
    if (!bKeepArray && IsRegisterPoolClosing()) {
        m_bMayHoldEntries.store(false, std::memory_order_relaxed);
        m_pBuckets = nullptr;
        m_nBuckets = 0;
        m_nSweepCursor = 0;
        return;
    }
    if (m_pBuckets && MayHoldEntries()) {
        const bool bRepaint = !bNoUi && HasRegisterRepaintHook();
        uint64_t nLastRepaint = platform::GetTickCount64();
        uint64_t nNow = nLastRepaint;
        uint64_t nSum = 0;
        for (uint32_t i = 0; i < m_nBuckets; ++i) {
            if ((i & 255) == 0)
                nNow = platform::GetTickCount64();
            TRegisterBucketWord& bucket = m_pBuckets[i];
            nSum += bucket.Count();
            // Freeing big storage stops once the clear has run long without a repaint.
            bucket.Clear(nNow - nLastRepaint < 750 ? nThreshold : KEEP_ALL_STORAGE);
            if (bRepaint && (i & 1023) == 1023) {
                nNow = platform::GetTickCount64();
                if (nNow - nLastRepaint >= 600) {
                    if (pCounterA || pCounterB) {
                        const uint32_t nCleared = static_cast<uint32_t>(std::min<uint64_t>(nSum, 0xFFFFFFFFu));
                        for (std::atomic<uint32_t>* pCounter : {pCounterA, pCounterB}) {
                            if (!pCounter)
                                continue;
                            uint32_t v = pCounter->load();
                            while (!pCounter->compare_exchange_weak(v, v > nCleared ? v - nCleared : 0)) {
                            }
                        }
                        nSum = 0;
                    }
                    RequestRegisterRepaint();
                    nLastRepaint = nNow;
                }
            }
        }
    }
    m_bMayHoldEntries.store(false, std::memory_order_relaxed);
    if (!bKeepArray)
        FreeArray();
    else
        m_nSweepCursor = 0;
}

uint64_t THashedRegister::CountEntries() const
{
    if (!MayHoldEntries())
        return 0;
    uint64_t n = 0;
    for (uint32_t i = 0; i < m_nBuckets; ++i)
        n += m_pBuckets[i].Count();
    return n;
}

void THashedRegister::AddOccupancy(TRegisterOccupancyStats& stats) const
{
    if (!MayHoldEntries()) {
        stats.AddEmptyBuckets(m_nBuckets);
        return;
    }
    for (uint32_t i = 0; i < m_nBuckets; ++i)
        stats.AddBucket(m_pBuckets[i].Count());
}

void THashedRegister::AddDepthStatistics(TRegisterStats& stats, bool bSubregister) const
{
    auto& mates = bSubregister ? stats.m_notDoubtful : stats.m_mates;
    auto& noMates = bSubregister ? stats.m_doubtful : stats.m_noMates;
    if (!MayHoldEntries())
        return;
    for (uint32_t i = 0; i < m_nBuckets; ++i) {
        TBucketLock lock(m_pBuckets[i]);
        stats.m_nCapacity += m_pBuckets[i].Capacity();
        m_pBuckets[i].ForEach([&](const uint8_t*, TRegisterDepthWord w) {
            if (MateDepth(w))
                ++mates[MateDepth(w)];
            if (NoMateDepth(w))
                ++noMates[NoMateDepth(w)];
            return true;
        });
    }
}

void THashedRegister::Swap(THashedRegister& other) noexcept
{
    std::swap(m_pBuckets, other.m_pBuckets);
    std::swap(m_nBuckets, other.m_nBuckets);
    m_bMayHoldEntries.store(other.m_bMayHoldEntries.exchange(m_bMayHoldEntries.load()));
    m_nSweepCursor.store(other.m_nSweepCursor.exchange(m_nSweepCursor.load()));
}
