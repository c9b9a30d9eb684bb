// The multithreaded driver's own rules around its workers: the levels of a
// lone queen against a rook, the console's seconds line.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <thread>

#include "SolvingFixtures.h"
#include "board/node/ChessException.h"
#include "board/node/SpecialHeuristics.h"
#include "search/main/RootWorkers.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "solving/ScopedRestore.h"
#include "solving/SolveWatchdog.h"

using namespace solving_test;

namespace {

// The levels problem 1 keeps through a two-thread solve under a mask, its
// quick mode as given.
uint8_t LevelsAfterTheSolve(const std::string& fen, bool bSafeMode)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n FEN: " + fen + "\n}\n");
    TChessProblem& problem = *collection.Find(1);
    SolveOnTwoThreads(collection, SH_KEEPKINGONTHEEDGE, [&](TChessboard&) {
        problem.m_byLevels = 2;
        problem.m_bSafeMode = bSafeMode ? 1 : 0;
    });
    return problem.m_byLevels;
}

} // namespace

// White's queen alone against one black rook is solved on one level in
// quick mode; any other black officer, or safe mode, keeps the two.
TEST(MultithreadedDriver, AQueenAgainstOneRookKeepsOneLevelInQuickMode)
{
    const struct {
        const char* fen;
        bool bSafeMode;
        uint8_t levels;
    } cases[] = {
        {"8/7k/8/8/8/8/1r6/K2Q4", false, 1},
        {"8/7k/8/8/8/8/1r6/K2Q4", true, 2},
        {"8/7k/8/8/8/8/1r4b1/K2Q4", false, 2},
        {"8/7k/8/8/8/8/1r6/K2QR3", false, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(LevelsAfterTheSolve(c.fen, c.bSafeMode), c.levels) << c.fen << " safe " << c.bSafeMode;
}

// With a window the driver writes its seconds line only while a time limit
// runs.
TEST(MultithreadedDriver, TheSecondsLineWithAWindowOnlyUnderATimeLimit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under the sanitizers the preparation outlasts the limit before the first second";
#endif
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n");
    // The limit leaves the first second's line time to be written.
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, 2u);
    testing::internal::CaptureStderr();
    std::atomic<bool> bTimedOut{false};
    SolveOnTwoThreads(collection, 0, {}, &bTimedOut);
    const std::string err = testing::internal::GetCapturedStderr();
    EXPECT_TRUE(bTimedOut.load());
    EXPECT_NE(err.find("1... 1 sec(s)...     \r"), std::string::npos) << err;
}

// The time limit: passed only when one is set and its milliseconds (with the
// time spent in the heuristics dialog) are over, never while the problem is
// paused as a whole, runs without a limit or has its heuristics dialog open.
TEST(MultithreadedDriver, TheTimeLimitPassesOnlyWhenItCounts)
{
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, 2u);
    TRestoreAtomicOnExit<uint64_t> dialog(g_nHeuristicsDialogMs, 0u);
    const struct {
        uint32_t limitSec;
        uint64_t dialogMs;
        uint64_t elapsedMs;
        uint8_t command;
        int16_t selector;
        uint8_t bNoLimit;
        uint8_t bDialogOpen;
        bool bPassed;
    } cases[] = {
        {2, 0, 2001, CMD_RUN, ALL_WORKERS, 0, 0, true},
        {2, 0, 2000, CMD_RUN, ALL_WORKERS, 0, 0, false},
        {2, 500, 2400, CMD_RUN, ALL_WORKERS, 0, 0, false},
        {2, 500, 2501, CMD_RUN, ALL_WORKERS, 0, 0, true},
        {NO_SOLVE_TIME_LIMIT, 0, UINT64_MAX - 1, CMD_RUN, ALL_WORKERS, 0, 0, false},
        {2, 0, 5000, CMD_PAUSE, ALL_WORKERS, 0, 0, false},
        {2, 0, 5000, CMD_PAUSE, 1, 0, 0, true},
        {2, 0, 5000, CMD_RUN, ALL_WORKERS, 1, 0, false},
        {2, 0, 5000, CMD_RUN, ALL_WORKERS, 0, 1, false},
    };
    for (const auto& c : cases) {
        TProblemCollection collection;
        LoadText(collection, "UTF-8\n1 #2\n{\n FEN: 8/8/8/8/8/5K1k/8/6Q1\n}\n");
        TChessProblem& problem = *collection.Find(1);
        g_nSolveTimeLimitSec.store(c.limitSec);
        g_nHeuristicsDialogMs.store(c.dialogMs);
        problem.m_nCommand.store(c.command);
        problem.m_shSelector.store(c.selector);
        problem.m_bNoTimeLimit.store(c.bNoLimit);
        problem.m_bHeuristicsDialogOpen.store(c.bDialogOpen);
        EXPECT_EQ(IsSolveTimeLimitPassed(problem, c.elapsedMs), c.bPassed)
            << c.limitSec << " " << c.dialogMs << " " << c.elapsedMs << " " << int(c.command) << " " << c.selector;
    }
}

