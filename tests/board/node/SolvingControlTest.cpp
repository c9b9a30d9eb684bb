#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

#include "board/node/SolvingControl.h"

namespace {

void Post(TSolvingControl& c, uint8_t nCommand, int16_t shSelector)
{
    c.m_shSelector = shSelector;
    c.m_nCommand = nCommand;
}

} // namespace

TEST(SolvingControl, StartsRunningAndIdle)
{
    TSolvingControl c;
    EXPECT_EQ(c.m_nCommand.load(), CMD_RUN);
    EXPECT_EQ(c.m_bSolveIdle.load(), 1);
    EXPECT_FALSE(c.m_SpinFlag.IsHeld());
}

TEST(SolvingControl, SetCommandNeverReplacesAStop)
{
    TSolvingControl c;
    Post(c, CMD_STOP, 5);
    for (uint8_t n : {CMD_RUN, CMD_PAUSE, CMD_JUMP, CMD_STOP}) {
        EXPECT_FALSE(c.SetCommand(n, ALL_WORKERS));
        EXPECT_EQ(c.m_nCommand.load(), CMD_STOP);
        EXPECT_EQ(c.m_shSelector.load(), 5);
    }
    Post(c, CMD_JUMP, 2);
    EXPECT_TRUE(c.SetCommand(CMD_PAUSE, ALL_WORKERS));
    EXPECT_EQ(c.m_nCommand.load(), CMD_PAUSE);
    EXPECT_EQ(c.m_shSelector.load(), ALL_WORKERS);
    EXPECT_FALSE(c.m_SpinFlag.IsHeld());
}

TEST(SolvingControl, RaiseCommandOnlyRaisesOrWidens)
{
    struct Case {
        uint8_t inForce;
        int16_t selectorInForce;
        uint8_t command;
        int16_t selector;
        bool accepted;
    } cases[] = {
        {CMD_STOP, 5, CMD_STOP, 7, false},          {CMD_STOP, 5, CMD_STOP, ALL_WORKERS, true},
        {CMD_STOP, 5, CMD_STOP, 5, true},           {CMD_JUMP, ALL_WORKERS, CMD_PAUSE, ALL_WORKERS, false},
        {CMD_RUN, 3, CMD_STOP, 4, true},            {CMD_PAUSE, ALL_WORKERS, CMD_PAUSE, 2, false},
        {CMD_PAUSE, ALL_WORKERS, CMD_JUMP, 2, true}, {CMD_STOP, ALL_WORKERS, CMD_PAUSE, 1, false},
    };
    for (const Case& k : cases) {
        TSolvingControl c;
        Post(c, k.inForce, k.selectorInForce);
        EXPECT_EQ(c.RaiseCommand(k.command, k.selector), k.accepted)
            << int(k.inForce) << "/" << k.selectorInForce << " -> " << int(k.command) << "/" << k.selector;
        EXPECT_EQ(c.m_nCommand.load(), k.accepted ? k.command : k.inForce);
        EXPECT_EQ(c.m_shSelector.load(), k.accepted ? k.selector : k.selectorInForce);
    }
}

TEST(SolvingControl, CancelStopsEveryWorker)
{
    TSolvingControl c;
    Post(c, CMD_STOP, 5);
    c.Cancel();
    EXPECT_EQ(c.m_nCommand.load(), CMD_STOP);
    EXPECT_EQ(c.m_shSelector.load(), ALL_WORKERS);
    EXPECT_TRUE(c.StopAppliesTo(5) && c.StopAppliesTo(0));
}

TEST(SolvingControl, ClearJumpCommandClearsOnlyAJump)
{
    TSolvingControl c;
    Post(c, CMD_PAUSE, ALL_WORKERS);
    c.ClearJumpCommand();
    EXPECT_EQ(c.m_nCommand.load(), CMD_PAUSE);
    Post(c, CMD_JUMP, 3);
    c.ClearJumpCommand();
    EXPECT_EQ(c.m_nCommand.load(), CMD_RUN);
}

