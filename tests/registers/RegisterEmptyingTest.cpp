#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cstring>
#include <set>
#include <thread>
#include <vector>

#include "board/node/PieceCodes.h"
#include "platform/Ticks.h"
#include "registers/TemporaryRegister.h"

namespace {

using TKey = std::array<uint8_t, 64>;
TKey KeyOf(const uint8_t* squares)
{
    TKey k;
    std::memcpy(k.data(), squares, 64);
    return k;
}

// Distinct positions for (group, index): the index's bits as white pawns on
// squares 8 to 23, the group's as black pawns on 24 to 29.
void FillPosition(uint8_t* squares, uint32_t group, uint32_t i)
{
    std::memset(squares, 0, 64);
    squares[0] = WHITE_KING;
    squares[63] = BLACK_KING;
    for (int b = 0; b < 16; ++b)
        squares[8 + b] = (i >> b) & 1 ? WHITE_PAWN : EMPTY;
    for (int b = 0; b < 6; ++b)
        squares[24 + b] = (group >> b) & 1 ? BLACK_PAWN : EMPTY;
}

std::vector<uint8_t> Positions(uint32_t group, uint32_t n)
{
    std::vector<uint8_t> v(size_t{n} * 64);
    for (uint32_t i = 0; i < n; ++i)
        FillPosition(v.data() + size_t{i} * 64, group, i);
    return v;
}

struct Emptying : ::testing::Test {
    TAggregatedTemporaryChessboardRegister reg;
    std::vector<uint8_t> main = Positions(1, 12000);
    std::vector<uint8_t> other = Positions(2, 12000);

    void SetUp() override
    {
        reg.SetHashTableSize(4096, false);
        reg.m_nMaxElements.store(1u << 30); // filled freely; each test sets its limit
        g_shLastRemovalDepth.store(0);
        g_bEmptyingRegister.store(0);
        reg.m_nLastEmptyTime.store(0);
    }
    void StoreMain(const std::vector<uint8_t>& positions, uint32_t n, uint16_t depth)
    {
        for (uint32_t i = 0; i < n; ++i)
            reg.StoreSquares(depth, positions.data() + size_t{i} * 64, false, 1);
    }
};

} // namespace

TEST_F(Emptying, PositionsAreDistinct)
{
    std::set<TKey> seen;
    for (uint32_t i = 0; i < 12000; ++i) {
        seen.insert(KeyOf(main.data() + i * 64));
        seen.insert(KeyOf(other.data() + i * 64));
    }
    EXPECT_EQ(seen.size(), 24000u);
}

TEST_F(Emptying, ReturnsAtOnceWhileAnotherRunsOrRightAfterOne)
{
    StoreMain(main, 5000, 5);
    reg.m_nMaxElements.store(100);
    g_bEmptyingRegister.store(1);
    EXPECT_FALSE(EmptySomeDataWhenRegisterFull(reg, 0));
    EXPECT_EQ(reg.GetElementsCount(), 5000u);
    g_bEmptyingRegister.store(0);

    const uint64_t nStart = platform::GetTickCount64();
    EXPECT_TRUE(EmptySomeDataWhenRegisterFull(reg, 0));
    EXPECT_EQ(reg.GetElementsCount(), 0u);
    EXPECT_EQ(g_bEmptyingRegister.load(), 0);
    EXPECT_GE(reg.m_nLastEmptyTime.load(), nStart);
    // Refilled without a limit: stores into a full register would empty it
    // once the refill outlasts 64 ms, as it may on a slow (instrumented)
    // build.  The stamp is made fresh, as an emptying that has just ended
    // leaves it; only a call that ended within the 64 ms must have left the
    // register alone.
    reg.m_nMaxElements.store(1u << 30);
    StoreMain(main, 5000, 5);
    reg.m_nMaxElements.store(100);
    const uint64_t nStamp = platform::GetTickCount64();
    reg.m_nLastEmptyTime.store(nStamp);
    EXPECT_TRUE(EmptySomeDataWhenRegisterFull(reg, 0));
    if (platform::GetTickCount64() <= nStamp + 64) {
        EXPECT_EQ(reg.GetElementsCount(), 5000u) << "within 64 ms of the last one";
    }
}

TEST_F(Emptying, OnlyIfNeededLeavesARegisterWithAQuarterFree)
{
    StoreMain(main, 7000, 5);
    reg.m_nMaxElements.store(10000);
    EXPECT_TRUE(EmptySomeDataWhenRegisterFull(reg, 1));
    EXPECT_EQ(reg.GetElementsCount(), 7000u);
}

TEST_F(Emptying, UnusedSubRegistersAloneCanBeEnough)
{
    StoreMain(main, 3000, 5);
    for (uint32_t i = 0; i < 5000; ++i)
        reg.StoreUnderHeuristics(9, other.data() + size_t{i} * 64, 0x4, 0);
    reg.AddDoubtfulUse(0x4, 0);
    reg.RemoveDoubtful(0x4, 0); // the key is known with no use left
    ASSERT_EQ(reg.GetElementsCount(), 8000u);
    reg.m_nMaxElements.store(8000);
    EXPECT_TRUE(EmptySomeDataWhenRegisterFull(reg, 0));
    EXPECT_EQ(reg.GetElementsCount(), 3000u) << "no depth pass ran";
}

