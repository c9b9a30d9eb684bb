// The watchdog posts a stop for every worker once the limit passes, not
// while every worker is paused, and never without a limit.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "solving/ScopedRestore.h"
#include "solving/SolveWatchdog.h"

namespace {

bool WaitForStop(const TChessProblem& problem, int ms)
{
    for (int i = 0; i < ms / 10; ++i) {
        if (problem.m_nCommand.load() == CMD_STOP)
            return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return problem.m_nCommand.load() == CMD_STOP;
}

} // namespace

TEST(SolveWatchdog, TheLimitPostsAStopForEveryWorker)
{
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, 1u);
    TChessProblem problem;
    std::atomic<bool> bTimedOut{true};
    TSolveWatchdog watchdog(problem, &bTimedOut);
    EXPECT_FALSE(bTimedOut.load());
    ASSERT_TRUE(WaitForStop(problem, 4000));
    EXPECT_EQ(problem.m_shSelector.load(), ALL_WORKERS);
    EXPECT_EQ(problem.m_bStopRequested.load(), 1);
    watchdog.End();
    EXPECT_TRUE(bTimedOut.load());
}

TEST(SolveWatchdog, APauseOfEveryWorkerHoldsItBackAndAPauseOfOneDoesNot)
{
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, 1u);
    TChessProblem problem;
    problem.SetCommand(CMD_PAUSE, ALL_WORKERS);
    std::atomic<bool> bTimedOut{false};
    TSolveWatchdog watchdog(problem, &bTimedOut);
    EXPECT_FALSE(WaitForStop(problem, 2500));
    EXPECT_FALSE(bTimedOut.load());
    // The pause now holds only worker 3: the limit applies again.
    problem.LockSpin();
    problem.m_shSelector.store(3);
    problem.UnlockSpin();
    EXPECT_TRUE(WaitForStop(problem, 2500));
}

// The time the user spends choosing heuristics is counted only once the
// dialog closed: while it is open the limit does not run out.
TEST(SolveWatchdog, AnOpenHeuristicsDialogHoldsItBack)
{
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, 1u);
    TChessProblem problem;
    problem.m_bHeuristicsDialogOpen.store(1);
    std::atomic<bool> bTimedOut{false};
    TSolveWatchdog watchdog(problem, &bTimedOut);
    EXPECT_FALSE(WaitForStop(problem, 2500));
    problem.m_bHeuristicsDialogOpen.store(0);
    EXPECT_TRUE(WaitForStop(problem, 2500));
    watchdog.End();
    EXPECT_TRUE(bTimedOut.load());
}

TEST(SolveWatchdog, WithoutALimitItNeverStopsAndEndsAtOnce)
{
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, NO_SOLVE_TIME_LIMIT);
    TChessProblem problem;
    std::atomic<bool> bTimedOut{false};
    TSolveWatchdog watchdog(problem, &bTimedOut);
    EXPECT_FALSE(WaitForStop(problem, 1500));
    const auto t0 = std::chrono::steady_clock::now();
    watchdog.End();
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::milliseconds(900));
    EXPECT_FALSE(bTimedOut.load());
    EXPECT_EQ(SolveTimeLimitMs(), UINT64_MAX);
}

TEST(SolveWatchdog, HeuristicsDialogTimeLengthensTheLimit)
{
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, 64u);
    TRestoreAtomicOnExit<uint64_t> dialog(g_nHeuristicsDialogMs, uint64_t{5000});
    EXPECT_EQ(SolveTimeLimitMs(), 69000u);
}

TEST(SolveWatchdog, AProbeAnswerReleasesOnlyTheFirstWaitingProblem)
{
    TChessProblem a, b;
    for (TChessProblem* p : {&a, &b}) {
        bool bRestricted = false, bEp = false;
        ASSERT_TRUE(SetFromFen(*p->GetStartBoard(), "8/8/8/8/8/2k5/8/K1Q5", bRestricted, bEp));
        p->m_shPendingTasks.store(1);
        QueueProbeProblem(p);
    }
    OnTablebaseProbeDone("8/8/8/8/8/2k5/8/K1Q5_w_-_-");
    EXPECT_EQ(a.m_shPendingTasks.load(), 0);
    EXPECT_EQ(b.m_shPendingTasks.load(), 1);
    OnTablebaseProbeDone("8/8/8/8/8/8/8/K1k5_w");
    EXPECT_EQ(b.m_shPendingTasks.load(), 1);
    DropProbeProblem(&b);
}