// A jump saves the command in force; the worker that carries it out puts it
// back with SetCommand, which succeeds because the jump is in force then.
TEST(SolvingControl, JumpRestoresTheSavedCommand)
{
    for (auto [saved, savedSelector] : {std::pair<uint8_t, int16_t>{CMD_PAUSE, ALL_WORKERS}, {CMD_STOP, 4}}) {
        TSolvingControl c;
        Post(c, saved, savedSelector);
        c.LockSpin();
        c.m_wSavedCommand = c.m_nCommand.load();
        c.m_shSavedSelector = c.m_shSelector.load();
        c.m_shSelector = 2;
        c.m_wJumpLevel = 9;
        c.m_nCommand = CMD_JUMP;
        c.UnlockSpin();
        EXPECT_TRUE(c.CommandAppliesTo(2));
        EXPECT_FALSE(c.CommandAppliesTo(3));
        EXPECT_TRUE(c.SetCommand(static_cast<uint8_t>(c.m_wSavedCommand), c.m_shSavedSelector));
        EXPECT_EQ(c.m_nCommand.load(), saved);
        EXPECT_EQ(c.m_shSelector.load(), savedSelector);
    }
}

// Writers from many threads: the selector always belongs to the command.
TEST(SolvingControl, ConcurrentWritersKeepCommandAndSelectorTogether)
{
    TSolvingControl c;
    std::atomic<bool> stop{false};
    std::atomic<int> mismatches{0};
    std::thread reader([&] {
        while (!stop.load()) {
            c.LockSpin();
            const uint8_t n = c.m_nCommand.load();
            const int16_t s = c.m_shSelector.load();
            c.UnlockSpin();
            // Writers below pair command k with selector 10 + k.
            if (n != CMD_RUN && s != 10 + n)
                mismatches.fetch_add(1);
        }
    });
    std::vector<std::thread> writers;
    for (int t = 0; t < 6; ++t)
        writers.emplace_back([&, t] {
            for (int i = 0; i < 20000; ++i) {
                const uint8_t n = static_cast<uint8_t>(1 + (i + t) % 2); // pause or jump
                c.SetCommand(n, static_cast<int16_t>(10 + n));
            }
        });
    for (auto& w : writers)
        w.join();
    stop = true;
    reader.join();
    EXPECT_EQ(mismatches.load(), 0);
}

// A stop for every worker reaches the follower's block at once, and so does
// one in force when it starts following; a worker's own stop and the other
// commands stay with the source, and nothing reaches a block that stopped
// following.
TEST(SolvingControl, AStopForEveryWorkerReachesTheFollower)
{
    const struct {
        const char* what;
        void (*give)(TSolvingControl&);
        bool bReaches;
    } cases[] = {
        {"cancel", [](TSolvingControl& c) { c.Cancel(); }, true},
        {"raised stop", [](TSolvingControl& c) { c.RaiseCommand(CMD_STOP, ALL_WORKERS); }, true},
        {"set stop", [](TSolvingControl& c) { c.SetCommand(CMD_STOP, ALL_WORKERS); }, true},
        {"a worker's stop", [](TSolvingControl& c) { c.RaiseCommand(CMD_STOP, 2); }, false},
        {"pause", [](TSolvingControl& c) { c.SetCommand(CMD_PAUSE, ALL_WORKERS); }, false},
    };
    for (const auto& k : cases) {
        TSolvingControl source, follower;
        EXPECT_EQ(source.SetStopFollower(&follower), nullptr);
        k.give(source);
        EXPECT_EQ(follower.StopsAll(), k.bReaches) << k.what;
        EXPECT_NE(follower.m_nCommand.load(), CMD_PAUSE) << k.what;
    }
    TSolvingControl source, follower, later;
    source.Cancel();
    source.SetStopFollower(&follower);
    EXPECT_TRUE(follower.StopsAll()) << "a stop in force";
    EXPECT_EQ(source.SetStopFollower(nullptr), &follower);
    TSolvingControl other;
    other.SetStopFollower(&later);
    other.SetStopFollower(nullptr);
    other.Cancel();
    EXPECT_EQ(later.m_nCommand.load(), CMD_RUN) << "no longer following";
}

// Followers come and go on one thread while another stops the source: a
// follower still following when the source stops everybody is stopped.
TEST(SolvingControl, NoStopIsLostWhileFollowersComeAndGo)
{
    for (int round = 0; round < 20; ++round) {
        TSolvingControl source;
        std::atomic<int> started{0};
        int lost = 0;
        std::thread follow([&] {
            for (int i = 0; i < 2000; ++i) {
                TSolvingControl follower;
                source.SetStopFollower(&follower);
                started.fetch_add(1);
                const bool bStopped = source.StopsAll();
                source.SetStopFollower(nullptr);
                if (bStopped && !follower.StopsAll())
                    ++lost;
            }
        });
        while (started.load() < round * 50)
            std::this_thread::yield();
        source.Cancel();
        follow.join();
        EXPECT_EQ(lost, 0) << round;
    }
}