TEST_F(Emptying, ShortResultsAreGivenUpWhenTheyFreeTooLittle)
{
    StoreMain(main, 100, 3);
    StoreMain(other, 9000, 9);
    reg.StoreUnderHeuristics(301, main.data(), 0x8, 0);
    reg.m_nMaxElements.store(9101);
    EXPECT_TRUE(EmptySomeDataWhenRegisterFull(reg, 0));
    EXPECT_EQ(reg.m_bKeepShortResults.load(), 0);
    EXPECT_EQ(reg.FindSubregister(HeuristicsKey(0x8, 0))->m_bKeepShortResults.load(), 0);
    EXPECT_EQ(reg.GetElementsCount(), 1u);
    EXPECT_EQ(g_shLastRemovalDepth.load(), 9);
}

TEST_F(Emptying, StartsTwoPliesBelowWhereTheLastOneStopped)
{
    StoreMain(main, 6000, 9);
    StoreMain(other, 6000, 15);
    reg.m_nMaxElements.store(12000);
    reg.m_bKeepShortResults.store(0);
    g_shLastRemovalDepth.store(13);
    EXPECT_TRUE(EmptySomeDataWhenRegisterFull(reg, 0));
    EXPECT_EQ(g_shLastRemovalDepth.load(), 11);
    EXPECT_EQ(reg.GetElementsCount(), 6000u);
}

namespace {

// Eight threads store, look up and remove at once; one more sweeps the short
// results away.  Nothing kept may be lost or doubled.
void RunStress(uint32_t nMaxElements)
{
    constexpr uint32_t THREADS = 8;
    constexpr uint32_t KEEPERS = 6000;
    constexpr uint16_t KEPT = 301; // beyond every removal depth
    TAggregatedTemporaryChessboardRegister reg;
    reg.SetHashTableSize(2048, false);
    reg.m_nMaxElements.store(nMaxElements);
    reg.m_nLastEmptyTime.store(0);
    g_shLastRemovalDepth.store(0);

    std::vector<std::vector<uint8_t>> keepers(THREADS);
    std::vector<std::vector<uint8_t>> transients(THREADS);
    for (uint32_t t = 0; t < THREADS; ++t) {
        keepers[t] = Positions(10 + t, KEEPERS);
        transients[t] = Positions(30 + t, KEEPERS);
    }
    std::atomic<bool> bDone{false};
    std::atomic<uint32_t> nErrors{0};
    std::thread remover([&]() {
        while (!bDone.load())
            reg.RemoveNMovers(7);
    });
    std::vector<std::thread> threads;
    for (uint32_t t = 0; t < THREADS; ++t) {
        threads.emplace_back([&, t]() {
            const uint32_t nMask = 1u << (t % 4);
            for (uint32_t i = 0; i < KEEPERS; ++i) {
                const uint8_t* k = keepers[t].data() + size_t{i} * 64;
                const bool bMate = (i & 1) != 0;
                if (!reg.StoreSquares(KEPT, k, bMate, 1))
                    ++nErrors;
                reg.StoreSquares(5, transients[t].data() + size_t{i} * 64, bMate, 1);
                if (reg.LookUp(KEPT, k, 0, 0) != (bMate ? REGISTER_MATE : REGISTER_NO_MATE))
                    ++nErrors;
                if (i % 3 == 0) {
                    reg.StoreUnderHeuristics(KEPT, k, nMask, 0);
                    if (!bMate && reg.LookUp(KEPT + 1, k, nMask, 0) != REGISTER_UNKNOWN)
                        ++nErrors;
                }
                const uint8_t* earlier = keepers[t].data() + size_t{i / 2} * 64;
                if (reg.LookUp(KEPT, earlier, 0, 0) != ((i / 2) & 1 ? REGISTER_MATE : REGISTER_NO_MATE))
                    ++nErrors;
            }
        });
    }
    for (auto& th : threads)
        th.join();
    bDone.store(true);
    remover.join();
    EXPECT_EQ(nErrors.load(), 0u);

    // Every kept position exactly once, with its depth; the counts agree with the tables.
    std::set<TKey> seen;
    uint64_t nKept = 0;
    reg.m_hashTable.ForEachEntry([&](const uint8_t* squares, TRegisterDepthWord w) {
        EXPECT_TRUE(seen.insert(KeyOf(squares)).second) << "a position twice";
        nKept += MateDepth(w) == KEPT || NoMateDepth(w) == KEPT;
        return true;
    });
    EXPECT_EQ(nKept, uint64_t{THREADS} * KEEPERS);
    for (uint32_t t = 0; t < THREADS; ++t)
        for (uint32_t i = 0; i < KEEPERS; ++i)
            ASSERT_EQ(reg.GetDepthWord(keepers[t].data() + size_t{i} * 64),
                      i & 1 ? MakeDepthWord(KEPT, 0) : MakeDepthWord(0, KEPT));
    EXPECT_EQ(reg.m_nTableElements.load(), reg.m_hashTable.CountEntries());
    uint64_t nSub = 0;
    for (auto& [key, pSub] : reg.m_subregisters) {
        EXPECT_EQ(pSub->m_nTableElements.load(), pSub->m_hashTable.CountEntries());
        nSub += pSub->m_hashTable.CountEntries();
    }
    EXPECT_EQ(reg.m_subregisters.size(), 4u);
    EXPECT_EQ(nSub, uint64_t{THREADS} * ((KEEPERS + 2) / 3));
    EXPECT_EQ(reg.GetSecondaryCount(), nSub);
    if (nMaxElements < 2 * THREADS * KEEPERS) {
        EXPECT_GT(g_shLastRemovalDepth.load(), 0) << "the full register was emptied";
    }
}

} // namespace

TEST(RegisterConcurrency, EightThreadsLoseAndDoubleNothing)
{
    RunStress(1u << 30); // never full
}

TEST(RegisterConcurrency, EightThreadsLoseAndDoubleNothingWhileAFullRegisterIsEmptied)
{
    RunStress(20000);
}
