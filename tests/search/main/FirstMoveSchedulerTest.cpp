#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <future>
#include <memory>
#include <stdexcept>
#include <thread>
#include <vector>

#include "board/node/NodeStack.h"
#include "board/texts/SquareNames.h"
#include "platform/Scheduling.h"
#include "platform/Ticks.h"
#include "registers/ProblemRegisters.h"
#include "search/main/FirstMoveScheduler.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "settings/Options.h"
#include "support/search/SchedulerPool.h"

// A scheduler's slots as the tests see them, counted under its slot lock.
struct TSchedulerSlotsProbe {
    // Started, unfinished slots that are not parked.
    static int CountUnparkedRunningSlots(const TFirstMoveScheduler& scheduler)
    {
        std::lock_guard<platform::TCriticalSection> lock(scheduler.m_csSlots);
        int n = 0;
        for (const auto& slot : scheduler.m_Slots)
            n += slot.IsRunning() && !slot.m_bParked.load() ? 1 : 0;
        return n;
    }
    // Gives slot i its node as a submission does, without starting a thread
    // for it; the slot's search node.
    static TChessboard* InstallUnstartedSlot(TFirstMoveScheduler& scheduler, uint8_t i, TChessboard& node)
    {
        TFirstMoveScheduler::TSlotNode made;
        if (!scheduler.MakeSlotNode(i, node, made))
            return nullptr;
        scheduler.InstallSlotNode(i, node, made);
        return scheduler.m_Slots[i].m_pSearchNode;
    }
    // Stores slot s's result as its worker does just before it flags the
    // slot done.
    static void StoreResultBeforeDone(TFirstMoveScheduler& scheduler, uint8_t s, int8_t result)
    {
        scheduler.m_Slots[s].m_nResult.store(result);
    }
    // Puts the scheduler at level k of a scheduler levels, with the given
    // slots started and running and the others not started (or done).
    static void SetLevelAndSlots(TFirstMoveScheduler& scheduler, int k, int a, const std::vector<int>& running,
                                 const std::vector<int>& done)
    {
        scheduler.m_nMultithreadingLevels = 1;
        scheduler.m_nLevelOffset = 0;
        scheduler.m_nRootPlies = static_cast<uint16_t>(scheduler.m_nPly + 2 * k);
        scheduler.m_nSchedulerLevels = static_cast<uint8_t>(a);
        for (int j : running)
            scheduler.m_Slots[j].m_bNotStarted.store(0);
        for (int j : done) {
            scheduler.m_Slots[j].m_bNotStarted.store(0);
            scheduler.m_Slots[j].m_bDone.store(1);
        }
        scheduler.m_nRunning.store(static_cast<uint8_t>(running.size()));
    }
    static void SetBoundaries(TFirstMoveScheduler& scheduler, int nForcingChecks, int nBoundary, int nBoundary2)
    {
        scheduler.m_nForcingChecks.store(static_cast<uint8_t>(nForcingChecks));
        scheduler.m_nBoundary = static_cast<uint8_t>(nBoundary);
        scheduler.m_nBoundary2 = static_cast<uint8_t>(nBoundary2);
    }
    static bool IsChildOf(const TFirstMoveScheduler& child, const TFirstMoveScheduler& parent)
    {
        std::lock_guard<platform::TCriticalSection> lock(parent.m_csChildren);
        return parent.m_Children.count(const_cast<TFirstMoveScheduler*>(&child)) != 0;
    }
    static platform::TCriticalSection& SlotLock(TFirstMoveScheduler& scheduler) { return scheduler.m_csSlots; }
    static void ApplyJumpRule(TFirstMoveScheduler& scheduler, uint8_t s) { scheduler.ApplyJumpRule(s); }
    static void SetPatience(TFirstMoveScheduler& scheduler, const std::vector<uint32_t>& patience)
    {
        for (size_t j = 0; j < patience.size(); ++j)
            scheduler.m_Slots[j].m_nPatience.store(patience[j]);
    }
    static int ForcingChecks(const TFirstMoveScheduler& scheduler) { return scheduler.m_nForcingChecks.load(); }
    static bool IsRunning(const TFirstMoveScheduler& scheduler, uint8_t s) { return scheduler.m_Slots[s].IsRunning(); }
    static void SetParked(TFirstMoveScheduler& scheduler, uint8_t s, bool bParked)
    {
        scheduler.m_Slots[s].m_bParked.store(bParked ? 1 : 0);
    }
    static int ThreadPriority(const TFirstMoveScheduler& scheduler, uint8_t s)
    {
        return scheduler.SlotThreadPriority(s);
    }
    // No slot runs any more, so that the scheduler can go.
    static void ClearRunning(TFirstMoveScheduler& scheduler) { scheduler.m_nRunning.store(0); }
    // One round of a teardown's aborts, without its wait.
    static void AbortRound(TFirstMoveScheduler& scheduler) { scheduler.RaiseAbort(); }
};