// With no watchdog beside it the driver keeps the limit itself: its
// workers are stopped soon after the limit, the problem's stop request is
// set and the caller's timed-out flag tells why.
TEST(MultithreadedDriver, TheDriverStopsItsWorkersAtTheTimeLimit)
{
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    GTEST_SKIP() << "under the sanitizers the preparation outlasts the limit";
#endif
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n");
    TRestoreAtomicOnExit<uint32_t> limit(g_nSolveTimeLimitSec, 1u);
    TRestoreAtomicOnExit<uint64_t> dialog(g_nHeuristicsDialogMs, 0u);
    std::atomic<bool> bTimedOut{false};
    SolveOnTwoThreads(collection, 0, {}, &bTimedOut);
    EXPECT_TRUE(bTimedOut.load());
    EXPECT_EQ(collection.Find(1)->m_bStopRequested.load(), 1);
}

namespace {

// What the progress callback saw of a solve: whether a search line was
// reported ended before the root's first report, the key it came with, and
// the first moves the root's entry showed at that report.
struct TRootReports {
    TChessboard* pRoot = nullptr;
    bool bEndedBeforeRoot = false;
    uint64_t endedKey = 0;
    int nRootReports = 0;
    int nShownMoves = -1;
    bool bRootFresh = false;
};
TRootReports g_Reports;

void RecordRootReports(TChessboard* pNode, uint64_t threadKey)
{
    if (!pNode) {
        if (g_Reports.nRootReports == 0) {
            g_Reports.bEndedBeforeRoot = true;
            g_Reports.endedKey = threadKey;
        }
        return;
    }
    if (pNode != g_Reports.pRoot || g_Reports.nRootReports++ > 0)
        return;
    const TSolveState& st = SolveStateOf(*pNode);
    const uint16_t plies = static_cast<uint16_t>(pNode->m_shPliesLeft);
    g_Reports.nShownMoves = st.m_PlyMoveList[plies].Get() ? st.m_PlyMoveCount[plies].Get() : -1;
    g_Reports.bRootFresh = (pNode->m_kingFlags & KF_FRESH) != 0;
    // The workers are not needed here.
    pNode->m_pProblem->m_nCommand.store(CMD_STOP);
}

} // namespace

// Before the workers start, a deep root's precheck search tells the display
// its line ended (keyed by the root context's node array), and the root's
// report shows the first moves left to the workers.
TEST(MultithreadedDriver, TheRootReportFollowsTheEndOfThePrecheckLine)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #11\n{\n FEN: 8/8/8/4k3/8/8/8/K6R\n}\n");
    g_Reports = {};
    SetProgressCallback(&RecordRootReports);
    SolveOnTwoThreads(collection, 0, [](TChessboard& start) { g_Reports.pRoot = &start; });
    SetProgressCallback(nullptr);
    ASSERT_EQ(g_Reports.nRootReports, 1);
    EXPECT_TRUE(g_Reports.bEndedBeforeRoot);
    EXPECT_EQ(g_Reports.endedKey, reinterpret_cast<uint64_t>(SearchContextOf(*g_Reports.pRoot).m_pBoards));
    // Some of Kb1, Kb2, Ka2 and the rook's fourteen moves.
    EXPECT_GT(g_Reports.nShownMoves, 0);
    EXPECT_LE(g_Reports.nShownMoves, 17);
}

