// Starting background look-ups in the online tablebase (none is reachable
// in this build: a probe ends at once without an answer).
#include "solving/TablebaseProbeStart.h"

#include <gtest/gtest.h>

#include <chrono>
#include <climits>
#include <future>
#include <mutex>
#include <string>
#include <vector>

#include "platform/Ticks.h"
#include "search/runtime/SearchRoot.h"
#include "settings/Options.h"

namespace {

std::mutex g_KeysMutex;
std::vector<std::string> g_Keys;

void RecordKey(const std::string& key, uint8_t)
{
    std::lock_guard<std::mutex> lock(g_KeysMutex);
    g_Keys.push_back(key);
}

// Waits (bounded) until no probe is pending.
bool Settled()
{
    for (int i = 0; i < 2000 && LichessPendingProbes.load() > 0; ++i)
        platform::SleepMs(1);
    return LichessPendingProbes.load() == 0;
}

} // namespace

TEST(TablebaseProbeStart, ShortEndgamesAreProbedAndTheCallbackGetsTheKey)
{
    ASSERT_TRUE(Settled());
    {
        std::lock_guard<std::mutex> lock(g_KeysMutex);
        g_Keys.clear();
    }
    TSearchRoot eight("7k/pppp4/8/8/8/8/PP6/K7 w - - 0 1", 15);
    EXPECT_EQ(StartDetachedThread(eight.Root(), RecordKey), 0) << "eight men";
    TSearchRoot three("7k/8/8/8/8/8/8/K6Q w - - 0 1", 15);
    const int16_t levels = LichessLevels.load();
    LichessLevels.store(-1);
    EXPECT_EQ(StartDetachedThread(three.Root(), RecordKey), 0) << "the tablebase levels are off";
    LichessLevels.store(levels);
    EXPECT_EQ(StartDetachedThread(three.Root(), RecordKey), 1);
    ASSERT_TRUE(Settled());
    std::lock_guard<std::mutex> lock(g_KeysMutex);
    ASSERT_EQ(g_Keys.size(), 1u);
    EXPECT_EQ(g_Keys[0].rfind("7k/8/8/8/8/8/8/K6Q_w_", 0), 0u) << g_Keys[0];
    EXPECT_EQ(g_Keys[0].find(' '), std::string::npos);
    // Every key carries the move number 64, whatever the node's own.
    EXPECT_EQ(g_Keys[0].substr(g_Keys[0].size() - 5), "_0_64") << g_Keys[0];
}

// A probe that stays pending: the next start gives up after about 1.5 s.
TEST(TablebaseProbeStart, AProbePendingTooLongIsGivenUp)
{
    ASSERT_TRUE(Settled());
    TSearchRoot three("7k/8/8/8/8/8/8/K6Q w - - 0 1", 15);
    const uint64_t givenUp = g_nGivenUpTablebaseProbes.load();
    LichessPendingProbes.fetch_add(1);
    EXPECT_EQ(StartDetachedThread(three.Root(), RecordKey), 255);
    LichessPendingProbes.fetch_sub(1);
    EXPECT_EQ(g_nGivenUpTablebaseProbes.load(), givenUp + 1);
}

// A refused thread is tried again a millisecond later: a few refusals still
// start the probe; a system that refuses every thread gives the probe up
// (255, counted, nothing left pending, no callback) instead of holding the
// caller for good.
TEST(TablebaseProbeStart, AProbeThreadThatCannotBeMadeIsGivenUp)
{
    ASSERT_TRUE(Settled());
    TSearchRoot three("7k/8/8/8/8/8/8/K6Q w - - 0 1", 15);
    struct TCase {
        int nRefusals;
        uint8_t result;
    };
    for (const TCase c : {TCase{3, 1}, TCase{INT_MAX, 255}}) {
        {
            std::lock_guard<std::mutex> lock(g_KeysMutex);
            g_Keys.clear();
        }
        const uint64_t givenUp = g_nGivenUpTablebaseProbes.load();
        g_nFailTablebaseProbeThreadStarts.store(c.nRefusals);
        std::future<uint8_t> start =
            std::async(std::launch::async, [&three] { return StartDetachedThread(three.Root(), RecordKey); });
        const bool bReturned = start.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
        // Threads can be made again: a start still trying ends now.
        g_nFailTablebaseProbeThreadStarts.store(0);
        EXPECT_TRUE(bReturned) << c.nRefusals << ": the start never gave up";
        EXPECT_EQ(start.get(), c.result) << c.nRefusals;
        ASSERT_TRUE(Settled());
        std::lock_guard<std::mutex> lock(g_KeysMutex);
        EXPECT_EQ(g_Keys.size(), c.result == 1 ? 1u : 0u) << c.nRefusals;
        EXPECT_EQ(g_nGivenUpTablebaseProbes.load(), givenUp + (c.result == 255 ? 1 : 0)) << c.nRefusals;
    }
}
