#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <cstring>
#include <map>
#include <mutex>
#include <random>
#include <set>
#include <thread>
#include <vector>

#include "registers/RegisterHashTable.h"
#include "registers/RegisterPool.h"

namespace {

// A position with a king pair and one piece byte per index.
TRegisterPosition Position(uint32_t i)
{
    TRegisterPosition p{};
    p.m_squares[4] = 0x41;
    p.m_squares[60] = 0x81;
    p.m_squares[8 + i % 48] = 0x42;
    p.m_squares[16 + (i / 48) % 40] = 0x8C;
    p.m_squares[63] = static_cast<uint8_t>(i / (48 * 40));
    return p;
}

using TKey = std::array<uint8_t, 64>;
TKey KeyOf(const uint8_t* squares)
{
    TKey k;
    std::memcpy(k.data(), squares, 64);
    return k;
}

// Everything in one bucket: a table of one bucket.
struct OneBucket : ::testing::Test {
    THashedRegister table;
    void SetUp() override { table.SetSize(1, false); }
    TRegisterBucketWord& Bucket() { return table.BucketFor(0); }
    void Put(uint32_t i, uint16_t mate, uint16_t noMate)
    {
        TBucketLock lock(Bucket());
        Bucket().Insert(Position(i).m_squares, MakeDepthWord(mate, noMate));
    }
    bool Has(uint32_t i)
    {
        TBucketLock lock(Bucket());
        return Bucket().Find(Position(i).m_squares) != nullptr;
    }
};

} // namespace

TEST(RegisterHashTable, HashSpreadsPositionsAMoveApart)
{
    // A search stores positions that differ by a move or two: 20,000 of them
    // must use nearly as many of 65,536 buckets as random keys would.
    std::mt19937 rng(2);
    uint8_t board[64] = {};
    board[4] = 0x41;
    board[60] = 0x81;
    board[20] = 0x48;
    std::set<TKey> positions;
    std::set<uint32_t> buckets;
    while (positions.size() < 20000) {
        const int from = rng() % 64;
        const int to = rng() % 64;
        if (board[from] == 0x41 || board[from] == 0x81 || board[to] == 0x41 || board[to] == 0x81)
            continue;
        board[to] = board[from] ? board[from] : 0x42;
        board[from] = rng() % 3 ? 0 : 0x84;
        if (positions.insert(KeyOf(board)).second)
            buckets.insert(GetRegisterHash(board) & 0xFFFF);
    }
    // Random keys would fill 65,536 * (1 - e^(-20000 / 65536)) = 17,297 on average.
    EXPECT_GT(buckets.size(), 16900u);
}

TEST(RegisterHashTable, PositionOrderIsByLittleEndianWords)
{
    uint8_t a[64] = {};
    uint8_t b[64] = {};
    a[7] = 1; // the most significant byte of word 0
    b[0] = 2;
    EXPECT_TRUE(PositionLess(b, a));
    b[8] = 0xFF; // later words count only on a tie
    EXPECT_TRUE(PositionLess(b, a));
    EXPECT_FALSE(PositionLess(a, a));
}

TEST_F(OneBucket, NinthPositionPromotesToASortedArray)
{
    for (uint32_t i = 0; i < 8; ++i)
        Put(i * 7 + 3, 5, 0);
    const size_t nPooled = GetRegisterBucketPool().GetSize();
    EXPECT_FALSE(Bucket().IsLarge());
    EXPECT_EQ(Bucket().Count(), 8u);
    Put(1000, 7, 0);
    ASSERT_TRUE(Bucket().IsLarge());
    EXPECT_EQ(Bucket().Count(), 9u);
    EXPECT_EQ(GetRegisterBucketPool().GetSize(), nPooled + 1) << "the small bucket went back to its pool";
    const auto& map = Bucket().Large()->m_map;
    EXPECT_GE(map.capacity(), 16u);
    for (auto it = map.begin(); std::next(it) != map.end(); ++it)
        EXPECT_TRUE(PositionLess(it->first.m_squares, std::next(it)->first.m_squares));

    // Storing a present position changes only its depth word.
    Put(1000, 3, 1);
    EXPECT_EQ(Bucket().Count(), 9u);
    TBucketLock lock(Bucket());
    EXPECT_EQ(*Bucket().Find(Position(1000).m_squares), MakeDepthWord(3, 1));
}

