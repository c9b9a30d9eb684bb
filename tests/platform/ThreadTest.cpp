#include <atomic>
#include <chrono>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <pthread.h>
#include <sys/resource.h>

#include "platform/Event.h"
#include "platform/Scheduling.h"
#include "platform/Thread.h"

using namespace platform;

namespace {

// Sets an event when destroyed, so a test sees when a thread lets go of its procedure.
struct TSetOnDestroy {
    explicit TSetOnDestroy(TEvent* pEvent) : m_pEvent(pEvent) {}
    TSetOnDestroy(const TSetOnDestroy&) = delete;
    ~TSetOnDestroy() { m_pEvent->Set(); }
    TEvent* m_pEvent;
};

// Recurses until the frames below pBase take nBytes; answers the depth reached.
// Each frame hands its buffer to the next, so the calls cannot become a loop.
__attribute__((noinline)) size_t UseStack(const char* pBase, size_t nBytes, volatile char* pCaller)
{
    volatile char buffer[4096];
    for (size_t i = 0; i < sizeof(buffer); i += 512)
        buffer[i] = static_cast<char>(i);
    pCaller[1] = 1;
    const char* pHere = static_cast<const char*>(__builtin_frame_address(0));
    if (static_cast<size_t>(pBase - pHere) >= nBytes)
        return 1;
    const size_t nDepth = UseStack(pBase, nBytes, buffer);
    return nDepth + static_cast<size_t>(buffer[1]);
}

} // namespace

TEST(ThreadTest, RunsProcedureAndSignalsItsEnd)
{
    TEvent release(true);
    std::atomic<bool> bRan{false};
    TThread thread;
    ASSERT_TRUE(thread.Start([&] { release.Wait(); bRan = true; }));
    EXPECT_TRUE(thread.IsStarted());
    EXPECT_FALSE(thread.HasEnded());
    EXPECT_FALSE(thread.Join(5));
    release.Set();
    EXPECT_TRUE(thread.Join());
    EXPECT_TRUE(bRan);
    EXPECT_TRUE(thread.HasEnded());
    EXPECT_TRUE(thread.Wait(0)) << "an ended thread stays signalled";
}

TEST(ThreadTest, WaitOnSeveralThreadsReportsLowestEnded)
{
    std::vector<std::unique_ptr<TEvent>> releases;
    std::vector<TThread> threads(4);
    std::vector<TWaitable*> handles;
    for (int i = 0; i < 4; ++i) {
        releases.push_back(std::make_unique<TEvent>(true));
        TEvent* pRelease = releases.back().get();
        ASSERT_TRUE(threads[i].Start([pRelease] { pRelease->Wait(); }));
    }
    for (TThread& thread : threads)
        handles.push_back(&thread);

    EXPECT_EQ(WaitForObjects(handles, true, 0), kWaitTimeout);
    EXPECT_EQ(WaitForObjects(handles, false, 1), kWaitTimeout);
    releases[2]->Set();
    EXPECT_EQ(WaitForObjects(handles, false, kInfinite), 2);
    EXPECT_EQ(WaitForObjects(handles, true, 0), kWaitTimeout);
    for (auto& release : releases)
        release->Set();
    EXPECT_EQ(WaitForObjects(handles, true, kInfinite), 0);
    EXPECT_EQ(WaitForObjects(handles, false, 0), 0);
}

TEST(ThreadTest, SuspendedThreadRunsOnlyAfterResume)
{
    std::atomic<bool> bRan{false};
    TThread thread;
    ASSERT_TRUE(thread.Start([&] { bRan = true; }, 0, true));
    EXPECT_NE(thread.GetId(), 0u); // the thread exists and waits
    EXPECT_FALSE(thread.Join(10));
    EXPECT_FALSE(bRan);
    thread.Resume();
    EXPECT_TRUE(thread.Join());
    EXPECT_TRUE(bRan);
}

TEST(ThreadTest, ClosingSuspendedThreadEndsItWithoutRunning)
{
    TEvent released(true);
    std::atomic<bool> bRan{false};
    {
        TThread thread;
        auto guard = std::make_shared<TSetOnDestroy>(&released);
        ASSERT_TRUE(thread.Start([&bRan, guard] { bRan = true; }, 0, true));
        guard.reset();
    }
    EXPECT_TRUE(released.Wait());
    EXPECT_FALSE(bRan);
}

TEST(ThreadTest, HandleMayGoBeforeTheThread)
{
    TEvent release(true), done(true);
    {
        TThread thread;
        ASSERT_TRUE(thread.Start([&] { release.Wait(); done.Set(); }));
    }
    release.Set();
    EXPECT_TRUE(done.Wait());
}