namespace {

using Clock = std::chrono::steady_clock;

// The scripted Black step: each slot's search works for a given number of
// milliseconds of unparked time (kUntilReleased: until the test releases
// it), polling its abort level every millisecond as the real step does, and
// then answers its scripted result.
constexpr int kUntilReleased = -1;
struct TScript {
    int m_nWorkMs = 0;
    int8_t m_nResult = 0;
};
std::vector<TScript> g_script;
std::atomic<bool> g_bReleased{false};
std::atomic<int> g_nDisplayHandOvers{0};

int8_t ScriptedStep(TChessboard& node)
{
    const TScript script = g_script.at(node.m_lastMove.m_score);
    const TSolveState& state = SolveStateOf(node);
    for (int done = 0; script.m_nWorkMs == kUntilReleased ? !g_bReleased.load() : done < script.m_nWorkMs;) {
        const uint8_t abort = state.m_nAbortLevel.load();
        if (abort >= 2)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        if (abort == 0)
            ++done;
    }
    return script.m_nResult;
}

// Waits, within a bound no loaded machine reaches, until the condition holds.
template <class TCondition>
bool Eventually(TCondition condition)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::minutes(2);
    while (!condition()) {
        if (std::chrono::steady_clock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    return true;
}

// Runs f on a thread of its own; a hang is the failure, and the watchdog
// ends the test program rather than let it wait for good.
template <class F>
void RunUnderWatchdog(const char* szWhat, F f)
{
    auto done = std::async(std::launch::async, f);
    if (done.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        std::fprintf(stderr, "%s: never ended\n", szWhat);
        std::fflush(stderr);
        std::_Exit(1);
    }
    done.get();
}

void CountHandOver(TSolveState*, TSolveState*)
{
    g_nDisplayHandOvers.fetch_add(1);
}

// A White root with a few moves, a problem and the scripted step.  Budgets
// run at a fifth of their real length.
class SchedulerTest : public ::testing::Test {
protected:
    TSearchProblem m_problem;
    TSearchRoot m_position{"4k3/8/8/8/8/8/8/R3K2R w - -", 15};
    std::vector<TMove> m_moves;

    void SetUp() override
    {
        g_nSchedulerBudgetSecondMs.store(200);
        g_nSchedulerTaskLimit.store(0);
        m_problem.m_bySchedulerLevels = 0;
        m_problem.m_byLevels = 1;
        Root().m_pProblem = &m_problem;
        SolveStateOf(Root()).m_pOwnerBoard = &Root();
        g_nDisplayHandOvers = 0;
        g_bReleased = false;
        TMove moves[MOVE_LIST_SIZE];
        const int n = Root().GenerateWhiteMovesFromSquare(0, moves);
        m_moves.assign(moves, moves + n);
    }
    void TearDown() override
    {
        g_pDisplayedStateCallback.store(nullptr);
        g_nSchedulerBudgetSecondMs.store(1000);
        g_nSchedulerTaskLimit.store(0);
    }
    TChessboard& Root() { return m_position.Root(); }

    // Makes move i on the child slot, tagged with its script, and submits it.
    bool Submit(TFirstMoveScheduler& scheduler, uint8_t i, bool& bRefused)
    {
        TChessboard& child = CopyToChildSlot(Root());
        TMove move = m_moves.at(i);
        EXPECT_TRUE(child.MakeWhiteMove(move));
        child.m_lastMove.m_score = i;
        return scheduler.SubmitTask(child, i, static_cast<uint8_t>(m_moves.size()), bRefused);
    }
    bool Submit(TFirstMoveScheduler& scheduler, uint8_t i)
    {
        bool bRefused = false;
        return Submit(scheduler, i, bRefused);
    }
    // A scheduler of the root whose slot 0 runs `step`, made known through
    // `published` before the slot starts; none when the slot did not start.
    std::unique_ptr<TFirstMoveScheduler> StartSlotZero(TSlotSearch step, std::atomic<TFirstMoveScheduler*>& published)
    {
        auto pScheduler = std::make_unique<TFirstMoveScheduler>(Root(), nullptr, 4);
        pScheduler->SetSlotSearch(step);
        published = pScheduler.get();
        if (!Submit(*pScheduler, 0))
            return nullptr;
        return pScheduler;
    }
    // Slot 0 submitted under the script, and a jump for every worker to the
    // root's ply, the owner's.
    void StartSlotZeroAndJump(TFirstMoveScheduler& scheduler, std::vector<TScript> script)
    {
        g_script = std::move(script);
        scheduler.SetSlotSearch(&ScriptedStep);
        ASSERT_TRUE(Submit(scheduler, 0));
        JumpToTheOwnersPly();
    }
    // Slot 0 submitted under the given search, which has ended.
    void RunSlotZeroUnder(TFirstMoveScheduler& scheduler, TSlotSearch search)
    {
        scheduler.SetSlotSearch(search);
        ASSERT_TRUE(Submit(scheduler, 0));
        ASSERT_TRUE(Eventually([&] { return scheduler.IsSlotDone(0); }));
    }
    // Slot 0 submitted under the script and its result, 0, taken.
    void RunSlotZeroToItsEnd(TFirstMoveScheduler& scheduler)
    {
        RunSlotZeroUnder(scheduler, &ScriptedStep);
        EXPECT_EQ(scheduler.WaitForResults(0), 0);
    }
    // A jump for every worker to the root's ply, the owner's.
    void JumpToTheOwnersPly()
    {
        m_problem.LockSpin();
        m_problem.m_wJumpLevel = Root().m_shPliesLeft;
        m_problem.m_wSavedCommand = CMD_RUN;
        m_problem.m_shSavedSelector = ALL_WORKERS;
        m_problem.UnlockSpin();
        ASSERT_TRUE(m_problem.SetCommand(CMD_JUMP, ALL_WORKERS));
    }
};

// Samples the scheduler's slots until stopped: the most that ran unparked.
class TUnparkedMonitor {
public:
    explicit TUnparkedMonitor(const TFirstMoveScheduler& scheduler)
        : m_thread([this, &scheduler] {
              while (!m_bStop.load()) {
                  m_nMost.store(std::max(m_nMost.load(), TSchedulerSlotsProbe::CountUnparkedRunningSlots(scheduler)));
                  std::this_thread::sleep_for(std::chrono::microseconds(200));
              }
          })
    {
    }
    ~TUnparkedMonitor() { Stop(); }
    int Stop()
    {
        m_bStop.store(true);
        if (m_thread.joinable())
            m_thread.join();
        return m_nMost.load();
    }

private:
    std::atomic<bool> m_bStop{false};
    std::atomic<int> m_nMost{0};
    std::thread m_thread;
};

int64_t MsSince(Clock::time_point start)
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(Clock::now() - start).count();
}

} // namespace

// A slot that finishes within its budget is returned at once; one that does
// not is parked with its patience raised, and returns later when resumed.
// Only one slot works unparked at any time.
TEST_F(SchedulerTest, FastSlotReturnsSlowSlotIsParkedAndResumed)
{
    g_script = {{kUntilReleased, 1}, {0, 0}, {0, 0}};
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    scheduler.SetSlotSearch(&ScriptedStep);
    TUnparkedMonitor monitor(scheduler);

    ASSERT_TRUE(Submit(scheduler, 0));
    // Level 0 of 0 scheduler levels: factor 3, a budget of 600 ms here.
    EXPECT_EQ(scheduler.GetSlotTimeFactor(0), 3);
    const auto start = Clock::now();
    EXPECT_EQ(scheduler.WaitForResults(0), SR_NOT_SEARCHED);
    EXPECT_GE(MsSince(start), 550); // a budget never ends early
    EXPECT_TRUE(scheduler.IsSlotParked(0));
    EXPECT_EQ(scheduler.GetSlotPatience(0), 30u);

    // A slot that has finished is answered without a wait.
    ASSERT_TRUE(Submit(scheduler, 1));
    ASSERT_TRUE(Eventually([&] { return scheduler.IsSlotDone(1); }));
    EXPECT_EQ(scheduler.WaitForResults(1), 0);
    EXPECT_TRUE(scheduler.IsSlotParked(0));
    EXPECT_FALSE(scheduler.IsSlotDone(0));

    // The parked slot is resumed by the next wait and finishes once released.
    g_bReleased = true;
    int8_t result = SR_NOT_SEARCHED;
    EXPECT_TRUE(Eventually([&] { return (result = scheduler.WaitForResults(0)) != SR_NOT_SEARCHED; }));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(scheduler.m_nMatingSlot.load(), 1);
    EXPECT_EQ(scheduler.WaitForResults(0), 1); // done: answered without waiting
    EXPECT_EQ(monitor.Stop(), 1);
}

// PickNextSlot hands back a slot that finished while awaited, then the
// running slot with the least patience spent.
TEST_F(SchedulerTest, PickNextSlotPrefersFinishedThenPatientSlots)
{
    g_script = {{1000, 0}, {1000, 1}};
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    scheduler.SetSlotSearch(&ScriptedStep);
    TUnparkedMonitor monitor(scheduler);
    ASSERT_TRUE(Submit(scheduler, 0));
    EXPECT_EQ(scheduler.WaitForResults(0), SR_NOT_SEARCHED);
    ASSERT_TRUE(Submit(scheduler, 1));
    EXPECT_EQ(scheduler.FirstRunningSlot(), 0);
    int8_t result = SR_NOT_SEARCHED;
    int nRounds = 0;
    for (int s = scheduler.PickNextSlot(false); s >= 0 && nRounds < 200; s = scheduler.PickNextSlot(false), ++nRounds) {
        result = scheduler.WaitForResults(static_cast<uint8_t>(s));
        if (result == 1)
            break;
    }
    EXPECT_EQ(result, 1);
    EXPECT_EQ(scheduler.m_nMatingSlot.load(), 2);
    EXPECT_EQ(monitor.Stop(), 1);
}

// Destroying the scheduler aborts its running slots, waits for them and
// frees every slot context (each hands the display over once more).
TEST_F(SchedulerTest, DestructionAbortsRunningSlotsAndFreesContexts)
{
    g_script = {{kUntilReleased, 1}, {kUntilReleased, 1}, {0, 0}};
    g_pDisplayedStateCallback.store(&CountHandOver);
    {
        TFirstMoveScheduler scheduler(Root(), nullptr, 4);
        scheduler.SetSlotSearch(&ScriptedStep);
        ASSERT_TRUE(Submit(scheduler, 0));
        EXPECT_EQ(scheduler.WaitForResults(0), SR_NOT_SEARCHED);
        ASSERT_TRUE(Submit(scheduler, 1));
        ASSERT_TRUE(Submit(scheduler, 2));
        ASSERT_TRUE(Eventually([&] { return scheduler.IsSlotDone(2); }));
        EXPECT_EQ(scheduler.WaitForResults(2), 0);
        EXPECT_TRUE(Eventually([] { return g_nSchedulerTasks.load() == 2u; }));
    }
    EXPECT_EQ(g_nSchedulerTasks.load(), 0u);
    // Three finished searches and three freed slots.
    EXPECT_EQ(g_nDisplayHandOvers.load(), 6);
}