// Keys the preparation proved stand even when the workers never run: the
// solve that stops before them answers a mate with those keys, not "no mate".
TEST(MultithreadedDriver, KeysProvedBeforeTheWorkersMakeTheResultAMate)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n FEN: 7k/8/6K1/8/8/8/8/1Q6\n}\n");
    TChessProblem& problem = *collection.Find(1);
    g_Reports = {};
    SetProgressCallback(&RecordRootReports);
    const TTwoThreadSolve solve = SolveOnTwoThreads(collection, 0, [&](TChessboard& start) {
        g_Reports.pRoot = &start;
        problem.m_byMode = MODE_ALL_SOLUTIONS;
    });
    SetProgressCallback(nullptr);
    ASSERT_EQ(g_Reports.nRootReports, 1);
    ASSERT_FALSE(solve.keys.empty());
    EXPECT_EQ(solve.result, SR_MATE);
}

// The root the workers are handed is marked as one on which no move has been
// made, whatever the preparation left of that mark.
TEST(MultithreadedDriver, TheWorkersRootIsMarkedFresh)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n FEN: 7k/8/6K1/8/8/8/8/1Q6\n}\n");
    g_Reports = {};
    SetProgressCallback(&RecordRootReports);
    SolveOnTwoThreads(collection, 0, [&](TChessboard& start) {
        g_Reports.pRoot = &start;
        start.m_kingFlags = static_cast<uint16_t>(start.m_kingFlags & ~KF_FRESH);
        // Past the key the preparation proves, up to the workers.
        collection.Find(1)->m_byMode = MODE_ALL_SOLUTIONS;
    });
    SetProgressCallback(nullptr);
    ASSERT_EQ(g_Reports.nRootReports, 1);
    EXPECT_TRUE(g_Reports.bRootFresh);
}

// Worker arrays that cannot be made are the user's "Out of memory.", raised
// before any worker starts and without a stop left on the problem.
TEST(MultithreadedDriver, WorkerArraysThatCannotBeMadeAreOutOfMemory)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #4\n{\n FEN: 3r4/2R1P2N/p3Bp2/K2PkP2/1P5P/2p1P3/pBp1R3/Q2N4\n}\n");
    TChessProblem& problem = *collection.Find(1);
    TRestoreAtomicOnExit<bool> refuse(g_bRefuseWorkerArrays, true);
    std::string message;
    try {
        SolveOnTwoThreads(collection, 0);
    } catch (const ChessException& e) {
        message = e.what();
    }
    EXPECT_EQ(message, "Out of memory.");
    EXPECT_EQ(problem.m_byFinishedThreads.load(), 0);
    EXPECT_EQ(problem.m_nCommand.load(), CMD_RUN);
}

namespace {

// The most root solves and search threads a progress report saw running.
std::atomic<int64_t> g_nMostRootSolves{0};
std::atomic<int64_t> g_nMostSearchThreads{0};

void NoteRunningCounts(TChessboard* node, uint64_t)
{
    if (node == nullptr)
        return;
    int64_t seen = g_nMostRootSolves.load();
    while (seen < g_nRunningRootSolves.load() && !g_nMostRootSolves.compare_exchange_weak(seen, g_nRunningRootSolves.load())) {
    }
    seen = g_nMostSearchThreads.load();
    while (seen < g_nRunningSearchThreads.load() &&
           !g_nMostSearchThreads.compare_exchange_weak(seen, g_nRunningSearchThreads.load())) {
    }
}

} // namespace

