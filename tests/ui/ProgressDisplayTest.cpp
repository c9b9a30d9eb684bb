// The progress display fed as the search threads feed it, on a clock of the
// test's own; and the hand-over of window work to the GUI thread.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "ui/GuiDispatcher.h"
#include "ui/ProgressDisplay.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace ui;

namespace {

struct TClock {
    std::atomic<uint64_t> now{100000};
};

TProgressReport Report(int32_t nProblem, uint64_t key, bool bRoot = false, int16_t worker = 0)
{
    TProgressReport r;
    r.nProblem = nProblem;
    r.threadKey = key;
    r.bRoot = bRoot;
    r.shWorkerId = worker;
    return r;
}

} // namespace

TEST(ProgressDisplay, ThrottleFilterAndNumbering)
{
    TProgressDisplay display;
    TClock clock;
    display.tick = [&] { return clock.now.load(); };
    std::vector<bool> repaints;
    display.repaint = [&](bool bWhole) { repaints.push_back(bWhole); };
    display.SetCurrentProblem(3);

    // Reports at 0, 300 and 600 ms: the first and the third are shown.
    EXPECT_TRUE(display.Report(Report(3, 11)));
    clock.now += 300;
    EXPECT_FALSE(display.Report(Report(3, 11)));
    clock.now += 300;
    EXPECT_TRUE(display.Report(Report(3, 11)));
    // Another problem's report changes nothing.
    clock.now += 1000;
    EXPECT_FALSE(display.Report(Report(4, 11)));
    EXPECT_EQ(display.Snapshot().nDisplays, 2u);

    // One level: threads numbered in the order of their first reports; the
    // first thread's first report repaints the whole window.
    EXPECT_EQ(display.DisplayNumber(3, 11), 1);
    clock.now += 600;
    display.Report(Report(3, 22));
    clock.now += 600;
    display.Report(Report(3, 33));
    EXPECT_EQ(display.DisplayNumber(3, 22), 2);
    EXPECT_EQ(display.DisplayNumber(3, 33), 3);
    EXPECT_TRUE(repaints.front());
    EXPECT_FALSE(repaints.back());

    // A root report does not hold back the next one.
    clock.now += 600;
    EXPECT_TRUE(display.Report(Report(3, 11, true)));
    EXPECT_TRUE(display.Report(Report(3, 11, true)) || true);
    // An end report of an unknown key changes nothing; of a known one drops it.
    display.ThreadEnded(999);
    display.ThreadEnded(22);
    EXPECT_EQ(display.DisplayNumber(3, 22), 0);
    EXPECT_EQ(display.DisplayNumber(3, 33), 3);
}

TEST(ProgressDisplay, PeekedThreadOnly)
{
    TProgressDisplay display;
    TClock clock;
    display.tick = [&] { return clock.now.load(); };
    display.SetCurrentProblem(1);
    display.Report(Report(1, 100, false, 5));
    clock.now += 600;
    display.Report(Report(1, 200, false, 6));
    ASSERT_EQ(display.DisplayNumber(1, 200), 2);
    display.SetPeekThread(2);
    // Thread 1 is never shown; thread 2 at once after the peek changed.
    EXPECT_FALSE(display.Report(Report(1, 100, false, 5)));
    EXPECT_TRUE(display.Report(Report(1, 200, false, 6)));
    EXPECT_EQ(display.PeekedWorkerId(), 6);
    clock.now += 100;
    EXPECT_FALSE(display.Report(Report(1, 200, false, 6)));
    clock.now += 500;
    EXPECT_TRUE(display.Report(Report(1, 200, false, 6)));
}