TEST_F(OneBucket, ALargeBucketFindsWhatAnOrderedMapHolds)
{
    // Every size of sorted array up to 300 entries, probed for every stored
    // position and for absent ones that sort before, between and after them.
    std::mt19937 rng(7);
    std::map<TKey, TRegisterDepthWord> oracle;
    std::vector<uint32_t> ids(600);
    for (uint32_t i = 0; i < ids.size(); ++i)
        ids[i] = i * 37;
    std::shuffle(ids.begin(), ids.end(), rng);
    for (uint32_t n = 0; n < 300; ++n) {
        const uint32_t id = ids[n];
        Put(id, static_cast<uint16_t>(n + 1), 0);
        oracle[KeyOf(Position(id).m_squares)] = MakeDepthWord(static_cast<uint16_t>(n + 1), 0);
        if (n < 8)
            continue;
        ASSERT_TRUE(Bucket().IsLarge());
        TBucketLock lock(Bucket());
        for (uint32_t k = 0; k < ids.size(); ++k) {
            const TRegisterPosition p = Position(ids[k]);
            const TRegisterDepthWord* found = Bucket().Find(p.m_squares);
            const auto it = oracle.find(KeyOf(p.m_squares));
            if (it == oracle.end()) {
                ASSERT_EQ(found, nullptr) << "size " << n + 1 << ", absent id " << ids[k];
            } else {
                ASSERT_NE(found, nullptr) << "size " << n + 1 << ", id " << ids[k];
                ASSERT_EQ(*found, it->second);
            }
        }
    }
}

TEST_F(OneBucket, RemoveByDepthsFromASmallBucketExaminesMovedEntries)
{
    Put(1, 3, 0);
    Put(2, 5, 0);
    Put(3, 7, 0);
    Put(4, 0, 4);
    EXPECT_EQ(table.RemoveByDepths(5, 5), 3u);
    EXPECT_FALSE(Has(1));
    EXPECT_FALSE(Has(2));
    EXPECT_TRUE(Has(3));
    EXPECT_FALSE(Has(4));
    Put(5, 0, 0); // both depths 0: any sweep removes it
    EXPECT_EQ(table.RemoveByDepths(0, 0), 1u);
    EXPECT_EQ(table.CountEntries(), 1u);
}

TEST_F(OneBucket, RemovalShrinksLargeStorageByTheRules)
{
    auto fill = [&](uint32_t n, size_t capacity) {
        table.Clear(true, nullptr, nullptr, true, THashedRegister::KEEP_ALL_STORAGE);
        for (uint32_t i = 0; i < n; ++i)
            Put(i, i == 0 ? 3 : 9, 0);
        ASSERT_TRUE(Bucket().IsLarge());
        TRegisterEntryArray::Reserve(Bucket().Large()->m_map, capacity);
        ASSERT_EQ(Bucket().Large()->m_map.capacity(), capacity);
    };
    // Every entry of a bucket of capacity 64 goes: it stays large, with 16.
    fill(40, 64);
    EXPECT_EQ(table.RemoveByDepths(9, 9), 40u);
    ASSERT_TRUE(Bucket().IsLarge());
    EXPECT_EQ(Bucket().Count(), 0u);
    EXPECT_EQ(Bucket().Large()->m_map.capacity(), 16u);

    // One of 33 entries: capacity 64 is kept (not above 2 * 32 + 4), 128 shrinks to 32.
    fill(33, 64);
    EXPECT_EQ(table.RemoveByDepths(3, 0), 1u);
    EXPECT_EQ(Bucket().Large()->m_map.capacity(), 64u);
    fill(33, 128);
    EXPECT_EQ(table.RemoveByDepths(3, 0), 1u);
    EXPECT_EQ(Bucket().Large()->m_map.capacity(), 32u);
    EXPECT_EQ(Bucket().Count(), 32u);
}