int8_t ThrowingStep(TChessboard&)
{
    throw std::runtime_error("broken invariant");
}

// A slot whose search throws proved nothing: it answers no result, and the
// solve is stopped and marked as failed, so that the owner cannot take the
// move as refuted.
TEST_F(SchedulerTest, AThrowingSlotFailsTheSolve)
{
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    RunSlotZeroUnder(scheduler, &ThrowingStep);
    EXPECT_EQ(scheduler.WaitForResults(0), SR_NOT_SEARCHED);
    EXPECT_TRUE(m_problem.m_bSearchFailed.load());
    EXPECT_TRUE(m_problem.StopsAll());
}

int8_t UnsettledStep(TChessboard& node)
{
    TSolveState& state = SolveStateOf(node);
    state.m_NeededDepth[node.m_shPliesLeft] = 12;
    state.m_NeededDepth[node.m_shPliesLeft + 1] = 15; // left by another search
    return SR_DEPTH_PROBLEM;
}

// A slot's search that needs more depth hands the owner the need of its own
// node's ply, whatever another search left in the entry above it.
TEST_F(SchedulerTest, AnUnsettledSlotHandsOverTheNeedOfItsNodesPly)
{
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    RunSlotZeroUnder(scheduler, &UnsettledStep);
    EXPECT_EQ(scheduler.WaitForResults(0), SR_DEPTH_PROBLEM);
    EXPECT_EQ(scheduler.GetSlotNeededDepth(0), 12);
}

