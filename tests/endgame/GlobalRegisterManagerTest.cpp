// The manager of the loaded tables: uses counted and given back exactly once,
// no table freed while a use of it is held, also with many threads.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cstdio>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableProbe.h"

namespace {

std::atomic<int> g_freedInUse{0};
std::atomic<int> g_freed{0};

// A table that knows how many test users hold it; freeing it while one does
// is the fault the manager must never commit.
class TWatchedTable : public TGlobalRegister {
public:
    ~TWatchedTable() override
    {
        if (m_nHeld.load() != 0)
            ++g_freedInUse;
        ++g_freed;
    }
    std::atomic<int> m_nHeld{0};
    std::atomic<uint64_t> m_nReads{0};
};

TChessboard BoardWithMaterial(int whiteRooks, int blackPawns)
{
    TChessboard b;
    b.m_nWhiteRooks = static_cast<uint8_t>(whiteRooks);
    b.m_nBlackPawns = static_cast<uint8_t>(blackPawns);
    return b;
}

TWatchedTable* Add(TGlobalRegisterManager& manager, const TChessboard& b)
{
    auto table = std::make_unique<TWatchedTable>();
    TWatchedTable* p = table.get();
    manager.AddLoaded(GetPositionTypeNumberSimple(b), std::move(table)); // the loader's use ends at once
    return p;
}

} // namespace

TEST(GlobalRegisterManager, TypeNumbersAndLookUp)
{
    TGlobalRegisterManager manager;
    EXPECT_FALSE(manager.HasLoadedTables());
    const TChessboard rook = BoardWithMaterial(1, 0), rookPawn = BoardWithMaterial(1, 1);
    EXPECT_NE(GetPositionTypeNumberSimple(rook), GetPositionTypeNumberSimple(rookPawn));
    // More than five men besides the kings: type 0.
    EXPECT_EQ(GetPositionTypeNumberSimple(BoardWithMaterial(2, 4)), 0u);
    EXPECT_EQ(manager.FindForBoard(rook), nullptr);
    EXPECT_FALSE(manager.HasTableForBoard(rook));
    TGlobalRegister* table = Add(manager, rook);
    EXPECT_TRUE(manager.HasLoadedTables());
    EXPECT_EQ(manager.FindForBoard(rook), table);
    EXPECT_EQ(manager.FindForBoard(rookPawn), nullptr);
    EXPECT_TRUE(manager.HasTableForBoard(rook));
    EXPECT_FALSE(manager.HasTableForBoard(rookPawn));
    EXPECT_EQ(manager.GetUseCount(table), 0);
    {
        TGlobalRegisterUse use = manager.AcquireForBoard(rook);
        EXPECT_EQ(use.Get(), table);
        EXPECT_EQ(manager.GetUseCount(table), 1);
        TGlobalRegisterUse moved = std::move(use);
        EXPECT_EQ(manager.GetUseCount(table), 1);
    }
    EXPECT_EQ(manager.GetUseCount(table), 0);
    EXPECT_NE(manager.GetLastUse(table), 0u);
    EXPECT_FALSE(manager.AcquireForBoard(rookPawn));
}

// The move trial's look-up of a reply's table: a loaded table comes back
// held until the holder lets it go; a type without one gives none.
TEST(GlobalRegisterManager, LookupOfANodesTableHoldsItsUse)
{
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    const TChessboard rook = BoardWithMaterial(1, 0), rookPawn = BoardWithMaterial(1, 1);
    TGlobalRegister* table = Add(manager, rook);
    {
        TGlobalRegisterUse use;
        EXPECT_EQ(&LookupGlobalRegister(rook, use), &use);
        EXPECT_EQ(use.Get(), table);
        EXPECT_EQ(manager.GetUseCount(table), 1);
        TGlobalRegisterUse none;
        EXPECT_FALSE(LookupGlobalRegister(rookPawn, none));
    }
    EXPECT_EQ(manager.GetUseCount(table), 0);
    manager.ReleaseAll(false);
}