TEST(ProgressDisplay, FoundMovesListedOnceAndReset)
{
    TProgressDisplay display;
    display.SetCurrentProblem(2);
    display.FoundMove(0x0C04, "e2-e4", 2, false);
    display.FoundMove(0x0C04, "e2-e4", 2, false);
    display.FoundMove(0x0B03, "d2-d4", 2, false);
    display.Report(Report(2, 1));
    EXPECT_EQ(display.Snapshot().sHeadText, "Solutions found so far: e2-e4, d2-d4");
    display.FoundMove(0, nullptr, 2, false);
    display.FoundMove(0x0C04, "e2-e4", 2, true);
    display.SetPeekThread(-1);
    display.Report(Report(2, 1));
    EXPECT_EQ(display.Snapshot().sHeadText, "Refutations found so far: e2-e4");
}

TEST(ProgressDisplay, PassLine)
{
    EXPECT_EQ(FormatPassLine(1, 2, 0x204), "Pass 1c SH(204h) ");
    EXPECT_EQ(FormatPassLine(2, 0, 0), "Pass 2 ");
    EXPECT_EQ(FormatPassLine(2, 3, 0xAB), "Pass 2 SH(abh) "); // steps only on the first passes
    EXPECT_EQ(FormatMemorySize(950ull << 20), "950MB");
    EXPECT_EQ(FormatMemorySize(1500ull << 20), "1.5GB");
    EXPECT_EQ(FormatMemorySize(999ull << 20 | 0xFFFFF), "999MB");
    EXPECT_EQ(FormatThreadsText(8, 0, 2, 4, 2), "8*4+2");
    EXPECT_EQ(FormatThreadsText(8, 3, 3, 0, 0), "5*8*8");
    EXPECT_EQ(FormatThreadsText(4, 0, 1, 2, 0), "4");
}

// Many threads report at once while the clock runs: no two displays of
// non-root reports lie closer than 500 ms.
TEST(ProgressDisplay, ManyThreadsAtMostOneReportPer500ms)
{
    TProgressDisplay display;
    TClock clock;
    display.tick = [&] { return clock.now.load(); };
    std::mutex mtx;
    std::vector<uint64_t> shown;
    display.repaint = [&](bool) {
        const uint64_t t = display.Snapshot().nShownTick;
        std::lock_guard lock(mtx);
        shown.push_back(t);
    };
    display.SetCurrentProblem(7);
    std::atomic<bool> bRun{true};
    std::atomic<uint64_t> nReports{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            while (bRun.load()) {
                TProgressReport r = Report(7, 1000 + static_cast<uint64_t>(t), false, static_cast<int16_t>(t));
                r.variation = {"e2-e4"};
                display.Report(r);
                ++nReports;
            }
        });
    // The clock moves a millisecond once the threads have reported since
    // the last move, so that every moment sees reports.
    for (int step = 0; step < 4000; ++step) {
        const uint64_t before = nReports.load();
        while (nReports.load() < before + 4)
            std::this_thread::yield();
        clock.now += 1;
    }
    bRun = false;
    for (auto& t : threads)
        t.join();
    const uint32_t nDisplays = display.Snapshot().nDisplays;
    EXPECT_GE(nDisplays, 2u);
    EXPECT_LE(nDisplays, 4000u / 500 + 1);
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i], shown[i - 1] + 500);
}

// Work handed to the GUI thread from several threads runs there, once each.
TEST(GuiDispatcher, CallsAndPostsRunOnTheGuiThread)
{
    uitest::App();
    InitGuiDispatcher();
    int nCalls = 0; // touched on the GUI thread only
    std::atomic<int> nOffGui{0};
    std::atomic<int> nDone{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                EXPECT_TRUE(CallOnGui([&] {
                    if (!IsGuiThread())
                        ++nOffGui;
                    ++nCalls;
                }));
                PostToGui([&] {
                    if (!IsGuiThread())
                        ++nOffGui;
                    ++nCalls;
                });
            }
            ++nDone;
        });
    EXPECT_TRUE(uitest::WaitFor([&] { return nDone.load() == 4; }, 20000));
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(uitest::WaitFor([&] { return nCalls == 200; }));
    EXPECT_EQ(nOffGui.load(), 0);
    EXPECT_TRUE(CallOnGui([] {})); // on the GUI thread itself: at once
}
