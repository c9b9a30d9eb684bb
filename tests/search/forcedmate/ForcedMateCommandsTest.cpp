// The user's commands reach every worker of a forced-mate solve on fifteen
// threads: a pause holds them all until it is lifted, a jump is carried out
// and withdrawn while the search goes on, and a stop ends the solve unproved
// with nothing stored after it.

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

#include "search/ForcedMateFixtures.h"
#include "board/node/SpecialHeuristics.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "search/main/LevelThreads.h"
#include "search/runtime/CommandControl.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "settings/ProcessorCounts.h"
#include "board/makers/HeurParams.h"

namespace {

using TClock = std::chrono::steady_clock;

// Every progress report of a forced-mate node (the nodes eleven plies from
// the end report, workers' nodes included): the search is moving on.
std::atomic<uint64_t> g_nReports{0};
void CountReport(TChessboard* node, uint64_t)
{
    if (node)
        g_nReports.fetch_add(1);
}

// Generous: a sanitizer build on a busy machine can take a minute to open
// the workers' levels.
bool WaitFor(const std::function<bool()>& done, std::chrono::milliseconds limit = std::chrono::seconds(240))
{
    const auto end = TClock::now() + limit;
    while (!done()) {
        if (TClock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
    return true;
}

// The reports have not moved for the window (within the limit).
bool ReportsStand(std::chrono::milliseconds window, std::chrono::milliseconds limit)
{
    const auto end = TClock::now() + limit;
    uint64_t seen = g_nReports.load();
    auto since = TClock::now();
    while (TClock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        const uint64_t now = g_nReports.load();
        if (now != seen) {
            seen = now;
            since = TClock::now();
        } else if (TClock::now() - since >= window) {
            return true;
        }
    }
    return false;
}

// White's queen and rooks against Black's queen and rook, the king behind
// its pawns: threats of mate everywhere, so that the run of kind 5 ("#2")
// searches for seconds, one thread level for each of Black's replies.
constexpr const char* kFen = "3qr1k1/5ppp/8/8/8/8/2Q2PPP/1R2R1K1 w - - 0 1";
constexpr int kPlies = 15;
const TMove kFirstMove{10, 24, 0, 0}; // Qc2-a4

struct ForcedMateCommandsOnFifteenThreads : ::testing::Test {
    ffm_test::TRegisterProblem registerProblem{kPlies, 2};
    TSearchProblem& problem = registerProblem.problem;
    TSearchRoot position{kFen, kPlies};
    TChessboard& root = position.Root();
    std::atomic<int> result{-1};
    std::thread run;

    void SetUp() override
    {
        NumberOfThreads.store(15);
        registerProblem.Attach(root);
        root.m_specialHeuristics = SH_FINDFORCEDMATE;
        root.m_heurParams = ComputeHeurParams(root);
        TSolveState& st = SolveStateOf(root);
        st.m_nFFMKind = 5;
        st.m_nLevelThreads = 15;
        g_nReports = 0;
        SetProgressCallback(&CountReport);
    }
    void TearDown() override
    {
        problem.Cancel();
        if (run.joinable())
            run.join();
        SetProgressCallback(nullptr);
    }
    void Start()
    {
        const uint64_t levels = g_nFFMThreadLevels.load();
        run = std::thread([this] { result.store(RunFirstFindForcedMate(root, kFirstMove, false)); });
        ASSERT_TRUE(WaitFor([&] { return g_nFFMThreadLevels.load() > levels && g_nReports.load() > 20; }))
            << "no thread level reported";
    }
    void PostJump(uint16_t plies)
    {
        problem.LockSpin();
        problem.m_wSavedCommand = problem.m_nCommand.load();
        problem.m_shSavedSelector = problem.m_shSelector.load();
        problem.m_shSelector.store(ALL_WORKERS);
        problem.m_wJumpLevel = plies;
        problem.m_byJumpManner = 1;
        problem.m_nCommand.store(CMD_JUMP);
        problem.UnlockSpin();
    }
};

} // namespace

TEST_F(ForcedMateCommandsOnFifteenThreads, PauseJumpAndStopReachEveryWorker)
{
    Start();
    // A pause holds every worker: the reports stand still, the run waits.
    problem.m_shSelector.store(ALL_WORKERS);
    problem.m_nCommand.store(CMD_PAUSE);
    ASSERT_TRUE(ReportsStand(std::chrono::milliseconds(300), std::chrono::seconds(30))) << "a worker went on while paused";
    EXPECT_EQ(result.load(), -1);
    // Lifted, the search goes on.
    const uint64_t paused = g_nReports.load();
    problem.m_nCommand.store(CMD_RUN);
    ASSERT_TRUE(WaitFor([&] { return g_nReports.load() > paused; })) << "the search did not resume";

    // A jump aimed at a White level of the workers is carried out there and
    // withdrawn: the command in force before it comes back, and the search
    // goes on.
    PostJump(11);
    ASSERT_TRUE(WaitFor([&] { return problem.m_nCommand.load() == CMD_RUN; })) << "the jump was never withdrawn";
    const uint64_t jumped = g_nReports.load();
    ASSERT_TRUE(WaitFor([&] { return g_nReports.load() > jumped; })) << "the search ended with the jump";
    EXPECT_EQ(result.load(), -1);

    // A stop ends the solve: the first move is not proved, and no thread
    // level stores a result after it.
    const uint32_t keptBefore = problem.m_TempRegister->GetSecondaryCount();
    problem.Cancel();
    run.join();
    EXPECT_EQ(result.load(), 0);
    EXPECT_EQ(problem.m_TempRegister->GetSecondaryCount(), keptBefore);
    EXPECT_FALSE(problem.m_bSearchFailed.load());
}

// After a reply's search a White node withdraws a jump aimed below it when
// the jump is for every thread, for the node's own or for a worker the node
// starts at its level; never one aimed at the node itself, one for another
// thread, or a stop that has replaced it.
TEST(ForcedMateCommands, AnsweredJumpIsWithdrawnForTheNodeAndItsWorkers)
{
    struct TCase {
        int16_t selector;
        uint16_t jumpLevel;
        uint8_t levels; // the problem's multithreading levels
        uint8_t command;
        bool withdrawn;
    };
    // The node: nine plies at the root, thread 0, whose first worker is 1.
    const TCase cases[] = {
        {ALL_WORKERS, 7, 1, CMD_JUMP, true}, {0, 7, 1, CMD_JUMP, true},  {1, 7, 1, CMD_JUMP, true},
        {1, 7, 0, CMD_JUMP, false},          {2, 7, 1, CMD_JUMP, false}, {ALL_WORKERS, 9, 1, CMD_JUMP, false},
        {ALL_WORKERS, 7, 1, CMD_STOP, false},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << c.selector << " " << c.jumpLevel << " " << int(c.levels) << " "
                                        << int(c.command));
        TSearchProblem problem;
        problem.m_byLevels = c.levels;
        TSearchRoot position("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 9);
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        problem.m_wSavedCommand = CMD_PAUSE;
        problem.m_shSavedSelector = 3;
        problem.m_wJumpLevel = c.jumpLevel;
        problem.m_shSelector.store(c.selector);
        problem.m_nCommand.store(c.command);
        EXPECT_EQ(WithdrawAnsweredJump(node), c.withdrawn);
        EXPECT_EQ(problem.m_nCommand.load(), c.withdrawn ? CMD_PAUSE : c.command);
        EXPECT_EQ(problem.m_shSelector.load(), c.withdrawn ? 3 : c.selector);
    }
}

// The withdrawal puts the saved command back only over the jump it answers.
// What the user posts while the node waits for the flag is kept: a pause,
// where writing the saved run back would lose it and let the search go on,
// and the jump addressed anew to another thread, which that thread has yet
// to carry out.
TEST(ForcedMateCommands, ACommandPostedOverTheJumpIsNotOverwrittenByItsWithdrawal)
{
    struct TCase {
        const char* name;
        uint8_t command;
        int16_t selector;
    } const cases[] = {
        {"a pause for every thread", CMD_PAUSE, ALL_WORKERS},
        {"the jump addressed to thread 5", CMD_JUMP, 5},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.name);
        TSearchProblem problem;
        TSearchRoot position("4k3/8/8/8/8/8/8/R3K3 w - - 0 1", 9);
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        problem.m_wSavedCommand = CMD_RUN;
        problem.m_shSavedSelector = ALL_WORKERS;
        problem.m_wJumpLevel = 7;
        problem.m_shSelector.store(ALL_WORKERS);
        problem.m_nCommand.store(CMD_JUMP);
        // The user's side holds the flag: the node sees the jump unlocked
        // and then waits for the flag, under which the new order is posted.
        problem.LockSpin();
        std::atomic<int> withdrawn{-1};
        std::thread node_thread([&] { withdrawn.store(WithdrawAnsweredJump(node) ? 1 : 0); });
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        problem.m_nCommand.store(c.command);
        problem.m_shSelector.store(c.selector);
        problem.UnlockSpin();
        node_thread.join();
        EXPECT_EQ(withdrawn.load(), 0);
        EXPECT_EQ(problem.m_nCommand.load(), c.command);
        EXPECT_EQ(problem.m_shSelector.load(), c.selector);
    }
}