TEST(RegisterHashTable, AgreesWithAMapUnderRandomStoresAndRemovals)
{
    // Few buckets and many positions: small and large buckets, growth,
    // promotion, the three removal paths, rehashing both ways.
    THashedRegister table;
    table.SetSize(8, false);
    std::map<TKey, TRegisterDepthWord> reference;
    std::mt19937 rng(5);
    for (int round = 0; round < 40; ++round) {
        for (int k = 0; k < 500; ++k) {
            const TRegisterPosition p = Position(rng() % 3000);
            const auto mate = static_cast<uint16_t>(rng() % 12);
            const TRegisterDepthWord w = MakeDepthWord(mate, static_cast<uint16_t>(rng() % 12));
            TRegisterBucketWord& bucket = table.BucketFor(GetRegisterHash(p.m_squares));
            TBucketLock lock(bucket);
            const bool bNew = bucket.Insert(p.m_squares, w);
            const TKey key = KeyOf(p.m_squares);
            EXPECT_EQ(bNew, reference.count(key) == 0);
            reference[key] = w;
        }
        const uint16_t m = static_cast<uint16_t>(rng() % 8);
        const uint16_t n = static_cast<uint16_t>(rng() % 8);
        uint32_t nExpected = 0;
        for (auto it = reference.begin(); it != reference.end();) {
            if (MateDepth(it->second) <= m && NoMateDepth(it->second) <= n) {
                it = reference.erase(it);
                ++nExpected;
            } else {
                ++it;
            }
        }
        EXPECT_EQ(table.RemoveByDepths(m, n), nExpected);
        if (round % 10 == 9) {
            ASSERT_TRUE(table.Rehash(round % 20 == 9 ? 64 : 4));
        }

        ASSERT_EQ(table.CountEntries(), reference.size());
        std::set<TKey> seen;
        table.ForEachEntry([&](const uint8_t* squares, TRegisterDepthWord w) {
            const TKey key = KeyOf(squares);
            EXPECT_TRUE(seen.insert(key).second) << "a position twice";
            auto it = reference.find(key);
            EXPECT_TRUE(it != reference.end());
            if (it != reference.end()) {
                EXPECT_EQ(it->second, w);
            }
            return true;
        });
    }
}

TEST(RegisterHashTable, BucketsOfThreadsThatEndedAreSharedByNone)
{
    // Threads fill the table and end (their uncarved storage goes to the free
    // list); the table is emptied and filled again on this thread from the
    // buckets given back.  Every entry reads back as written: no two live
    // buckets share memory.
    THashedRegister table;
    table.SetSize(1 << 12, false);
    auto fill = [&table](uint32_t first, uint32_t count, uint16_t depth) {
        for (uint32_t i = first; i < first + count; ++i) {
            const TRegisterPosition p = Position(i);
            TRegisterBucketWord& bucket = table.BucketFor(GetRegisterHash(p.m_squares));
            TBucketLock lock(bucket);
            bucket.Insert(p.m_squares, MakeDepthWord(depth, static_cast<uint16_t>(i % 1000)));
        }
    };
    auto check = [&table](uint32_t count, uint16_t depth) {
        for (uint32_t i = 0; i < count; ++i) {
            const TRegisterPosition p = Position(i);
            TRegisterBucketWord& bucket = table.BucketFor(GetRegisterHash(p.m_squares));
            TBucketLock lock(bucket);
            const TRegisterDepthWord* w = bucket.Find(p.m_squares);
            ASSERT_NE(w, nullptr) << i;
            EXPECT_EQ(*w, MakeDepthWord(depth, static_cast<uint16_t>(i % 1000))) << i;
        }
    };
    constexpr uint32_t kPerThread = 3000;
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < 4; ++t)
        threads.emplace_back([&fill, t]() { fill(t * kPerThread, kPerThread, 3); });
    for (std::thread& th : threads)
        th.join();
    check(4 * kPerThread, 3);
    table.Clear(true, nullptr, nullptr, true, THashedRegister::KEEP_ALL_STORAGE);
    ASSERT_EQ(table.CountEntries(), 0u);
    fill(0, 6 * kPerThread, 5);
    check(6 * kPerThread, 5);
    EXPECT_EQ(table.CountEntries(), 6 * kPerThread);
}