// A run in progress defers nothing that would leave a count raised: every
// use is given back, and the idle release frees exactly the unused tables.
TEST(GlobalRegisterManager, UsesComeBackDuringRunsAndIdleReleaseKeepsTablesInUse)
{
    g_freedInUse = 0;
    g_freed = 0;
    TGlobalRegisterManager manager;
    const TChessboard a = BoardWithMaterial(1, 0), b = BoardWithMaterial(2, 0);
    TWatchedTable* used = Add(manager, a);
    Add(manager, b);
    manager.AddUse("KRk", true);
    EXPECT_EQ(manager.GetBusyCount(), 1);
    TGlobalRegisterUse held = manager.AcquireForBoard(a);
    {
        TGlobalRegisterUse brief = manager.AcquireForBoard(a);
        EXPECT_EQ(manager.GetUseCount(used), 2);
    }
    EXPECT_EQ(manager.GetUseCount(used), 1);
    manager.AddUse("KRk", false);
    manager.AddUse("KRk", false); // an end without a start changes nothing
    EXPECT_EQ(manager.GetBusyCount(), 0);

    used->m_nHeld = 1;
    manager.ReleaseAll(true);
    EXPECT_EQ(g_freed.load(), 1);
    EXPECT_EQ(manager.FindForBoard(a), used);
    EXPECT_EQ(manager.FindForBoard(b), nullptr);
    used->m_nHeld = 0;
    held.Release();
    manager.ReleaseAll(true);
    EXPECT_EQ(g_freed.load(), 2);
    EXPECT_FALSE(manager.HasLoadedTables());
    EXPECT_EQ(g_freedInUse.load(), 0);
}

// Freeing one table, or all, waits for the last use to come back.
TEST(GlobalRegisterManager, FreeingWaitsForTheLastUse)
{
    for (bool bAll : {false, true}) {
        g_freedInUse = 0;
        g_freed = 0;
        TGlobalRegisterManager manager;
        const TChessboard a = BoardWithMaterial(1, 0);
        TWatchedTable* table = Add(manager, a);
        auto use = std::make_unique<TGlobalRegisterUse>(manager.AcquireForBoard(a));
        table->m_nHeld = 1;
        std::atomic<bool> done{false};
        std::thread freer([&] {
            if (bAll)
                manager.ReleaseAll(false);
            else
                manager.WaitRelease(table, false);
            done = true;
        });
        std::this_thread::sleep_for(std::chrono::milliseconds(30));
        EXPECT_FALSE(done.load());
        EXPECT_EQ(g_freed.load(), 0);
        table->m_nHeld = 0;
        use.reset();
        freer.join();
        EXPECT_EQ(g_freed.load(), 1);
        EXPECT_EQ(g_freedInUse.load(), 0);
        EXPECT_FALSE(manager.HasLoadedTables());
    }
}

// Two unloads of one type at once (a generation ending while a solve drops
// the type) free its table once.
TEST(GlobalRegisterManager, TwoUnloadsOfOneTypeFreeItOnce)
{
    for (int round = 0; round < 20; ++round) {
        g_freedInUse = 0;
        g_freed = 0;
        TGlobalRegisterManager manager;
        const TChessboard a = BoardWithMaterial(1, 0);
        Add(manager, a);
        auto use = std::make_unique<TGlobalRegisterUse>(manager.AcquireForBoard(a));
        std::vector<std::thread> unloaders;
        for (int t = 0; t < 2; ++t)
            unloaders.emplace_back([&] { manager.Unload(GetPositionTypeNumberSimple(a)); });
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
        use.reset();
        for (std::thread& thread : unloaders)
            thread.join();
        EXPECT_EQ(g_freed.load(), 1);
        EXPECT_EQ(g_freedInUse.load(), 0);
    }
}