TEST(ThreadTest, IdsAreNonZeroDistinctAndMatchTheThreadsOwn)
{
    TEvent release(true);
    constexpr int kThreads = 6;
    std::vector<TThread> threads(kThreads);
    std::vector<std::atomic<uint32_t>> ownIds(kThreads);
    for (int i = 0; i < kThreads; ++i)
        ASSERT_TRUE(threads[i].Start([&, i] { ownIds[i] = GetCurrentThreadId(); release.Wait(); }));
    std::set<uint32_t> ids{GetCurrentThreadId()};
    for (int i = 0; i < kThreads; ++i) {
        const uint32_t nId = threads[i].GetId();
        EXPECT_NE(nId, 0u);
        ids.insert(nId);
    }
    release.Set();
    for (int i = 0; i < kThreads; ++i) {
        ASSERT_TRUE(threads[i].Join());
        EXPECT_EQ(ownIds[i].load(), threads[i].GetId());
    }
    EXPECT_EQ(ids.size(), static_cast<size_t>(kThreads + 1));
    EXPECT_NE(GetCurrentThreadId(), 0u);
}

TEST(ThreadTest, MovedHandleKeepsTheThread)
{
    TEvent release(true);
    TThread first;
    ASSERT_TRUE(first.Start([&] { release.Wait(); }));
    const uint32_t nId = first.GetId();
    TThread second(std::move(first));
    EXPECT_FALSE(first.IsStarted());
    EXPECT_EQ(WaitForObjects({&first}, false, 0), kWaitFailed);
    TThread third;
    third = std::move(second);
    EXPECT_EQ(third.GetId(), nId);
    release.Set();
    EXPECT_TRUE(third.Join());
}

TEST(ThreadTest, StackOfRequestedSizeCanBeUsedNearlyWhole)
{
    constexpr size_t kStack = 24u << 20; // above the usual default of 8 MiB
    std::atomic<size_t> nReported{0}, nDepth{0};
    TThread thread;
    ASSERT_TRUE(thread.Start(
        [&] {
            pthread_attr_t attr;
            size_t nSize = 0;
            if (pthread_getattr_np(pthread_self(), &attr) == 0) {
                pthread_attr_getstacksize(&attr, &nSize);
                pthread_attr_destroy(&attr);
            }
            nReported = nSize;
            const char* pBase = static_cast<const char*>(__builtin_frame_address(0));
            volatile char top[2] = {0, 0};
            nDepth = UseStack(pBase, kStack / 4 * 3, top);
        },
        kStack));
    ASSERT_TRUE(thread.Join());
    EXPECT_GE(nReported.load(), kStack);
    EXPECT_GT(nDepth.load(), 0u);
}

TEST(ThreadTest, StartFailsWhenNoStackCanBeHad)
{
    TThread thread;
    EXPECT_FALSE(thread.Start([] {}, size_t{1} << 60));
    EXPECT_FALSE(thread.IsStarted());
    EXPECT_EQ(WaitForObjects({&thread}, false, 0), kWaitFailed);
}

TEST(ThreadTest, LowerPriorityBecomesTheThreadsNiceValue)
{
    TEvent release(true);
    TThread thread;
    ASSERT_TRUE(thread.Start([&] { release.Wait(); }));
    const uint32_t nId = thread.GetId();
    if (thread.SetPriority(THREAD_PRIORITY_LOWEST)) {
        errno = 0;
        const int nNice = getpriority(PRIO_PROCESS, nId);
        ASSERT_EQ(errno, 0);
        EXPECT_EQ(nNice, NiceValueFor(GetProcessPriorityClass(), THREAD_PRIORITY_LOWEST));
    }
    release.Set();
    ASSERT_TRUE(thread.Join());
    EXPECT_FALSE(thread.SetPriority(THREAD_PRIORITY_NORMAL)) << "an ended thread's id may belong to another";
}

// A thread that sleeps waits for nearly all of its running time; a joined
// thread's times are in the sums already.
TEST(ThreadTest, EndedThreadsTimesSplitRunningFromWaiting)
{
    const TThreadTimes before = ReadEndedThreadTimes();
    TThread thread;
    ASSERT_TRUE(thread.Start([] { std::this_thread::sleep_for(std::chrono::milliseconds(30)); }));
    ASSERT_TRUE(thread.Join());
    const TThreadTimes after = ReadEndedThreadTimes();
    EXPECT_GE(after.m_nThreads, before.m_nThreads + 1);
    const uint64_t running = after.m_nRunningNs - before.m_nRunningNs, working = after.m_nWorkingNs - before.m_nWorkingNs;
    EXPECT_GE(running, 30000000u);
    EXPECT_LT(working, running);
}