// What ended threads had not carved of their blocks is kept whole and carved
// later by another thread: every bucket handed out is its own, however the
// rests are taken up.
TEST(RegisterHashTable, TheUncarvedRestsOfEndedThreadsAreHandedOutOnce)
{
    std::vector<TRegisterBucket*> buckets;
    std::mutex mutex;
    auto allocate = [&](uint64_t first, uint64_t count) {
        std::vector<TRegisterBucket*> mine;
        for (uint64_t i = first; i < first + count; ++i) {
            mine.push_back(new TRegisterBucket());
            mine.back()->m_nCount = i;
            std::memset(mine.back()->m_entries, static_cast<int>(i & 0xFF), sizeof mine.back()->m_entries);
        }
        std::lock_guard<std::mutex> lock(mutex);
        buckets.insert(buckets.end(), mine.begin(), mine.end());
    };
    std::vector<std::thread> threads;
    for (uint64_t t = 0; t < 4; ++t)
        threads.emplace_back(allocate, t * 10, 10);
    for (std::thread& th : threads)
        th.join();
    // More than the four rests hold: they are used up and a new block follows.
    std::thread(allocate, 40, 4 * (size_t{4} << 20) / sizeof(TRegisterBucket)).join();

    std::vector<TRegisterBucket*> sorted = buckets;
    std::sort(sorted.begin(), sorted.end());
    for (size_t i = 1; i < sorted.size(); ++i)
        ASSERT_GE(reinterpret_cast<uintptr_t>(sorted[i]) - reinterpret_cast<uintptr_t>(sorted[i - 1]),
                  sizeof(TRegisterBucket))
            << i;
    // Each bucket still holds what its thread wrote, and every number was
    // written once.
    std::vector<bool> seen(buckets.size());
    for (const TRegisterBucket* b : buckets) {
        const uint64_t i = b->m_nCount;
        ASSERT_LT(i, seen.size());
        ASSERT_FALSE(seen[i]) << i;
        seen[i] = true;
        const auto* bytes = reinterpret_cast<const uint8_t*>(b->m_entries);
        ASSERT_EQ(bytes[0], i & 0xFF) << i;
        ASSERT_EQ(bytes[sizeof b->m_entries - 1], i & 0xFF) << i;
    }
    for (TRegisterBucket* b : buckets)
        delete b;
}

TEST(RegisterHashTable, SizingKeepsOrDropsTheEntries)
{
    THashedRegister table;
    EXPECT_FALSE(table.HasBuckets());
    table.SetSize(16, true);
    for (uint32_t i = 0; i < 500; ++i) {
        const TRegisterPosition p = Position(i);
        TRegisterBucketWord& bucket = table.BucketFor(GetRegisterHash(p.m_squares));
        TBucketLock lock(bucket);
        bucket.Insert(p.m_squares, MakeDepthWord(5, 0));
    }
    TRegisterBucketWord* pArray = table.m_pBuckets;
    table.SetSize(16, true); // same size, contents kept: nothing happens
    EXPECT_EQ(table.m_pBuckets, pArray);
    EXPECT_EQ(table.CountEntries(), 500u);
    table.SetSize(1024, true); // rehashed
    EXPECT_EQ(table.m_nBuckets, 1024u);
    EXPECT_EQ(table.CountEntries(), 500u);
    table.SetSize(1024, false); // emptied, array kept
    EXPECT_EQ(table.CountEntries(), 0u);
    EXPECT_EQ(table.m_nBuckets, 1024u);
    table.Clear(false, nullptr, nullptr, true, 64);
    EXPECT_FALSE(table.HasBuckets());
}