// Eight threads take and give back uses of three tables while another frees
// the idle ones, loads them again and at the end releases everything.
TEST(GlobalRegisterManager, ConcurrentUsesAndReleases)
{
    g_freedInUse = 0;
    g_freed = 0;
    TGlobalRegisterManager manager;
    const TChessboard boards[3] = {BoardWithMaterial(1, 0), BoardWithMaterial(1, 1), BoardWithMaterial(2, 1)};
    for (const TChessboard& b : boards)
        Add(manager, b);
    std::atomic<bool> stop{false};
    std::atomic<uint64_t> usesTaken{0};
    std::vector<std::thread> users;
    for (int t = 0; t < 8; ++t) {
        // Each user goes on until it has held a table often enough, however
        // the releaser's turns fall on a busy machine.
        users.emplace_back([&, t] {
            int taken = 0;
            for (int i = 0; i < 4000 || (taken < 200 && i < 4000000); ++i) {
                TGlobalRegisterUse use = manager.AcquireForBoard(boards[(i + t) % 3]);
                if (!use)
                    continue;
                ++taken;
                auto* table = static_cast<TWatchedTable*>(use.Get());
                ++table->m_nHeld;
                table->m_nReads.fetch_add(1);
                if (i % 64 == 0)
                    std::this_thread::yield();
                --table->m_nHeld;
                ++usesTaken;
            }
        });
    }
    std::thread releaser([&] {
        while (!stop.load()) {
            manager.ReleaseAll(true);
            for (const TChessboard& b : boards)
                if (!manager.FindForBoard(b))
                    Add(manager, b);
            std::this_thread::yield();
        }
    });
    for (std::thread& u : users)
        u.join();
    stop = true;
    releaser.join();
    for (const TChessboard& b : boards) {
        TGlobalRegister* table = manager.FindForBoard(b);
        ASSERT_NE(table, nullptr);
        EXPECT_EQ(manager.GetUseCount(table), 0);
    }
    manager.ReleaseAll(false);
    EXPECT_FALSE(manager.HasLoadedTables());
    EXPECT_EQ(g_freedInUse.load(), 0);
    EXPECT_GT(usesTaken.load(), 1000u);
}

TEST(GlobalRegisterManager, PositionTypeTexts)
{
    EXPECT_EQ(RemoveFromPosType("KRRPkp", 'R'), "KRPkp");
    EXPECT_THROW(RemoveFromPosType("KRk", 'Q'), ChessException);
    struct TCase {
        const char* a;
        const char* b;
        int index;
    };
    const TCase cases[] = {
        {"KRPk", "KRP", 3}, // the last letter
        {"KRPk", "KPk", 1}, // any other letter
        {"KRPk", "RPk", 0},
        {"KRRk", "KRk", 1}, // the first of two that fit
        {"KRPk", "KQk", -1},
    };
    for (const TCase& c : cases)
        EXPECT_EQ(GetIndexToRemoveToObtainOtherPosType(c.a, c.b), c.index) << c.a << " " << c.b;
    EXPECT_THROW(GetIndexToRemoveToObtainOtherPosType("KRk", "KRk"), ChessException);
}

TEST(GlobalRegisterManager, ReadFileFirstByte)
{
    const std::string name = ::testing::TempDir() + "torvale-first-byte.bin";
    std::FILE* f = std::fopen(name.c_str(), "wb");
    ASSERT_NE(f, nullptr);
    std::fclose(f);
    EXPECT_EQ(ReadFileFirstByte(name), 0xFFFFFFFFu);
    f = std::fopen(name.c_str(), "wb");
    std::fputc(0xC3, f);
    std::fclose(f);
    EXPECT_EQ(ReadFileFirstByte(name), 0xC3u);
    std::remove(name.c_str());
    EXPECT_EQ(ReadFileFirstByte(name), 0xFFFFFFFFu);
}