// Each worker counts as a running root solve and search thread while it
// runs (the main search sizes its extra levels by them), and leaves both
// counts as it found them.
TEST(MultithreadedDriver, EachWorkerCountsAsARunningRootSolve)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #4\n{\n FEN: 3r4/2R1P2N/p3Bp2/K2PkP2/1P5P/2p1P3/pBp1R3/Q2N4\n}\n");
    const int64_t rootSolves = g_nRunningRootSolves.load();
    const int64_t searchThreads = g_nRunningSearchThreads.load();
    g_nMostRootSolves.store(0);
    g_nMostSearchThreads.store(0);
    SetProgressCallback(&NoteRunningCounts);
    const TTwoThreadSolve solve = SolveOnTwoThreads(collection, 0);
    SetProgressCallback(nullptr);
    ASSERT_GE(solve.threads, 2);
    EXPECT_EQ(solve.result, SR_MATE);
    EXPECT_GE(g_nMostRootSolves.load(), rootSolves + 1);
    EXPECT_GE(g_nMostSearchThreads.load(), searchThreads + 1);
    EXPECT_EQ(g_nRunningRootSolves.load(), rootSolves);
    EXPECT_EQ(g_nRunningSearchThreads.load(), searchThreads);
}

// "Stop after 2, 3 or 4 solutions" counts every distinct key of the solve,
// those proved before the workers start as well as the workers' own, also
// when no found-move callback is installed (a console or regression run).
// Counting the workers' keys alone would carry the solve past the stop and
// report one key more than asked for.  Here Ra1-h1 mates in two, which the
// register shortcut proves before the workers; the other keys need three.
TEST(MultithreadedDriver, KeysProvedBeforeTheWorkersCountTowardsTheStopAfterSolutions)
{
    const char* const placement = "6k1/8/5K2/8/8/8/8/R7";
    TSearchRoot shorter(std::string(placement) + " w - - 0 1", 3), reference(std::string(placement) + " w - - 0 1", 5);
    const std::vector<std::string> early = KeyTexts(test_support::OracleMatingKeys(shorter.Root(), 2));
    const std::vector<std::string> keys = KeyTexts(test_support::OracleMatingKeys(reference.Root(), 3));
    ASSERT_EQ(early, std::vector<std::string>{"a1h1"});
    ASSERT_GT(keys.size(), 5u);
    const struct {
        const char* option;
        size_t stop;
    } cases[] = {{"StopOnDual", 2}, {"StopOn3Sol", 3}, {"StopOn4Sol", 4}};
    for (const auto& c : cases) {
        TProblemCollection collection;
        LoadText(collection, std::string("UTF-8\n1 #3 AllSolutions ") + c.option + "\n{\n FEN: " + placement + "\n}\n");
        TChessProblem& problem = *collection.Find(1);
        ASSERT_EQ(problem.m_pfnFoundMove, nullptr);
        // One worker: the keys come one at a time, and the stop follows the
        // key that reaches it before any other search can end.
        const TTwoThreadSolve solve = SolveOnTwoThreads(
            collection, 0, [](TChessboard& start) { static_cast<TMultithreadedChessboard&>(start).m_shThreads = 1; });
        EXPECT_EQ(solve.result, SR_MATE) << c.option;
        const std::vector<std::string>& found = solve.keys;
        EXPECT_EQ(found.size(), c.stop) << c.option;
        EXPECT_NE(std::find(found.begin(), found.end(), "a1h1"), found.end()) << c.option;
        for (const std::string& key : found)
            EXPECT_NE(std::find(keys.begin(), keys.end(), key), keys.end()) << c.option << " " << key;
    }
}

namespace {

std::atomic<std::thread::id> g_DriverThread;

void FailOnAWorker(TChessboard*, uint64_t)
{
    if (std::this_thread::get_id() != g_DriverThread.load())
        throw std::runtime_error("a worker's search failed");
}

} // namespace

// A failure thrown inside a root worker's search fails the solve with its
// text on the driver's thread, after every worker has ended: never an end of
// the program, never a verdict.
TEST(MultithreadedDriver, AWorkersFailureFailsTheSolve)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n");
    g_DriverThread.store(std::this_thread::get_id());
    const TProgressCallback saved = g_pProgressCallback.load();
    SetProgressCallback(&FailOnAWorker);
    try {
        SolveOnTwoThreads(collection, 0);
        ADD_FAILURE() << "the solve gave a verdict";
    } catch (const std::runtime_error& e) {
        EXPECT_STREQ(e.what(), "a worker's search failed");
    }
    SetProgressCallback(saved);
}