TEST(RegisterHashTable, OccupancyThreshold)
{
    TRegisterOccupancyStats few;
    for (int i = 0; i < 1024; ++i)
        few.AddBucket(i % 5);
    EXPECT_EQ(few.GetFreeThreshold(), THashedRegister::KEEP_ALL_STORAGE);

    TRegisterOccupancyStats many;
    for (int i = 0; i < 2000; ++i)
        many.AddBucket(1);
    many.AddBucket(300); // 300 of 2300 entries: more than 10% in the fullest bucket
    EXPECT_EQ(many.GetFreeThreshold(), 300u);
    for (int i = 0; i < 3; ++i)
        many.AddBucket(100);
    for (int i = 0; i < 3000; ++i)
        many.AddBucket(1);
    // 5600 entries: 300, then 300 + 300 reaches 560.
    EXPECT_EQ(many.GetFreeThreshold(), 100u);
}

// Pools

TEST(RegisterPool, ServesRunsAndGivesThemBack)
{
    TRegisterPool pool;
    // Three blocks are served although the storage never asks for them.
    void* p3 = pool.Allocate(3 * REGISTER_BLOCK_BYTES);
    ASSERT_NE(p3, nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 1u);
    EXPECT_EQ(pool.GetFreeBlocks(), 125u);
    EXPECT_TRUE(pool.Free(p3, 3 * REGISTER_BLOCK_BYTES));
    EXPECT_EQ(pool.GetFreeBlocks(), 128u);

    // Heap memory of no chunk goes back to the heap.
    void* pHeap = std::malloc(REGISTER_BLOCK_BYTES);
    EXPECT_FALSE(pool.Free(pHeap, REGISTER_BLOCK_BYTES));
    // Sizes the pool does not serve come from the heap.
    void* pOdd = pool.Allocate(100);
    EXPECT_EQ(pool.GetFreeBlocks(), 128u);
    EXPECT_FALSE(pool.Free(pOdd, 100));
}

TEST(RegisterPool, EntryStorageOfPowersOfTwoBlocksComesFromTheProcessPool)
{
    TRegisterPool& pool = GetRegisterPool();
    struct TCase {
        size_t nEntries;
        bool bPooled;
    };
    // 16 x 2^k entries are whole runs of blocks; 48 entries are three blocks,
    // which the pool would serve but the storage takes from the heap.
    for (const TCase c : {TCase{16, true}, TCase{64, true}, TCase{48, false}, TCase{10, false}}) {
        void* pKeep = TRegisterEntryArray::AllocateStorage(16); // the pool holds a chunk
        const uint64_t chunks = pool.GetChunkCount();
        const uint64_t before = pool.GetFreeBlocks();
        void* p = TRegisterEntryArray::AllocateStorage(c.nEntries);
        // A chunk the allocation had to add brings its 128 free blocks.
        const uint64_t grown = before + REGISTER_CHUNK_BLOCKS * (pool.GetChunkCount() - chunks);
        const uint64_t blocks = c.nEntries * sizeof(TRegisterEntry) / REGISTER_BLOCK_BYTES;
        EXPECT_EQ(pool.GetFreeBlocks(), c.bPooled ? grown - blocks : grown) << c.nEntries;
        TRegisterEntryArray::Free(p, c.nEntries);
        EXPECT_EQ(pool.GetFreeBlocks(), grown) << c.nEntries;
        TRegisterEntryArray::Free(pKeep, 16);
    }
}

