// The online tablebase at a node: when a probe is wanted, the one-at-a-time
// gate, and the answer filed by score.

#include <gtest/gtest.h>

#include <atomic>
#include <stdexcept>
#include <thread>
#include <vector>

#include "board/node/Move.h"
#include "endgame/OnlineTablebase.h"
#include "search/heuristics/preselection/TablebaseNodeProbe.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "settings/Options.h"
#include "support/BruteForce.h"

using namespace test_support;

namespace {

std::atomic<int> g_calls{0};
std::atomic<int> g_inside{0};
std::atomic<int> g_mostInside{0};
std::atomic<bool> g_release{false};

void CountingClient(const uint8_t*, const std::string&)
{
    g_calls.fetch_add(1);
    EXPECT_EQ(LichessPendingProbes.load(), 1);
}

void ThrowingClient(const uint8_t*, const std::string&)
{
    throw std::runtime_error("the connection broke");
}

// Stays inside until released, so that other probes find the gate taken.
void HoldingClient(const uint8_t*, const std::string&)
{
    g_calls.fetch_add(1);
    while (!g_release.load())
        std::this_thread::yield();
}

// Notes how many probes are inside the client at once.
void OverlapClient(const uint8_t*, const std::string&)
{
    const int now = g_inside.fetch_add(1) + 1;
    int most = g_mostInside.load();
    while (now > most && !g_mostInside.compare_exchange_weak(most, now)) {
    }
    std::this_thread::yield();
    g_inside.fetch_sub(1);
    g_calls.fetch_add(1);
}

// The start squares the last probe named for its cache file.
const uint8_t* g_pStartSquares = nullptr;
std::string g_sAskedFen;
void FilingClient(const uint8_t* startSquares, const std::string& fen)
{
    g_pStartSquares = startSquares;
    g_sAskedFen = fen;
}

// A problem whose start position is known.
struct TProblemWithStart : TSearchProblem {
    uint8_t m_start[64] = {};
    const uint8_t* GetStartSquares() const override { return m_start; }
};

// Sets the options' level for one test and puts it back.
struct TLevels {
    int16_t m_saved;
    explicit TLevels(int16_t levels) : m_saved(LichessLevels.load()) { LichessLevels.store(levels); }
    ~TLevels() { LichessLevels.store(m_saved); }
};

constexpr const char* kFiveMen = "8/8/8/4k3/8/8/2P1P3/4K3 w - - 0 1";

} // namespace

TEST(TablebaseNodeProbe, ProbesOnlyWhereWanted)
{
    TLevels levels(1);
    g_calls = 0;
    TSearchRoot eight("8/8/8/4k3/8/8/PPPPPP2/4K3 w - - 0 1", 9);
    EXPECT_EQ(Unchanged(eight.Root(), [&] { return ProbeOnlineTablebaseForNode(eight.Root(), &CountingClient); }), 0);
    EXPECT_EQ(g_calls.load(), 0) << "eight men are beyond the tablebase";

    TSearchRoot five(kFiveMen, 9);
    EXPECT_EQ(Unchanged(five.Root(), [&] { return ProbeOnlineTablebaseForNode(five.Root(), &CountingClient); }), 0);
    EXPECT_EQ(g_calls.load(), 1);
    EXPECT_EQ(LichessPendingProbes.load(), 0);

    // Off in the options: only the problem's own setting above 0 asks.
    LichessLevels.store(-1);
    TSearchProblem problem;
    five.Root().m_pProblem = &problem;
    problem.m_shLichessLevels = 0;
    EXPECT_EQ(ProbeOnlineTablebaseForNode(five.Root(), &CountingClient), 0);
    EXPECT_EQ(g_calls.load(), 1);
    problem.m_shLichessLevels = 2;
    EXPECT_EQ(ProbeOnlineTablebaseForNode(five.Root(), &CountingClient), 0);
    EXPECT_EQ(g_calls.load(), 2);
    EXPECT_EQ(LichessPendingProbes.load(), 0);
    five.Root().m_pProblem = nullptr;
}

TEST(TablebaseNodeProbe, AFailingClientLeavesTheGateOpen)
{
    TLevels levels(1);
    TSearchRoot five(kFiveMen, 9);
    EXPECT_THROW(ProbeOnlineTablebaseForNode(five.Root(), &ThrowingClient), std::runtime_error);
    EXPECT_EQ(LichessPendingProbes.load(), 0);
    g_calls = 0;
    EXPECT_EQ(ProbeOnlineTablebaseForNode(five.Root(), &CountingClient), 0);
    EXPECT_EQ(g_calls.load(), 1);
}

TEST(TablebaseNodeProbe, AProbeStayingInFlightMakesTheNextGiveUp)
{
    TLevels levels(1);
    g_calls = 0;
    g_release = false;
    std::thread holder([] {
        TSearchRoot five(kFiveMen, 9);
        EXPECT_EQ(ProbeOnlineTablebaseForNode(five.Root(), &HoldingClient), 0);
    });
    while (g_calls.load() == 0)
        std::this_thread::yield();
    const uint64_t skipped = g_nSkippedTablebaseProbes.load();
    TSearchRoot five(kFiveMen, 9);
    EXPECT_EQ(ProbeOnlineTablebaseForNode(five.Root(), &CountingClient), -1);
    EXPECT_EQ(g_nSkippedTablebaseProbes.load(), skipped + 1);
    EXPECT_EQ(g_calls.load(), 1);
    g_release = true;
    holder.join();
    EXPECT_EQ(LichessPendingProbes.load(), 0);
}

