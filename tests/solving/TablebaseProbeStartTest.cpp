// Starting background look-ups in the online tablebase (none is reachable
// in this build: a probe ends at once without an answer).
#include "solving/TablebaseProbeStart.h"

#include <gtest/gtest.h>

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