TEST(RegisterPool, RunsOfMoreThan64BlocksCrossTheMiddle)
{
    TRegisterPool pool;
    void* a = pool.Allocate(32 * REGISTER_BLOCK_BYTES);  // blocks 0-31
    void* b = pool.Allocate(100 * REGISTER_BLOCK_BYTES); // a new chunk: the first has 96 free
    ASSERT_NE(a, nullptr);
    ASSERT_NE(b, nullptr);
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    pool.Free(b, 100 * REGISTER_BLOCK_BYTES);
    // 96 free blocks from 32 to 127 in the first chunk: 32 + 64.
    void* c = pool.Allocate(96 * REGISTER_BLOCK_BYTES);
    EXPECT_EQ(static_cast<uint8_t*>(c), static_cast<uint8_t*>(a) + 32 * REGISTER_BLOCK_BYTES);
    EXPECT_EQ(pool.GetChunkCount(), 2u);
    pool.Free(a, 32 * REGISTER_BLOCK_BYTES);
    pool.Free(c, 96 * REGISTER_BLOCK_BYTES);
    EXPECT_EQ(pool.GetFreeBlocks(), 256u);
}

TEST(RegisterPool, RandomRunsNeverOverlap)
{
    TRegisterPool pool;
    std::mt19937 rng(9);
    struct TRun {
        uint8_t* p;
        size_t n;
        uint8_t tag;
    };
    std::vector<TRun> live;
    for (int i = 0; i < 20000; ++i) {
        if (live.empty() || rng() % 3 != 0) {
            const size_t nBlocks = size_t{1} << (rng() % 8);
            auto* p = static_cast<uint8_t*>(pool.Allocate(nBlocks * REGISTER_BLOCK_BYTES));
            ASSERT_NE(p, nullptr);
            const uint8_t tag = static_cast<uint8_t>(rng());
            std::memset(p, tag, nBlocks * REGISTER_BLOCK_BYTES);
            live.push_back({p, nBlocks, tag});
        } else {
            const size_t k = rng() % live.size();
            const TRun run = live[k];
            for (size_t j = 0; j < run.n * REGISTER_BLOCK_BYTES; j += 97)
                ASSERT_EQ(run.p[j], run.tag);
            pool.Free(run.p, run.n * REGISTER_BLOCK_BYTES);
            live[k] = live.back();
            live.pop_back();
        }
    }
    for (const TRun& run : live)
        for (size_t j = 0; j < run.n * REGISTER_BLOCK_BYTES; j += 61)
            ASSERT_EQ(run.p[j], run.tag);
}

TEST(RegisterPool, ObjectPoolCapacityByInstanceAndMemory)
{
    EXPECT_EQ(RegisterObjectPoolCapacity(true, 16ull << 30), 0x400000u);
    EXPECT_EQ(RegisterObjectPoolCapacity(true, 0x3C0000000ull), 0x400000u);
    EXPECT_EQ(RegisterObjectPoolCapacity(true, 0x3C0000000ull - 1), 0x80000u);
    EXPECT_EQ(RegisterObjectPoolCapacity(false, 64ull << 30), 0x80000u);
}

namespace {
std::atomic<int> g_nRepaints{0};
void CountRepaint()
{
    ++g_nRepaints;
}
} // namespace

TEST(RegisterHashTable, ClearingAsksTheWindowOnlyForARepaint)
{
    // A short clear never repaints; without a window nothing is asked at all.
    THashedRegister table;
    table.SetSize(512, false);
    SetRegisterRepaintHook(CountRepaint);
    table.Clear(false, nullptr, nullptr, false, THashedRegister::KEEP_ALL_STORAGE);
    EXPECT_EQ(g_nRepaints.load(), 0);
    SetRegisterRepaintHook(nullptr);
    table.SetSize(1 << 20, false);
    table.Clear(false, nullptr, nullptr, false, THashedRegister::KEEP_ALL_STORAGE);
    EXPECT_EQ(g_nRepaints.load(), 0);
    EXPECT_FALSE(HasRegisterRepaintHook());
}