// The node's probe and the background probes of the solve and the display
// share one count: one of those pending keeps the node's probe from asking.
TEST(TablebaseNodeProbe, ABackgroundProbePendingMakesTheNodeGiveUp)
{
    TLevels levels(1);
    g_calls = 0;
    const uint64_t skipped = g_nSkippedTablebaseProbes.load();
    LichessPendingProbes.fetch_add(1);
    TSearchRoot five(kFiveMen, 9);
    EXPECT_EQ(ProbeOnlineTablebaseForNode(five.Root(), &CountingClient), -1);
    LichessPendingProbes.fetch_sub(1);
    EXPECT_EQ(g_calls.load(), 0);
    EXPECT_EQ(g_nSkippedTablebaseProbes.load(), skipped + 1);
    EXPECT_EQ(ProbeOnlineTablebaseForNode(five.Root(), &CountingClient), 0);
    EXPECT_EQ(g_calls.load(), 1);
}

// Probes of many threads: the callers' wait on the pending count keeps
// probes apart in practice but is no lock, so two may start together; every
// probe is either made or skipped, and the count is back at 0 when all end.
TEST(TablebaseNodeProbe, ProbesOfManyThreadsEndAndGiveTheCountBack)
{
    TLevels levels(1);
    g_calls = 0;
    g_inside = 0;
    g_mostInside = 0;
    const uint64_t skipped = g_nSkippedTablebaseProbes.load();
    constexpr int kThreads = 16, kProbes = 40;
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([] {
            TSearchRoot five(kFiveMen, 9);
            for (int i = 0; i < kProbes; ++i)
                ProbeOnlineTablebaseForNode(five.Root(), &OverlapClient);
        });
    for (std::thread& t : threads)
        t.join();
    EXPECT_GE(g_mostInside.load(), 1);
    EXPECT_EQ(static_cast<uint64_t>(g_calls.load()) + (g_nSkippedTablebaseProbes.load() - skipped),
              static_cast<uint64_t>(kThreads * kProbes));
    EXPECT_EQ(LichessPendingProbes.load(), 0);
}

TEST(TablebaseNodeProbe, MovesAreFiledByScoreFromWhite)
{
    const auto record = [](uint8_t from, uint8_t to, int8_t w, int16_t d) {
        return TTablebaseCacheRecord{PackMove(from, to), w, d, 3};
    };
    const std::vector<TTablebaseCacheRecord> answer = {
        record(12, 20, -1, -6),     // Black mated 6 plies after the move: 7 counting the move
        record(12, 28, -1, -5),     // an odd distance stays
        record(4, 5, 0, 0),         // a draw
        record(4, 3, -1, -32768),   // a White win without distance
        record(4, 11, 1, -32768),   // a Black win without distance
        record(4, 13, -2, -32768),  // nothing known
    };
    TSearchRoot white(kFiveMen, 9);
    TTablebaseMoveMap map;
    ASSERT_TRUE(GroupTablebaseMovesByScore(&answer, map, white.Root()));
    const auto keyOf = [&](uint8_t to) {
        for (const auto& [key, set] : map)
            for (const TTablebaseMoveEntry& e : set)
                if (e.m_move.m_to == to)
                    return static_cast<int>(key);
        return 99999;
    };
    EXPECT_EQ(keyOf(20), 7);
    EXPECT_EQ(keyOf(28), 5);
    EXPECT_EQ(keyOf(5), 0);
    EXPECT_EQ(keyOf(3), 32767);
    EXPECT_EQ(keyOf(11), -32767);
    EXPECT_EQ(keyOf(13), -32768);

    // Black to move: a distance as given; the mover's win is Black's.
    TSearchRoot black("8/8/8/4k3/8/8/2P1P3/4K3 b - - 0 1", 10);
    TTablebaseMoveMap blackMap;
    const std::vector<TTablebaseCacheRecord> blackAnswer = {record(36, 44, 1, 12), record(36, 43, -1, -32768),
                                                            record(36, 45, 1, 0)};
    ASSERT_TRUE(GroupTablebaseMovesByScore(&blackAnswer, blackMap, black.Root()));
    EXPECT_EQ(blackMap.count(12), 1u);
    EXPECT_EQ(blackMap.count(-32767), 1u);
    EXPECT_EQ(blackMap.count(32767), 1u);

    TTablebaseMoveMap empty;
    const std::vector<TTablebaseCacheRecord> none;
    EXPECT_TRUE(GroupTablebaseMovesByScore(&none, empty, white.Root()));
    EXPECT_TRUE(empty.empty());
    EXPECT_FALSE(GroupTablebaseMovesByScore(nullptr, empty, white.Root()));
}

// The node's probe names its problem's start position, so that the answer
// reaches that problem's cache file; a node without a problem names none.
TEST(TablebaseNodeProbe, TheAnswerGoesToTheCacheFileOfTheNodesProblem)
{
    TLevels levels(1);
    TSearchRoot five(kFiveMen, 9);
    TProblemWithStart problem;
    five.Root().m_pProblem = &problem;
    g_pStartSquares = nullptr;
    EXPECT_EQ(ProbeOnlineTablebaseForNode(five.Root(), &FilingClient), 0);
    EXPECT_EQ(g_pStartSquares, problem.m_start);
    // The key carries the move number 64, not the node's.
    EXPECT_EQ(g_sAskedFen, "8/8/8/4k3/8/8/2P1P3/4K3 w - - 0 64");
    five.Root().m_pProblem = nullptr;
    g_pStartSquares = problem.m_start;
    EXPECT_EQ(ProbeOnlineTablebaseForNode(five.Root(), &FilingClient), 0);
    EXPECT_EQ(g_pStartSquares, nullptr);
}