int8_t UnsettledWhenReleased(TChessboard& node)
{
    while (!g_bReleased.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return UnsettledStep(node);
}

// The need of a slot still searching is read once its search has ended: the
// reader waits for the worker rather than taking the word the slot held.
TEST_F(SchedulerTest, TheNeedOfARunningSlotIsReadOnceItsSearchEnded)
{
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    scheduler.SetSlotSearch(&UnsettledWhenReleased);
    ASSERT_TRUE(Submit(scheduler, 0));
    std::atomic<int> read{-1};
    std::thread reader([&] { read.store(scheduler.GetSlotNeededDepth(0)); });
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(read.load(), -1);
    g_bReleased.store(true);
    reader.join();
    EXPECT_EQ(read.load(), 12);
    EXPECT_EQ(scheduler.WaitForResults(0), SR_DEPTH_PROBLEM);
}

// At the task limit a submission is refused and says so; below it the flag
// is cleared.
TEST_F(SchedulerTest, TaskLimitRefusesSubmission)
{
    g_script = {{kUntilReleased, 1}, {0, 0}};
    g_nSchedulerTaskLimit.store(1);
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    scheduler.SetSlotSearch(&ScriptedStep);
    bool bRefused = true;
    ASSERT_TRUE(Submit(scheduler, 0, bRefused));
    EXPECT_FALSE(bRefused);
    EXPECT_FALSE(Submit(scheduler, 1, bRefused));
    EXPECT_TRUE(bRefused);
}

// A jump aimed at the owner's ply ends the wait with the slot marked done
// (-1) and the jump consumed.  The mark stays when the slot's search ends
// later with an answer of its own; and a slot so marked whose search still
// runs is aborted and waited for when the scheduler goes (it is done, but
// its worker has not finished).
TEST_F(SchedulerTest, JumpToOwnerPlyEndsTheWait)
{
    constexpr int kUntilAborted = 1 << 30; // parked, it never gets through its work
    auto pScheduler = std::make_unique<TFirstMoveScheduler>(Root(), nullptr, 4);
    TFirstMoveScheduler& scheduler = *pScheduler;
    StartSlotZeroAndJump(scheduler, {{kUntilReleased, 1}, {kUntilAborted, 1}});
    // The budget ends the wait; the slot is then settled without its search.
    EXPECT_EQ(scheduler.WaitForResults(0), SR_NOT_SEARCHED);
    EXPECT_TRUE(scheduler.IsSlotDone(0));
    EXPECT_EQ(scheduler.WaitForResults(0), SR_DOUBTFUL);
    EXPECT_EQ(m_problem.m_nCommand.load(), CMD_RUN);

    // The search ends with a mate of its own: the settled slot keeps -1.
    g_bReleased = true;
    ASSERT_TRUE(Eventually([] { return g_nSchedulerTasks.load() == 0u; }));
    EXPECT_EQ(scheduler.WaitForResults(0), SR_DOUBTFUL);
    EXPECT_EQ(scheduler.m_nMatingSlot.load(), 1); // the worker did report it

    ASSERT_TRUE(Submit(scheduler, 1));
    JumpToTheOwnersPly();
    EXPECT_EQ(scheduler.WaitForResults(1), SR_NOT_SEARCHED);
    ASSERT_TRUE(scheduler.IsSlotDone(1));
    EXPECT_EQ(g_nSchedulerTasks.load(), 1u);
    RunUnderWatchdog("JumpToOwnerPlyEndsTheWait teardown", [&] { pScheduler.reset(); });
    EXPECT_EQ(g_nSchedulerTasks.load(), 0u);
}

// The jump is taken and consumed under the spin flag alone, and the slot
// settled after it: a thread that holds the slot lock can take the spin
// flag meanwhile.
TEST_F(SchedulerTest, TheJumpRuleTakesTheSlotLockAfterTheSpinFlag)
{
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    StartSlotZeroAndJump(scheduler, {{kUntilReleased, 1}});
    platform::TCriticalSection& slots = TSchedulerSlotsProbe::SlotLock(scheduler);
    slots.Enter();
    auto jump = std::async(std::launch::async, [&] { TSchedulerSlotsProbe::ApplyJumpRule(scheduler, 0); });
    const bool bConsumed = Eventually([&] { return m_problem.m_nCommand.load() == CMD_RUN; });
    if (bConsumed) {
        m_problem.LockSpin();
        m_problem.UnlockSpin();
    }
    slots.Leave();
    jump.get();
    EXPECT_TRUE(bConsumed);
    EXPECT_TRUE(scheduler.IsSlotDone(0));
    EXPECT_EQ(scheduler.WaitForResults(0), SR_DOUBTFUL);
    g_bReleased = true;
}

// Short of memory for the awaited entry the wait counts the failure, tries
// again and goes on: the slot is awaited, and PickNextSlot hands it back once
// it is done.
TEST_F(SchedulerTest, AnAwaitedEntryShortOfMemoryIsCountedAndTriedAgain)
{
    g_script = {{kUntilReleased, 1}};
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    scheduler.SetSlotSearch(&ScriptedStep);
    ASSERT_TRUE(Submit(scheduler, 0));
    const uint64_t nBefore = g_nAllocationFailures.load();
    g_nRefuseAwaitedEntries.store(2);
    EXPECT_EQ(scheduler.WaitForResults(0), SR_NOT_SEARCHED);
    EXPECT_EQ(g_nRefuseAwaitedEntries.load(), 0u);
    EXPECT_EQ(g_nAllocationFailures.load() - nBefore, 2u);
    g_bReleased = true;
    // Parked, the slot finishes only once it is resumed.
    ASSERT_TRUE(scheduler.SetSlotHold(0, false, false));
    ASSERT_TRUE(Eventually([&] { return scheduler.IsSlotDone(0); }));
    EXPECT_EQ(scheduler.PickNextSlot(false), 0);
    EXPECT_EQ(scheduler.WaitForResults(0), 1);
}

// A scheduler short of memory for its entry in the parent's children counts
// the failure and tries again: it is registered, so the parent's holds reach
// it, and it leaves the parent's set when it goes.
TEST_F(SchedulerTest, AChildEntryShortOfMemoryIsCountedAndTriedAgain)
{
    TFirstMoveScheduler parent(Root(), nullptr, 4);
    const uint64_t nBefore = g_nAllocationFailures.load();
    g_nRefuseChildEntries.store(2);
    {
        TFirstMoveScheduler child(Root(), &parent, 1);
        EXPECT_EQ(g_nRefuseChildEntries.load(), 0u);
        EXPECT_EQ(g_nAllocationFailures.load() - nBefore, 2u);
        EXPECT_TRUE(TSchedulerSlotsProbe::IsChildOf(child, parent));
    }
    g_nRefuseChildEntries.store(0);
}

namespace {

std::atomic<TFirstMoveScheduler*> g_pStoringScheduler{nullptr};

// A search that stores its result while its slot is being parked: the owner
// has parked it and waits to spread the hold below (the lock this step
// holds), and the result is in before the slot is flagged done.
int8_t StoresItsResultWhileParkedStep(TChessboard& node)
{
    TSolveState& state = SolveStateOf(node);
    state.m_csSchedulers.Enter();
    while (state.m_nAbortLevel.load() != 1) {
        if (state.m_nAbortLevel.load() >= 2) {
            state.m_csSchedulers.Leave();
            return 0;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    TSchedulerSlotsProbe::StoreResultBeforeDone(*g_pStoringScheduler.load(), 0, SR_MATE);
    state.m_csSchedulers.Leave();
    // The done flag comes a while later.
    const auto end = Clock::now() + std::chrono::milliseconds(300);
    while (!g_bReleased.load() && Clock::now() < end)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return SR_MATE;
}

} // namespace

// A result stored by the time the overrun slot is parked is the wait's
// answer, though the slot is not yet flagged done: the wait does not end a
// round early with no result.
TEST_F(SchedulerTest, AResultStoredAsTheSlotIsParkedIsTaken)
{
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    g_pStoringScheduler = &scheduler;
    scheduler.SetSlotSearch(&StoresItsResultWhileParkedStep);
    ASSERT_TRUE(Submit(scheduler, 0));
    const int8_t result = scheduler.WaitForResults(0);
    g_bReleased = true;
    EXPECT_EQ(result, SR_MATE);
    EXPECT_TRUE(scheduler.IsSlotDone(0));
    EXPECT_EQ(scheduler.GetSlotPatience(0), 30u);
}

// The time factor over its branches, the expected values taken from the
// budget tables: A (the default), B (beyond the boundary) and C (the
// multiplier), indexed by the levels below the deepest scheduler level.
TEST_F(SchedulerTest, SlotTimeFactorFollowsTheTables)
{
    constexpr int kA[9] = {3, 5, 11, 17, 21, 25, 35, 55, 83};
    constexpr int kB[9] = {-1, 0, 1, 2, 3, 5, 8, 13, 21};
    // f x C when f > 0, 2 when f = 0, 1 when f < 0.
    constexpr int kBelow[9] = {1, 2, 3, 4, 6, 10, 16, 26, 42};
    struct TCase {
        const char* m_szWhat;
        int m_k, m_a, m_s;
        std::vector<int> m_running, m_done;
        int m_nForcingChecks, m_nBoundary, m_nBoundary2;
        int m_nExpected;
    };
    std::vector<TCase> cases = {
        {"slot 0 takes the default", 0, 0, 0, {0, 3}, {}, 0, 0, 0, 3},
        {"level 2 of 5: three below the deepest", 2, 5, 0, {0, 3}, {}, 0, 0, 0, kA[3]},
        {"one slot running takes the default", 0, 2, 3, {1}, {}, 0, 0, 0, kA[2]},
        {"no lower slot running (one done, one not started)", 0, 4, 3, {3, 5}, {1}, 0, 0, 0, kA[4]},
        {"at both boundaries", 0, 2, 3, {0, 3}, {}, 3, 0, 3, kB[2]},
        {"among the forcing checks", 0, 3, 3, {0, 3}, {}, 4, 0, 0, kBelow[3]},
        {"beyond the levels: slot 0", 1, 0, 0, {0, 3}, {}, 0, 0, 0, 6},
        {"beyond the levels: one slot running", 3, 2, 3, {1}, {}, 0, 0, 0, 6},
        {"beyond the levels: no lower slot running", 1, 0, 3, {3, 5}, {}, 0, 0, 0, 6},
        {"beyond the levels, below the boundary, beyond both", 1, 0, 3, {0, 3}, {}, 0, 4, 0, 2},
        {"beyond the levels, below the boundary, below the count", 3, 2, 3, {0, 3}, {}, 0, 4, 5, 2},
        {"beyond the levels, at the boundary, beyond both", 1, 0, 3, {0, 3}, {}, 0, 3, 0, -1},
        {"beyond the levels, at the boundary, below the count", 1, 0, 3, {0, 3}, {}, 0, 3, 5, 1},
    };
    for (int j = 0; j < 9; ++j) {
        cases.push_back({"beyond both boundaries", 0, j, 3, {0, 3}, {}, 0, 0, 0, kB[j]});
        cases.push_back({"below the count", 0, j, 3, {0, 3}, {}, 0, 0, 4, kBelow[j]});
    }
    for (const TCase& c : cases) {
        TFirstMoveScheduler scheduler(Root(), nullptr, 4);
        TSchedulerSlotsProbe::SetLevelAndSlots(scheduler, c.m_k, c.m_a, c.m_running, c.m_done);
        TSchedulerSlotsProbe::SetBoundaries(scheduler, c.m_nForcingChecks, c.m_nBoundary, c.m_nBoundary2);
        EXPECT_EQ(scheduler.GetSlotTimeFactor(static_cast<uint8_t>(c.m_s)), c.m_nExpected)
            << c.m_szWhat << " (k " << c.m_k << ", a " << c.m_a << ", s " << c.m_s << ")";
        TSchedulerSlotsProbe::ClearRunning(scheduler);
    }
}

// PickNextSlot over its rules: the patience threshold (10 x A by the level,
// 60 beyond the levels) where time slicing is active, and the scan of the
// running slots, in which a later slot replaces the choice when its patience
// times its distance weight (its distance + 2, + 4 beyond both boundaries)
// is below the choice's, up to the first slot that does not.
TEST_F(SchedulerTest, PickNextSlotFollowsPatienceAndDistance)
{
    struct TCase {
        const char* m_szWhat;
        bool m_bActive, m_bPatience;
        int m_k, m_a;
        std::vector<int> m_running;
        std::vector<uint32_t> m_patience;
        int m_nForcingChecks, m_nBoundary2;
        int m_nExpected;
    };
    const std::vector<TCase> cases = {
        {"threshold 10 x A[0] reached", true, true, 0, 0, {0, 1}, {30, 40}, 0, 8, -1},
        {"threshold 10 x A[0] not reached", true, true, 0, 0, {0, 1}, {29, 40}, 0, 8, 0},
        {"threshold 10 x A[2] reached", true, true, 1, 3, {0, 1}, {110, 120}, 0, 8, -1},
        {"threshold 10 x A[2] not reached", true, true, 1, 3, {0, 1}, {109, 500}, 0, 8, 0},
        {"beyond the levels: threshold 60 reached", true, true, 1, 0, {0, 1}, {70, 60}, 0, 8, -1},
        {"beyond the levels: threshold 60 not reached", true, true, 1, 0, {0, 1}, {59, 70}, 0, 8, 0},
        {"no threshold without patience", true, false, 0, 0, {0, 1}, {30, 40}, 0, 8, 0},
        {"no threshold where slicing is off", false, true, 0, 0, {0, 1}, {30, 40}, 0, 8, 0},
        {"nothing runs", true, true, 0, 0, {}, {}, 0, 8, -1},
        {"one slot runs", false, false, 0, 0, {3}, {0, 0, 0, 50}, 0, 8, 3},
        {"weight 3 replaces", false, false, 0, 0, {0, 1}, {30, 9}, 0, 8, 1},
        {"weight 3 does not replace", false, false, 0, 0, {0, 1}, {30, 10}, 0, 8, 0},
        {"beyond both boundaries: weight 5 replaces", false, false, 0, 0, {0, 1}, {30, 5}, 0, 1, 1},
        {"beyond both boundaries: weight 5 does not replace", false, false, 0, 0, {0, 1}, {30, 6}, 0, 1, 0},
        {"among the forcing checks: weight 3", false, false, 0, 0, {0, 1}, {30, 6}, 2, 1, 1},
        {"distance by index: weight 5 does not replace", false, false, 0, 0, {0, 3}, {30, 0, 0, 7}, 0, 8, 0},
        {"distance by index: weight 5 replaces", false, false, 0, 0, {0, 3}, {30, 0, 0, 5}, 0, 8, 3},
        {"distance from the choice", false, false, 0, 0, {0, 1, 2}, {100, 10, 3}, 0, 8, 2},
        {"the scan ends at a slot that does not replace", false, false, 0, 0, {0, 1, 2}, {30, 20, 1}, 0, 8, 0},
    };
    for (const TCase& c : cases) {
        auto pScheduler = c.m_bActive ? std::make_unique<TFirstMoveScheduler>(Root(), nullptr, 4, 0)
                                      : std::make_unique<TFirstMoveScheduler>(Root(), nullptr, 4);
        TSchedulerSlotsProbe::SetLevelAndSlots(*pScheduler, c.m_k, c.m_a, c.m_running, {});
        TSchedulerSlotsProbe::SetBoundaries(*pScheduler, c.m_nForcingChecks, 0, c.m_nBoundary2);
        TSchedulerSlotsProbe::SetPatience(*pScheduler, c.m_patience);
        EXPECT_EQ(pScheduler->PickNextSlot(c.m_bPatience), c.m_nExpected) << c.m_szWhat;
        TSchedulerSlotsProbe::ClearRunning(*pScheduler);
    }
}

// A slot beyond the boundaries behind a running one overruns its short
// budget: its patience grows by 3 at factor 0 (one scheduler level) and by 1
// at a negative factor (none).  And the parked slot below it is not resumed
// while it runs unparked.
TEST_F(SchedulerTest, ShortBudgetsRaiseThePatienceByThreeAndOne)
{
    struct TCase {
        uint8_t m_nLevels;
        int m_nFactor;
        uint32_t m_nPatience;
    };
    for (const TCase c : {TCase{1, 0, 3}, TCase{0, -1, 1}}) {
        m_problem.m_bySchedulerLevels = c.m_nLevels;
        g_script = {{kUntilReleased, 1}, {kUntilReleased, 1}};
        g_bReleased = false;
        TFirstMoveScheduler scheduler(Root(), nullptr, 1);
        scheduler.SetSlotSearch(&ScriptedStep);
        ASSERT_TRUE(Submit(scheduler, 0));
        EXPECT_EQ(scheduler.WaitForResults(0), SR_NOT_SEARCHED);
        ASSERT_TRUE(Submit(scheduler, 1));
        EXPECT_FALSE(scheduler.SetSlotHold(0, false, false));
        EXPECT_TRUE(scheduler.IsSlotParked(0));
        EXPECT_EQ(SolveStateOf(*scheduler.GetSlotNode(0)).m_nAbortLevel.load(), 1);
        EXPECT_EQ(scheduler.GetSlotTimeFactor(1), c.m_nFactor);
        EXPECT_EQ(scheduler.WaitForResults(1), SR_NOT_SEARCHED);
        EXPECT_EQ(scheduler.GetSlotPatience(1), c.m_nPatience) << "levels " << int{c.m_nLevels};
        g_bReleased = true;
    }
}

// Leading double and discovered checks count as forcing; a direct check or
// a quiet move ends the count, and a discovered check after it adds nothing.
// A check whose slot node cannot be made (the owner searches it itself)
// still counts, so the count goes on past it.
// The bishop on e4 screens the rook on e1 from the king on e8.
TEST_F(SchedulerTest, LeadingDoubleAndDiscoveredChecksCountAsForcing)
{
    TSearchRoot position{"4k3/8/8/8/4B3/8/8/R3R1K1 w - -", 15};
    TChessboard& root = position.Root();
    root.m_pProblem = &m_problem;
    SolveStateOf(root).m_pOwnerBoard = &root;
    struct TSubmission {
        const char* m_szMove;
        int m_nForcingChecks; // after it
        bool m_bNoSlotNode = false;
    };
    const std::vector<std::vector<TSubmission>> sequences = {
        {{"e4c6", 1}, {"e4d3", 2}, {"a1a8", 2}, {"e4c2", 2}}, // double, discovered, direct, discovered
        {{"a1a8", 0}, {"e4c6", 0}},                           // direct, double
        {{"g1g2", 0}, {"e4d3", 0}},                           // quiet, discovered
        {{"e4c6", 1, true}, {"e4d3", 2, true}, {"e4c2", 3}},  // no node for the first two
    };
    g_script.assign(4, TScript{0, 0});
    for (const auto& sequence : sequences) {
        TFirstMoveScheduler scheduler(root, nullptr, 4);
        scheduler.SetSlotSearch(&ScriptedStep);
        for (uint8_t i = 0; i < sequence.size(); ++i) {
            const std::string_view text = sequence[i].m_szMove;
            const auto from = ParseSquareName(text.substr(0, 2)), to = ParseSquareName(text.substr(2, 2));
            ASSERT_TRUE(from && to) << text;
            TMove moves[MOVE_LIST_SIZE];
            const int n = root.GenerateWhiteMovesFromSquare(*from, moves);
            TMove* pMove = std::find_if(moves, moves + n, [&](const TMove& m) { return m.m_to == *to; });
            ASSERT_NE(pMove, moves + n) << text;
            TChessboard& child = CopyToChildSlot(root);
            TMove move = *pMove;
            ASSERT_TRUE(child.MakeWhiteMove(move));
            child.m_lastMove.m_score = i;
            bool bRefused = false;
            g_nRefuseSlotNodes.store(sequence[i].m_bNoSlotNode ? 1 : 0);
            const bool bSubmitted = scheduler.SubmitTask(child, i, static_cast<uint8_t>(sequence.size()), bRefused);
            g_nRefuseSlotNodes.store(0);
            EXPECT_EQ(TSchedulerSlotsProbe::ForcingChecks(scheduler), sequence[i].m_nForcingChecks) << text;
            EXPECT_FALSE(bRefused) << text;
            if (sequence[i].m_bNoSlotNode) {
                EXPECT_FALSE(bSubmitted) << text;
                EXPECT_FALSE(scheduler.IsSlotDone(i)) << text;
                continue;
            }
            ASSERT_TRUE(bSubmitted) << text;
            ASSERT_TRUE(Eventually([&] { return scheduler.IsSlotDone(i); }));
            EXPECT_EQ(scheduler.WaitForResults(i), 0);
        }
    }
}

// A submission that a stop for every thread ends with no worker leaves no
// trace of a run: a slot that ran before does not look running again.
TEST_F(SchedulerTest, ASubmissionWithNoWorkerLeavesTheSlotNotRunning)
{
    g_script = {{0, 0}};
    TFirstMoveScheduler::ShutdownPool();
    SchedulerThreadPool.store(false);
    {
        TFirstMoveScheduler scheduler(Root(), nullptr, 4);
        ASSERT_NO_FATAL_FAILURE(RunSlotZeroToItsEnd(scheduler));
        ASSERT_TRUE(Eventually([] { return g_nSchedulerTasks.load() == 0u; }));

        ASSERT_TRUE(m_problem.SetCommand(CMD_STOP, ALL_WORKERS));
        g_nRefuseWorkerRecords.store(1);
        EXPECT_THROW(Submit(scheduler, 0), std::bad_alloc);
        g_nRefuseWorkerRecords.store(0);
        EXPECT_FALSE(TSchedulerSlotsProbe::IsRunning(scheduler, 0));
        EXPECT_EQ(scheduler.FirstRunningSlot(), -1);
        EXPECT_EQ(g_nSchedulerTasks.load(), 0u);
    }
    SchedulerThreadPool.store(true);
}

// Slot 0 on the main line keeps the problem's thread priority; a later
// slot, and slot 0 below a scheduler whose first running slot is parked,
// run two steps lower.
TEST_F(SchedulerTest, OnlyTheMainLineKeepsTheThreadPriority)
{
    using namespace platform;
    struct TCase {
        const char* m_szWhat;
        int m_nProblemPriority;
        bool m_bParent;
        bool m_bParentFirstParked; // the parent's slot 0 (its slot 1 runs unparked)
        int m_nSlot0, m_nSlot1;
    };
    const std::vector<TCase> cases = {
        {"no parent", THREAD_PRIORITY_NORMAL, false, false, THREAD_PRIORITY_NORMAL, THREAD_PRIORITY_LOWEST},
        {"parent on its first slot", THREAD_PRIORITY_BELOW_NORMAL, true, false, THREAD_PRIORITY_BELOW_NORMAL,
         THREAD_PRIORITY_IDLE},
        {"parent's first slot parked", THREAD_PRIORITY_NORMAL, true, true, THREAD_PRIORITY_LOWEST,
         THREAD_PRIORITY_LOWEST},
    };
    g_script = {{kUntilReleased, 0}, {kUntilReleased, 0}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.m_szWhat);
        m_problem.m_nThreadPriority = c.m_nProblemPriority;
        g_bReleased = false;
        TFirstMoveScheduler parent(Root(), nullptr, 4);
        if (c.m_bParent) {
            TSchedulerSlotsProbe::SetLevelAndSlots(parent, 1, 0, {0, 1}, {});
            TSchedulerSlotsProbe::SetParked(parent, 0, c.m_bParentFirstParked);
            TSchedulerSlotsProbe::SetParked(parent, 1, !c.m_bParentFirstParked);
        }
        {
            TFirstMoveScheduler scheduler(Root(), c.m_bParent ? &parent : nullptr, 4);
            scheduler.SetSlotSearch(&ScriptedStep);
            ASSERT_TRUE(Submit(scheduler, 0));
            ASSERT_TRUE(Submit(scheduler, 1));
            EXPECT_EQ(TSchedulerSlotsProbe::ThreadPriority(scheduler, 0), c.m_nSlot0);
            EXPECT_EQ(TSchedulerSlotsProbe::ThreadPriority(scheduler, 1), c.m_nSlot1);
            g_bReleased = true;
            ASSERT_TRUE(Eventually([&] { return scheduler.IsSlotDone(0) && scheduler.IsSlotDone(1); }));
        }
        TSchedulerSlotsProbe::ClearRunning(parent);
    }
}

// A pause of the whole scheduler parks its running slot; the resume lets it
// go on, and no submission happens while it is paused.
TEST_F(SchedulerTest, PauseAndResumeOfTheWholeScheduler)
{
    g_script = {{150, 1}};
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    scheduler.SetSlotSearch(&ScriptedStep);
    ASSERT_TRUE(Submit(scheduler, 0));
    EXPECT_TRUE(scheduler.SetHold(true));
    EXPECT_FALSE(scheduler.SetHold(true));
    EXPECT_TRUE(scheduler.IsSlotParked(0));
    EXPECT_EQ(SolveStateOf(*scheduler.GetSlotNode(0)).m_nAbortLevel.load(), 1);
    std::thread resume([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        scheduler.SetHold(false);
    });
    int8_t result = SR_NOT_SEARCHED;
    for (int round = 0; round < 100 && result == SR_NOT_SEARCHED; ++round)
        result = scheduler.WaitForResults(0);
    resume.join();
    EXPECT_EQ(result, 1);
}

// A stop that comes while the whole scheduler is paused ends the wait for a
// parked slot as soon as the slot's search has ended: the slot is not
// resumed (the pause refuses that), and the wait does not go round for good.
TEST_F(SchedulerTest, AStopDuringAPauseEndsTheWaitForAParkedSlot)
{
    g_script = {{kUntilReleased, 1}};
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    scheduler.SetSlotSearch(&ScriptedStep);
    ASSERT_TRUE(Submit(scheduler, 0));
    ASSERT_TRUE(scheduler.SetHold(true));
    ASSERT_TRUE(scheduler.IsSlotParked(0));
    ASSERT_TRUE(m_problem.SetCommand(CMD_STOP, ALL_WORKERS));

    std::atomic<bool> bWaiting{false};
    auto wait = std::async(std::launch::async, [&] {
        bWaiting = true;
        return scheduler.WaitForResults(0);
    });
    // The slot's search ends at the stop, as the real one does at its next
    // poll, once the wait has begun.
    const bool bStarted = Eventually([&] { return bWaiting.load(); });
    if (bStarted)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    g_bReleased = true;
    ASSERT_TRUE(bStarted);
    if (wait.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        std::fprintf(stderr, "AStopDuringAPauseEndsTheWaitForAParkedSlot: the wait never ended\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    EXPECT_EQ(wait.get(), 1);
    EXPECT_TRUE(scheduler.IsSlotDone(0));
    EXPECT_TRUE(scheduler.IsSlotParked(0));
}

// A stop is confirmed under the spin flag: one seen while a writer still
// holds the flag counts only as the writer leaves the block, here
// readdressed to another worker.
TEST_F(SchedulerTest, AStopCountsOnlyAsConfirmedUnderTheSpinFlag)
{
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    ASSERT_FALSE(scheduler.IsStopRequested());
    m_problem.LockSpin();
    m_problem.m_shSelector.store(ALL_WORKERS);
    m_problem.m_nCommand.store(CMD_STOP);
    auto stop = std::async(std::launch::async, [&] { return scheduler.IsStopRequested(); });
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    m_problem.m_shSelector.store(static_cast<int16_t>(SolveStateOf(Root()).m_nWorkerId + 1));
    m_problem.UnlockSpin();
    EXPECT_FALSE(stop.get());
    m_problem.Cancel();
    EXPECT_TRUE(scheduler.IsStopRequested());
}

namespace {

// Held, the search waits a while and then fails: the owner's budget has run
// out by then, and the owner waits out the pause for a result.
int8_t FailsAWhileAfterItIsHeldStep(TChessboard& node)
{
    const TSolveState& state = SolveStateOf(node);
    while (state.m_nAbortLevel.load() != 1) {
        if (state.m_nAbortLevel.load() >= 2)
            return 0;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    std::this_thread::sleep_for(std::chrono::seconds(1));
    throw std::runtime_error("broken invariant");
}

} // namespace

// A pause that comes early in the budget leaves most of the budget to wait
// for once the pause is over.  The search fails meanwhile: it stores no
// result, and the pause is never lifted, but its slot is done, and that ends
// the wait.
TEST_F(SchedulerTest, ASlotThatFailsDuringAPauseEndsTheWait)
{
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    scheduler.SetSlotSearch(&FailsAWhileAfterItIsHeldStep);
    ASSERT_TRUE(Submit(scheduler, 0));
    std::atomic<bool> bWaiting{false};
    int8_t result = SR_MATE;
    RunUnderWatchdog("ASlotThatFailsDuringAPauseEndsTheWait", [&] {
        auto wait = std::async(std::launch::async, [&] {
            bWaiting = true;
            return scheduler.WaitForResults(0);
        });
        // A third into the 600 ms budget.
        if (Eventually([&] { return bWaiting.load(); }))
            std::this_thread::sleep_for(std::chrono::milliseconds(200));
        scheduler.SetHold(true);
        result = wait.get();
    });
    EXPECT_EQ(result, SR_NOT_SEARCHED);
    EXPECT_TRUE(scheduler.IsSlotDone(0));
    EXPECT_TRUE(m_problem.m_bSearchFailed.load());
}

// A slot that has its node but no thread yet holds and resumes with the
// whole scheduler through its search node's abort level, so that its search
// starts paused while the scheduler is.
TEST_F(SchedulerTest, AWholeSchedulerHoldReachesASlotNotStarted)
{
    TFirstMoveScheduler scheduler(Root(), nullptr, 4);
    scheduler.SetSlotSearch(&ScriptedStep);
    TChessboard& child = CopyToChildSlot(Root());
    TMove move = m_moves.at(1);
    ASSERT_TRUE(child.MakeWhiteMove(move));
    TChessboard* pNode = TSchedulerSlotsProbe::InstallUnstartedSlot(scheduler, 1, child);
    ASSERT_NE(pNode, nullptr);
    ASSERT_EQ(SolveStateOf(*pNode).m_nAbortLevel.load(), 0);
    EXPECT_TRUE(scheduler.SetHold(true));
    EXPECT_EQ(SolveStateOf(*pNode).m_nAbortLevel.load(), 1);
    EXPECT_TRUE(scheduler.SetHold(false));
    EXPECT_EQ(SolveStateOf(*pNode).m_nAbortLevel.load(), 0);
}

// Pool threads are reused, newest first; with the pool off a finishing
// thread ends.
TEST_F(SchedulerTest, PoolReusesThreads)
{
    TFirstMoveScheduler::ShutdownPool();
    // The second slot works until released, so that its thread cannot
    // park again before the idle count is read.
    g_script = {{0, 0}, {kUntilReleased, 0}};
    {
        TFirstMoveScheduler scheduler(Root(), nullptr, 4);
        ASSERT_NO_FATAL_FAILURE(RunSlotZeroToItsEnd(scheduler));
        // The thread parks itself just after it reports.
        ASSERT_TRUE(Eventually([] { return CountIdleSchedulerWorkers() == 1u; }));
        ASSERT_TRUE(Submit(scheduler, 1));
        EXPECT_EQ(CountIdleSchedulerWorkers(), 0u);
        g_bReleased = true;
        ASSERT_TRUE(Eventually([&] { return scheduler.IsSlotDone(1); }));
        EXPECT_EQ(scheduler.WaitForResults(1), 0);
    }
    EXPECT_TRUE(Eventually([] { return CountIdleSchedulerWorkers() == 1u; }));

    // Without the pool a finishing thread ends instead of parking.
    TFirstMoveScheduler::ShutdownPool();
    EXPECT_EQ(CountIdleSchedulerWorkers(), 0u);
    SchedulerThreadPool.store(false);
    {
        TFirstMoveScheduler scheduler(Root(), nullptr, 4);
        ASSERT_NO_FATAL_FAILURE(RunSlotZeroToItsEnd(scheduler));
    }
    EXPECT_EQ(CountIdleSchedulerWorkers(), 0u);
    SchedulerThreadPool.store(true);
}

namespace {

// A stop that meets nested schedulers as they wind down.  The root's
// scheduler runs one slot, whose search hands a move to a middle scheduler;
// the middle slot's search keeps a scheduler of its own.  When the stop
// reaches the middle slot, the middle scheduler's owner closes it (the
// process-wide lock, then its own context's lock), and the middle slot's
// search closes its scheduler (the process-wide lock) while that owner
// still holds the lock.
struct TNestedStop {
    std::atomic<TFirstMoveScheduler*> m_pUpper{nullptr};
    std::atomic<TFirstMoveScheduler*> m_pMiddle{nullptr};
    std::atomic<TSolveState*> m_pUpperSlotState{nullptr};
    std::atomic<uint16_t> m_nMiddlePlies{0};
    std::atomic<bool> m_bLowerRunning{false};
    std::atomic<bool> m_bLowerAborted{false};
    std::atomic<bool> m_bSubmitted{false};
    std::atomic<int> m_nEnded{0};
};
TNestedStop g_nested;

// The node one ply below, in the node's own child slot.
TChessboard& PlyBelow(TChessboard& node)
{
    TChessboard& child = CopyToChildSlot(node);
    --child.m_shPliesLeft;
    return child;
}

// A scheduler of the node's own, made as the node's search would, with
// its slot 0 running `step` one ply below, made known through `pPublished`
// before the slot starts; none when the slot did not start.
std::unique_ptr<TFirstMoveScheduler> RunOneSlotBelow(TChessboard& node, TFirstMoveScheduler* pParent, TSlotSearch step,
                                                     std::atomic<TFirstMoveScheduler*>* pPublished = nullptr)
{
    auto pScheduler = std::make_unique<TFirstMoveScheduler>(node, pParent, 1);
    pScheduler->SetSlotSearch(step);
    if (pPublished)
        *pPublished = pScheduler.get();
    bool bRefused = false;
    if (!pScheduler->SubmitTask(PlyBelow(node), 0, 1, bRefused))
        return nullptr;
    return pScheduler;
}

// The same, kept in the node's context's table as a node's own scheduler
// is once its first slot runs.
std::unique_ptr<TFirstMoveScheduler> KeepOneSlotBelow(TChessboard& node, TFirstMoveScheduler* pParent, TSlotSearch step,
                                                      std::atomic<TFirstMoveScheduler*>& published)
{
    auto pScheduler = RunOneSlotBelow(node, pParent, step, &published);
    if (pScheduler) {
        TSolveState& state = SolveStateOf(node);
        std::lock_guard<platform::TCriticalSection> lock(state.m_csSchedulers);
        state.m_mapSchedulers[node.m_shPliesLeft] = pScheduler.get();
    }
    return pScheduler;
}

bool MiddleIsClosing()
{
    TSolveState& upper = *g_nested.m_pUpperSlotState.load();
    platform::TCriticalSection& process = TFirstMoveScheduler::ProcessLock();
    // The owner is in the middle of the close while it holds the lock.
    if (!process.TryEnter())
        return true;
    process.Leave();
    if (!upper.m_csSchedulers.TryEnter())
        return false;
    const bool bGone = upper.m_mapSchedulers.count(g_nested.m_nMiddlePlies.load()) == 0;
    upper.m_csSchedulers.Leave();
    return bGone;
}

int8_t LowerSlotStep(TChessboard& node)
{
    auto pOwn = std::make_unique<TFirstMoveScheduler>(node, g_nested.m_pMiddle.load(), 1);
    g_nested.m_bLowerRunning = true;
    while (SolveStateOf(node).m_nAbortLevel.load() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_nested.m_bLowerAborted = true;
    while (!MiddleIsClosing())
        std::this_thread::yield();
    pOwn.reset();
    g_nested.m_nEnded.fetch_add(1);
    return 0;
}

int8_t UpperSlotStep(TChessboard& node)
{
    TSolveState& state = SolveStateOf(node);
    auto pMiddle = std::make_unique<TFirstMoveScheduler>(node, g_nested.m_pUpper.load(), 1);
    pMiddle->SetSlotSearch(&LowerSlotStep);
    {
        std::lock_guard<platform::TCriticalSection> lock(state.m_csSchedulers);
        state.m_mapSchedulers[node.m_shPliesLeft] = pMiddle.get();
    }
    g_nested.m_pUpperSlotState = &state;
    g_nested.m_nMiddlePlies = static_cast<uint16_t>(node.m_shPliesLeft);
    g_nested.m_pMiddle = pMiddle.get();
    bool bRefused = false;
    g_nested.m_bSubmitted = pMiddle->SubmitTask(PlyBelow(node), 0, 1, bRefused);
    while (g_nested.m_bSubmitted && !g_nested.m_bLowerAborted)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pMiddle.reset();
    g_nested.m_nEnded.fetch_add(1);
    return 0;
}

} // namespace

// The teardown of a scheduler aborts the schedulers below and waits for its
// slots with no lock held: the lower searches that close their own
// schedulers as they wind down get the locks they need, and the stop ends.
TEST_F(SchedulerTest, AStopThroughNestedSchedulersEnds)
{
    g_nested.m_bLowerRunning = false;
    g_nested.m_bLowerAborted = false;
    g_nested.m_nEnded = 0;
    auto pUpper = StartSlotZero(&UpperSlotStep, g_nested.m_pUpper);
    ASSERT_TRUE(pUpper);
    ASSERT_TRUE(Eventually([] { return g_nested.m_bLowerRunning.load(); }));
    // The lower search may start before its submission has returned.
    ASSERT_TRUE(Eventually([] { return g_nested.m_bSubmitted.load(); }));

    // A hang is the failure: the watchdog ends the test program rather
    // than let it wait for good.
    auto teardown = std::async(std::launch::async, [&] { pUpper.reset(); });
    if (teardown.wait_for(std::chrono::minutes(2)) != std::future_status::ready) {
        std::fprintf(stderr, "AStopThroughNestedSchedulersEnds: the stop never ended\n");
        std::fflush(stderr);
        std::_Exit(1);
    }
    EXPECT_EQ(g_nested.m_nEnded.load(), 2);
    EXPECT_EQ(g_nSchedulerTasks.load(), 0u);
}

namespace {

// A child scheduler that closes while its parent's owner parks the slot
// whose search made it.  The child's slot records whether its abort, once
// raised, ever fell again.
struct TClosingChild {
    std::atomic<TFirstMoveScheduler*> m_pParent{nullptr};
    std::atomic<bool> m_bChildRunning{false};
    std::atomic<bool> m_bClose{false};
    std::atomic<bool> m_bAborted{false};
    std::atomic<bool> m_bHeld{false};
    std::atomic<bool> m_bLowered{false};
    std::atomic<const TSolveState*> m_pChildSlotState{nullptr};
};
TClosingChild* g_pClosing = nullptr;

int8_t ClosingChildSlotStep(TChessboard& node)
{
    const TSolveState& state = SolveStateOf(node);
    g_pClosing->m_pChildSlotState = &state;
    g_pClosing->m_bChildRunning = true;
    while (state.m_nAbortLevel.load() < 2)
        std::this_thread::yield();
    g_pClosing->m_bAborted = true;
    while (!g_pClosing->m_bHeld.load())
        if (state.m_nAbortLevel.load() < 2)
            g_pClosing->m_bLowered = true;
    return 0;
}

int8_t ParentSlotStep(TChessboard& node)
{
    auto pChild = RunOneSlotBelow(node, g_pClosing->m_pParent.load(), &ClosingChildSlotStep);
    if (!pChild)
        return -1;
    while (!g_pClosing->m_bClose.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pChild.reset();
    return 0;
}

} // namespace

// A closing scheduler leaves its parent's children first: a hold from the
// parent's owner would otherwise park the closing scheduler's slots, and
// lower the abort that the teardown has raised to a park.
TEST_F(SchedulerTest, AParentsHoldDoesNotLowerTheAbortsOfAClosingChild)
{
    TClosingChild closing;
    g_pClosing = &closing;
    auto pParent = StartSlotZero(&ParentSlotStep, g_pClosing->m_pParent);
    ASSERT_TRUE(pParent);
    ASSERT_TRUE(Eventually([] { return g_pClosing->m_bChildRunning.load(); }));
    g_pClosing->m_bClose = true;
    ASSERT_TRUE(Eventually([] { return g_pClosing->m_bAborted.load(); }));
    RunUnderWatchdog("AParentsHoldDoesNotLowerTheAbortsOfAClosingChild", [&] {
        pParent->SetSlotHold(0, true, false);
        // Seen at once as well: the teardown raises a lowered abort again.
        if (g_pClosing->m_pChildSlotState.load()->m_nAbortLevel.load() < 2)
            g_pClosing->m_bLowered = true;
        g_pClosing->m_bHeld = true;
        ASSERT_TRUE(Eventually([&] { return pParent->IsSlotDone(0); }));
        EXPECT_EQ(pParent->WaitForResults(0), 0);
        pParent.reset();
    });
    EXPECT_FALSE(g_pClosing->m_bLowered.load());
    EXPECT_EQ(g_nSchedulerTasks.load(), 0u);
}

namespace {

// Three schedulers, each kept by the search of the slot above: the upper at
// the root, the middle below the upper's slot, the lower below the middle's.
// The middle's owner parks its slot, and the hold reaches the lower
// scheduler's slot only after a teardown's first round has aborted it.
struct THoldAfterRound {
    std::atomic<TFirstMoveScheduler*> m_pUpper{nullptr};
    std::atomic<TFirstMoveScheduler*> m_pMiddle{nullptr};
    std::atomic<TFirstMoveScheduler*> m_pLower{nullptr};
    std::atomic<bool> m_bMiddleKept{false};
    std::atomic<bool> m_bLowerAwaited{false};
    std::atomic<bool> m_bHold{false};
    std::atomic<bool> m_bHeld{false};
};
THoldAfterRound* g_pLate = nullptr;

int8_t LateLowerSlotStep(TChessboard& node)
{
    const TSolveState& state = SolveStateOf(node);
    while (state.m_nAbortLevel.load() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return 0;
}

// The middle slot's search waits for its own slot as a node does, until it
// is stopped.
int8_t LateMiddleSlotStep(TChessboard& node)
{
    auto pLower = KeepOneSlotBelow(node, g_pLate->m_pMiddle.load(), &LateLowerSlotStep, g_pLate->m_pLower);
    if (!pLower)
        return -1;
    g_pLate->m_bLowerAwaited = true;
    while (pLower->WaitForResults(0) == SR_NOT_SEARCHED && !pLower->IsStopRequested()) {
    }
    pLower.reset();
    return 0;
}

int8_t LateUpperSlotStep(TChessboard& node)
{
    const TSolveState& state = SolveStateOf(node);
    auto pMiddle = KeepOneSlotBelow(node, g_pLate->m_pUpper.load(), &LateMiddleSlotStep, g_pLate->m_pMiddle);
    if (!pMiddle)
        return -1;
    g_pLate->m_bMiddleKept = true;
    while (!g_pLate->m_bHold.load())
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pMiddle->SetSlotHold(0, true, false);
    g_pLate->m_bHeld = true;
    while (state.m_nAbortLevel.load() < 2)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    pMiddle.reset();
    return 0;
}

bool IsProcessLockHeld()
{
    platform::TCriticalSection& process = TFirstMoveScheduler::ProcessLock();
    if (!process.TryEnter())
        return true;
    process.Leave();
    return false;
}

} // namespace

// A teardown's aborts reach the searches below it in every round, not only
// in its first: a hold passed down after the first round parks a search
// there, and a later round must raise it again, or the teardown waits for
// that search for good.
TEST_F(SchedulerTest, ATeardownEndsWhenAHoldParksASearchBelowAfterItsFirstRound)
{
    THoldAfterRound late;
    g_pLate = &late;
    auto pUpper = StartSlotZero(&LateUpperSlotStep, late.m_pUpper);
    ASSERT_TRUE(pUpper);
    ASSERT_TRUE(Eventually([&] { return late.m_bMiddleKept.load() && late.m_bLowerAwaited.load(); }));
    // The hold comes down to the lower slot's lock and waits there while
    // the round runs; its sender keeps the process-wide lock meanwhile.
    platform::TCriticalSection& gate = TSchedulerSlotsProbe::SlotLock(*late.m_pLower.load());
    gate.Enter();
    late.m_bHold = true;
    ASSERT_TRUE(Eventually(IsProcessLockHeld));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    TSchedulerSlotsProbe::AbortRound(*pUpper);
    gate.Leave();
    ASSERT_TRUE(Eventually([&] { return late.m_bHeld.load(); }));
    RunUnderWatchdog("ATeardownEndsWhenAHoldParksASearchBelowAfterItsFirstRound", [&] { pUpper.reset(); });
    EXPECT_EQ(g_nSchedulerTasks.load(), 0u);
}

// The level count from options and problems stays within the time tables.
TEST(SchedulerLevels, ClampedToTheTables)
{
    EXPECT_EQ(ClampSchedulerLevels(-3), 0);
    EXPECT_EQ(ClampSchedulerLevels(6), 6);
    EXPECT_EQ(ClampSchedulerLevels(200), 9);
}
