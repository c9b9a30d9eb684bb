#include <gtest/gtest.h>

#include <tuple>
#include <vector>

#include <utility>

#include <array>
#include <atomic>
#include <chrono>
#include <set>
#include <type_traits>
#include <thread>

#include "platform/Ticks.h"
#include "search/ShortTestSupport.h"
#include "search/main/LevelThreads.h"
#include "search/main/MainSearchServices.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "settings/ProcessorCounts.h"

namespace {

using Clock = std::chrono::steady_clock;

// What the scripted worker search does with move i of the shared list.
struct TMoveScript {
    int m_nWorkMs = 0;
    int8_t m_nResult = 0;
    int16_t m_nNeededDepth = 0;
    bool m_bClaimStop = false; // the search claimed a stop for its worker
    int m_nUnwindMs = 0;       // how long the search takes to end once stopped
    bool m_bMateWhenStopped = false; // a proof completes just as the stop comes
};
// A move that works until a stop ends it; the time only guards against a
// hang, and a worker that runs into it is not counted as stopped.
constexpr int kUntilStopped = 120000;
std::array<TMoveScript, 64> g_moves;
std::array<std::atomic<int>, 64> g_nHandedOut;
std::atomic<int> g_nSearching{0};
std::atomic<int> g_nOnAMove{0}; // workers searching a move of the list
std::atomic<int> g_nStopped{0}; // searches a stop ended
std::atomic<int> g_nSawLastWorker{0};
std::mutex g_mtxWorkers;
std::set<int16_t> g_WorkerIds;
// While set, the worker on move 0 goes on working past its scripted time, so
// that a test can watch the level while that one worker still runs.
std::atomic<bool> g_bHoldMoveZero{false};
// The kind the records of a scripted forced-mate level carry.
std::atomic<uint8_t> g_nForcedMateKind{0};

bool Aborted(const TChessboard& node)
{
    const TSolveState& s = SolveStateOf(node);
    return s.m_nAbortLevel.load() >= 2 || node.m_pProblem->StopAppliesTo(s.m_nWorkerId);
}

// Draws moves until the list is empty; each works its scripted time (in
// 1 ms steps, watching for a stop) and the best answer is kept.
int8_t ScriptedWorker(TChessboard& node)
{
    TSolveState& s = SolveStateOf(node);
    {
        std::lock_guard<std::mutex> lock(g_mtxWorkers);
        g_WorkerIds.insert(s.m_nWorkerId);
    }
    g_nSearching.fetch_add(1);
    int8_t result = SR_NO_MATE;
    for (uint8_t i = s.m_pSharedList->GetNextMoveIndex(); i < s.m_pSharedList->m_nCount;
         i = s.m_pSharedList->GetNextMoveIndex()) {
        g_nHandedOut[i].fetch_add(1);
        g_nOnAMove.fetch_add(1);
        const TMoveScript script = g_moves[i];
        if (script.m_bClaimStop)
            s.m_bStopClaimed.store(1);
        for (int ms = 0; ms < script.m_nWorkMs || (i == 0 && g_bHoldMoveZero.load()); ++ms) {
            if (Aborted(node)) {
                std::this_thread::sleep_for(std::chrono::milliseconds(script.m_nUnwindMs));
                g_nStopped.fetch_add(1);
                g_nOnAMove.fetch_sub(1);
                g_nSearching.fetch_sub(1);
                return script.m_bMateWhenStopped ? SR_MATE : result;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        g_nOnAMove.fetch_sub(1);
        if (script.m_nResult == SR_MATE) {
            result = SR_MATE;
            break;
        }
        result = std::min<int8_t>(result, script.m_nResult);
        // One worker may draw every move (the other thread starting late):
        // each repetition answer still raises the needed depth, in the
        // node's own entry one above its plies, as the node's steps do.
        if (script.m_nResult == SR_DEPTH_PROBLEM) {
            int16_t& need = s.m_NeededDepth[node.m_shPliesLeft + 1];
            need = std::max(need, script.m_nNeededDepth);
        }
    }
    // A worker still busy after the others ended has been told so.
    if (s.m_bLastWorker.load())
        g_nSawLastWorker.fetch_add(1);
    g_nSearching.fetch_sub(1);
    return result;
}

// The workers' side of the driver's protocol around a scripted search, as
// the level workers' thread procedure has it around the main search.
template <int8_t (*kSearch)(TChessboard&), class TRecord = TLevelThreadParams>
uint32_t ScriptedThreadProc(TRecord* pRecord)
{
    if (!WaitForRelease(*pRecord, WORKER_RUNNING))
        return 1;
    TSolveState& s = SolveStateOf(*pRecord->m_pNode);
    if constexpr (std::is_same_v<TRecord, TLevelThreadParams>)
        s.m_nWorkerId = pRecord->m_nWorkerId;
    const int8_t result = kSearch(*pRecord->m_pNode);
    pRecord->m_shNeededDepth.exchange(s.m_NeededDepth[pRecord->m_pNode->m_shPliesLeft + 1]);
    pRecord->m_bStopClaimed.store(s.m_bStopClaimed.load());
    pRecord->m_nResult.exchange(result);
    pRecord->m_nState.exchange(WORKER_FINISHED);
    return 1;
}

int8_t LeafWaitingForStop(TChessboard& leaf)
{
    g_nSearching.fetch_add(1);
    while (!Aborted(leaf))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    g_nSearching.fetch_sub(1);
    return SR_NO_MATE;
}

// A worker that looks for its driver's plies above the level in the copy
// the driver published, then takes its share of the moves.
std::atomic<int> g_nWorkersStarted{0};
std::atomic<int> g_nSawDriversPly{0};
int8_t WorkerReadingItsDriversPly(TChessboard& node)
{
    g_nWorkersStarted.fetch_add(1);
    TSolveState& s = SolveStateOf(node);
    TShownPlyCopy copy;
    if (s.m_pParentState != nullptr && s.m_pParentState->m_PublishedPlies.Find(16, copy) && copy.m_Moves.size() == 2 &&
        copy.m_Moves[1] == PackMove(3, 11) && copy.m_nIndex == 1)
        g_nSawDriversPly.fetch_add(1);
    while (s.m_pSharedList->GetNextMoveIndex() < s.m_pSharedList->m_nCount)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    return SR_NO_MATE;
}

// A worker that drives a level of its own, whose workers work long.
int8_t NestedDriverWorker(TChessboard& node)
{
    TSolveState& s = SolveStateOf(node);
    const uint8_t i = s.m_pSharedList->GetNextMoveIndex();
    if (i >= s.m_pSharedList->m_nCount)
        return SR_NO_MATE;
    if (g_moves[i].m_nResult == SR_MATE) {
        std::this_thread::sleep_for(std::chrono::milliseconds(g_moves[i].m_nWorkMs));
        return SR_MATE;
    }
    TMove inner[4] = {};
    s.m_pSharedList = nullptr;
    s.m_nLevelThreads = 4;
    return RunLevelThreads<TLevelThreadParams>(node, 4, inner, false, &ScriptedThreadProc<&LeafWaitingForStop>);
}

// A worker whose search copies whole boards over its node, as a search
// does when it puts its node back after a sub-search, until a stop ends
// it; move 3 mates after a short while.
int8_t WorkerCopyingBoardsOverItsNode(TChessboard& node)
{
    TSolveState& s = SolveStateOf(node);
    const uint8_t i = s.m_pSharedList->GetNextMoveIndex();
    if (i >= s.m_pSharedList->m_nCount)
        return SR_NO_MATE;
    const auto end = Clock::now() + std::chrono::milliseconds(i == 3 ? 20 : kUntilStopped);
    while (!Aborted(node) && Clock::now() < end) {
        const TChessboard saved = node;
        node = saved;
    }
    return i == 3 ? SR_MATE : SR_NO_MATE;
}

class LevelDriver : public ::testing::Test {
protected:
    TSearchProblem m_problem;
    TSearchRoot m_position{"4k3/8/8/8/8/8/8/R3K2R w - -", 15};
    TMove m_moves[64] = {};

    void SetUp() override
    {
        Root().m_pProblem = &m_problem;
        SolveStateOf(Root()).m_nLevelThreads = 8;
        for (int i = 0; i < 64; ++i) {
            g_moves[i] = {};
            g_nHandedOut[i] = 0;
            m_moves[i] = PackMove(static_cast<uint8_t>(i), static_cast<uint8_t>(i));
        }
        g_nSearching = 0;
        g_nStopped = 0;
        g_nSawLastWorker = 0;
        g_bHoldMoveZero = false;
        g_WorkerIds.clear();
        g_nFailLevelThreadStartAt.store(0);
        g_bRefuseLevelRecords.store(false);
        g_bLevelLooksOnceAllEnded.store(false);
    }
    void TearDown() override
    {
        g_nFailLevelThreadStartAt.store(0);
        g_bRefuseLevelRecords.store(false);
        g_bLevelLooksOnceAllEnded.store(false);
    }
    TChessboard& Root() { return m_position.Root(); }
    TSearchResult Run6WithPoolNumbers()
    {
        return RunLevelThreads<TLevelThreadParams>(Root(), 6, m_moves, true, &ScriptedThreadProc<&ScriptedWorker>);
    }
    TSearchResult Run(uint8_t count, TWorkerThreadProc<TLevelThreadParams> proc = &ScriptedThreadProc<&ScriptedWorker>)
    {
        return RunLevelThreads<TLevelThreadParams>(Root(), count, m_moves, false, proc);
    }
    // A forced-mate level of the given kind on the scripted workers.
    TSearchResult RunForcedMate(uint8_t count, uint8_t nKind = 0)
    {
        g_nForcedMateKind.store(nKind);
        return RunLevelThreads<TFFMThreadParams>(Root(), count, m_moves, false,
                                                 &ScriptedThreadProc<&ScriptedWorker, TFFMThreadParams>,
                                                 [](TFFMThreadParams& record) { record.m_nKind = g_nForcedMateKind.load(); });
    }
};

// Waits until moves first..last have been handed out (or a minute passed).
void AwaitHandedOut(int first, int last)
{
    const auto deadline = Clock::now() + std::chrono::minutes(1);
    auto handedOut = [&] {
        for (int i = first; i <= last; ++i)
            if (g_nHandedOut[i].load() == 0)
                return false;
        return true;
    };
    while (!handedOut() && Clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// Every move is handed out exactly once over the workers; no answer is 0.
TEST_F(LevelDriver, HandsEachMoveOutOnce)
{
    for (int i = 0; i < 40; ++i)
        g_moves[i].m_nWorkMs = i % 3;
    EXPECT_EQ(Run(40), SR_NO_MATE);
    for (int i = 0; i < 40; ++i)
        EXPECT_EQ(g_nHandedOut[i].load(), 1) << i;
    EXPECT_EQ(g_WorkerIds.size(), 8u);
    EXPECT_EQ(g_nSearching.load(), 0);
}

// While its workers run, the driver's plies above the level are there for
// their progress as a copy the driver took; the copy goes with the level.
TEST_F(LevelDriver, WorkersFindTheirDriversPliesCopied)
{
    TSolveState& driver = SolveStateOf(Root());
    TMove above[2] = {PackMove(2, 10), PackMove(3, 11)};
    driver.m_PlyMoveList[16].Set(above);
    driver.m_PlyMoveCount[16].Set(2);
    driver.m_PlyMoveIndex[16].Set(1);
    g_nWorkersStarted = 0;
    g_nSawDriversPly = 0;
    EXPECT_EQ(Run(12, &ScriptedThreadProc<&WorkerReadingItsDriversPly>), SR_NO_MATE);
    EXPECT_GT(g_nWorkersStarted.load(), 0);
    EXPECT_EQ(g_nSawDriversPly.load(), g_nWorkersStarted.load());
    TShownPlyCopy copy;
    EXPECT_FALSE(driver.m_PublishedPlies.Find(16, copy));
    driver.ResetPerPlyTables();
}

// Nothing to do, or a stop for this thread pending: 0 and no thread.
TEST_F(LevelDriver, NoWorkersForNoMovesOrAPendingStop)
{
    EXPECT_EQ(Run(0), SR_NO_MATE);
    ASSERT_TRUE(m_problem.SetCommand(CMD_STOP, 0));
    EXPECT_EQ(Run(10), SR_NO_MATE);
    EXPECT_TRUE(g_WorkerIds.empty());
}

// Deep in a line the level's worker numbers would pass the 16-bit range:
// no worker starts, and the node searches its moves alone.  Taken in 16
// bits they would wrap: five moves below a root of eight threads, thread
// 7462's block is 65528..65535, whose last number reads as "every thread".
TEST_F(LevelDriver, NoWorkersWhoseNumbersWouldNotFit)
{
    Root().m_shPliesAtRoot = 31; // eight moves played below the root
    EXPECT_EQ(Run(10), SR_NO_WORKER_THREADS);
    EXPECT_TRUE(g_WorkerIds.empty());

    Root().m_shPliesAtRoot = Root().m_shPliesLeft + 10;
    SolveStateOf(Root()).m_nWorkerId = 7462;
    const int64_t first = 8 * 9 * 9 * 9 * 9 + (7462 - 8 * 9 * 9 * 9) * 8;
    ASSERT_EQ(static_cast<int16_t>(first + 7), ALL_WORKERS);
    for (const bool bForcedMate : {false, true}) {
        EXPECT_EQ(bForcedMate ? RunForcedMate(10) : Run(10), SR_NO_WORKER_THREADS);
        EXPECT_TRUE(g_WorkerIds.empty());
    }
}

// A mate ends the others at once; a user's pause for another thread stays
// in force after the hand-over.
TEST_F(LevelDriver, MateStopsTheOthersAndKeepsTheUsersCommand)
{
    for (int i = 0; i < 16; ++i)
        g_moves[i].m_nWorkMs = kUntilStopped;
    g_moves[5] = {5, SR_MATE, 0};
    ASSERT_TRUE(m_problem.SetCommand(CMD_PAUSE, 999));
    EXPECT_EQ(Run(16), SR_MATE);
    EXPECT_EQ(g_nStopped.load(), 7); // the other seven workers' first moves
    EXPECT_EQ(g_nSearching.load(), 0);
    EXPECT_EQ(m_problem.m_nCommand.load(), CMD_PAUSE);
    EXPECT_EQ(m_problem.m_shSelector.load(), 999);
}

// Results merge by minimum; -3 carries the largest needed depth.
TEST_F(LevelDriver, NeededDepthOfRepetitionAnswers)
{
    SolveStateOf(Root()).m_nLevelThreads = 2;
    g_moves[0] = {30, SR_DEPTH_PROBLEM, 5};
    g_moves[1] = {30, SR_DEPTH_PROBLEM, 7};
    g_moves[2] = {0, SR_DOUBTFUL, 0};
    EXPECT_EQ(Run(3), SR_DEPTH_PROBLEM);
    EXPECT_EQ(SolveStateOf(Root()).m_NeededDepth[Root().m_shPliesLeft], 7);
}

// When the k-th thread cannot be started the others are cancelled before
// they touch their nodes; nothing is left running.
TEST_F(LevelDriver, FailedStartLeavesNoThread)
{
    for (int k : {1, 3}) {
        g_nFailLevelThreadStartAt.store(k);
        EXPECT_EQ(Run(10), SR_NO_WORKER_THREADS) << k;
        EXPECT_EQ(g_nSearching.load(), 0);
        EXPECT_TRUE(g_WorkerIds.empty()) << k;
    }
}

// No memory for the workers' records: a forced-mate level passes the
// failure to its caller, the main search's level answers that it has no
// workers; neither starts a thread.
TEST_F(LevelDriver, NoMemoryForTheRecords)
{
    g_bRefuseLevelRecords.store(true);
    EXPECT_THROW(RunForcedMate(10), std::bad_alloc);
    EXPECT_TRUE(g_WorkerIds.empty());
    EXPECT_EQ(Run(10), SR_NO_WORKER_THREADS);
    EXPECT_TRUE(g_WorkerIds.empty());
    g_bRefuseLevelRecords.store(false);
    EXPECT_EQ(RunForcedMate(10), SR_NO_MATE);
    EXPECT_EQ(g_WorkerIds.size(), 8u);
}

// A stop addressed to the driver's thread ends its workers; the stop stays
// addressed to that thread.
TEST_F(LevelDriver, StopForTheDriversThread)
{
    for (int i = 0; i < 8; ++i)
        g_moves[i].m_nWorkMs = kUntilStopped;
    std::thread stopper([this] {
        AwaitHandedOut(0, 7);
        m_problem.SetCommand(CMD_STOP, 0);
    });
    EXPECT_EQ(Run(8), SR_NO_MATE);
    stopper.join();
    EXPECT_EQ(g_nStopped.load(), 8);
    EXPECT_EQ(m_problem.m_nCommand.load(), CMD_STOP);
    EXPECT_EQ(m_problem.m_shSelector.load(), 0);
}

// A proof that completes just as a stop for the driver's thread comes in
// counts for nothing: the level was stopped, answers 0 and leaves the stop
// addressed to that thread, in both searches' levels.  Under a stop for
// every thread the proof still counts.
TEST_F(LevelDriver, AMateProvedUnderTheStopAnswersNoMate)
{
    // A stop for the driver's thread, a stop for every thread, and a stop
    // for the driver's thread that a stop for every thread replaces while
    // the workers end: only a level that never handed a stop down counts
    // the mate.
    struct TCase {
        int16_t m_shFirst;
        bool m_bThenAll;
        TSearchResult m_result;
    };
    for (const TCase c : {TCase{0, false, SR_NO_MATE}, TCase{ALL_WORKERS, false, SR_MATE}, TCase{0, true, SR_NO_MATE}})
        for (const bool bForcedMate : {false, true}) {
            SCOPED_TRACE(testing::Message() << (bForcedMate ? "forced-mate level" : "main search level")
                                            << ", stop for " << c.m_shFirst << (c.m_bThenAll ? " then all" : ""));
            TSearchProblem problem;
            Root().m_pProblem = &problem;
            g_nStopped = 0;
            for (int i = 0; i < 4; ++i) {
                g_moves[i] = {kUntilStopped, SR_NO_MATE, 0, false, 0, true};
                g_nHandedOut[i] = 0;
            }
            std::thread stopper([&] {
                AwaitHandedOut(0, 3);
                problem.SetCommand(CMD_STOP, c.m_shFirst);
                if (c.m_bThenAll) {
                    while (g_nStopped.load() == 0)
                        std::this_thread::yield();
                    problem.RaiseCommand(CMD_STOP, ALL_WORKERS);
                }
            });
            EXPECT_EQ(bForcedMate ? RunForcedMate(4) : Run(4), c.m_result);
            stopper.join();
            EXPECT_EQ(g_nStopped.load(), 4);
            EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP);
            EXPECT_EQ(problem.m_shSelector.load(), c.m_bThenAll ? ALL_WORKERS : c.m_shFirst);
        }
    Root().m_pProblem = &m_problem;
}

// The worker left alone is told so; brute force gives the main search's
// level two workers, while a forced-mate level keeps its width.
TEST_F(LevelDriver, LoneWorkerAndBruteForce)
{
    SolveStateOf(Root()).m_nLevelThreads = 2;
    g_moves[0] = {1, SR_NO_MATE, 0};
    g_moves[1] = {200, SR_NO_MATE, 0};
    EXPECT_EQ(Run(2), SR_NO_MATE);
    EXPECT_EQ(g_nSawLastWorker.load(), 1);

    g_WorkerIds.clear();
    SolveStateOf(Root()).m_nLevelThreads = 8;
    m_problem.m_bBruteForce = 1;
    EXPECT_EQ(Run(20), SR_NO_MATE);
    EXPECT_EQ(g_WorkerIds.size(), 2u);
    g_WorkerIds.clear();
    EXPECT_EQ(RunForcedMate(20), SR_NO_MATE);
    EXPECT_EQ(g_WorkerIds.size(), 8u);
}

// An analysis runs the engine's thread count per level whatever the number
// of moves; the workers beyond the moves find the list empty.
TEST_F(LevelDriver, AnalysisRunsTheEnginesWidth)
{
    SolveStateOf(Root()).m_nLevelThreads = 2;
    m_problem.m_bPrecalcMode.store(1);
    const uint64_t saved = NumberOfThreads.load();
    NumberOfThreads.store(16); // the threads-per-level setting
    EXPECT_EQ(Run(2), SR_NO_MATE);
    NumberOfThreads.store(saved);
    EXPECT_EQ(g_WorkerIds.size(), 16u);
    EXPECT_EQ(g_nHandedOut[0].load(), 1);
    EXPECT_EQ(g_nHandedOut[1].load(), 1);

    g_WorkerIds.clear();
    m_problem.m_bPrecalcMode.store(0);
    EXPECT_EQ(Run(2), SR_NO_MATE);
    EXPECT_EQ(g_WorkerIds.size(), 2u);
}

// A forced-mate level's analysis: the families that ask for it run one
// worker per processor core, the others the threads-per-level setting; the
// workers are numbered from the node's block of the level numbering (width
// -1).
TEST_F(LevelDriver, ForcedMateAnalysisWidthAndNumbers)
{
    SolveStateOf(Root()).m_nLevelThreads = 2;
    SolveStateOf(Root()).m_nWorkerId = 1; // the block of thread 1 begins at 2 + 1 * 2
    m_problem.m_bPrecalcMode.store(1);
    const uint64_t savedThreads = NumberOfThreads.load();
    const uint32_t savedCores = ProcessorCoreCount.load();
    NumberOfThreads.store(16);
    ProcessorCoreCount.store(5);
    // Records of VerifyHeuristics 255 outside the root instances.
    for (const auto& [nKind, nWorkers] : {std::pair<uint8_t, size_t>{0, 16}, {1, 5}, {3, 16}, {4, 5}}) {
        g_WorkerIds.clear();
        EXPECT_EQ(RunForcedMate(2, nKind), SR_NO_MATE);
        EXPECT_EQ(g_WorkerIds.size(), nWorkers) << int(nKind);
        if (g_WorkerIds.empty())
            continue;
        EXPECT_EQ(*g_WorkerIds.begin(), 4) << int(nKind);
        EXPECT_EQ(*g_WorkerIds.rbegin(), 4 + static_cast<int>(nWorkers) - 1) << int(nKind);
    }
    NumberOfThreads.store(savedThreads);
    ProcessorCoreCount.store(savedCores);
}

// Which forced-mate families take the processor cores for an analysis, by
// kind and VerifyHeuristics; the root instances of every family (look-up,
// no queen cap, the kind's default depth or 0x7fff) and the position test's
// searches take the setting.
TEST(LevelWidth, TheAnalysisOfAForcedMateFamilyTakesItsOwnWidth)
{
    const auto cores = [](uint8_t kind, uint8_t vh, int16_t depth, uint8_t cap, TFFMMode mode = TFFMMode::Search) {
        TFFMThreadParams r;
        r.m_nKind = kind;
        r.m_byVerifyHeuristics = vh;
        r.m_bTempRegLookup = 1;
        r.m_bQueenMoveDepthCap = cap;
        r.m_shLookForQuickerMateDepth = depth;
        r.m_mode = mode;
        return IsAnalysisWidthTheCores(r);
    };
    const std::vector<std::tuple<uint8_t, uint8_t, bool>> families = {
        {0, 255, false}, {0, 0, false}, {0, 1, false}, {1, 255, true}, {1, 0, true},  {1, 1, false},
        {2, 255, true},  {2, 0, false}, {2, 1, true},  {3, 255, false}, {3, 0, true}, {3, 1, true},
        {4, 255, true},  {4, 0, false}, {4, 1, false}, {5, 255, false}, {5, 0, false}, {5, 1, false},
        {6, 255, false}, {6, 0, false}, {6, 1, true},  {7, 255, true},  {7, 0, true},  {7, 1, true},
        {8, 255, false}, {8, 1, false}, {9, 0, false}, {9, 1, false},
    };
    for (const auto& [kind, vh, bCores] : families) {
        SCOPED_TRACE(testing::Message() << int(kind) << "/" << int(vh));
        const int16_t rootDepth = kind <= 6 ? 9 : 11, otherDepth = kind <= 6 ? 11 : 9;
        EXPECT_EQ(cores(kind, vh, rootDepth, 1), bCores);
        EXPECT_EQ(cores(kind, vh, otherDepth, 0), bCores);
        // The root instances: no queen cap at the default depth or 0x7fff.
        EXPECT_FALSE(cores(kind, vh, rootDepth, 0));
        EXPECT_FALSE(cores(kind, vh, 0x7fff, 0));
        EXPECT_FALSE(cores(kind, vh, rootDepth, 1, TFFMMode::SubSearchStep));
    }
}

// A forced-mate level under a stop for every thread hands nothing down: the
// workers end by themselves (each taking its time) and their answers fold
// (here a doubtful share);
// a stop addressed to the driver's thread is handed down, and a stop a
// worker claimed then stays with that thread, while one claimed in a level
// that ended by itself goes up.
TEST_F(LevelDriver, ForcedMateStopsFoldAndClaims)
{
    struct TCase {
        const char* name;
        int16_t selector; // the stop that comes in while the workers run; 0: none
        bool bStop;
        TMoveScript first;
        TSearchResult expected;
        uint8_t claimed;
    } cases[] = {
        {"stop for every thread", ALL_WORKERS, true, {0, SR_DOUBTFUL, 0, false}, SR_DOUBTFUL, 0},
        {"stop for the driver, claimed below", 0, true, {0, SR_NO_MATE, 0, true}, SR_NO_MATE, 0},
        {"no stop, claimed below", 0, false, {0, SR_NO_MATE, 0, true}, SR_NO_MATE, 1},
    };
    for (const TCase& c : cases) {
        TSearchProblem problem;
        Root().m_pProblem = &problem;
        SolveStateOf(Root()).m_bStopClaimed.store(0);
        g_moves[0] = c.first;
        for (int i = 1; i < 8; ++i)
            g_moves[i] = {c.bStop ? kUntilStopped : 1, SR_NO_MATE, 0, false, 100};
        for (int i = 0; i < 8; ++i)
            g_nHandedOut[i] = 0;
        g_nStopped = 0;
        std::thread stopper([&] {
            if (!c.bStop)
                return;
            AwaitHandedOut(0, 7);
            problem.SetCommand(CMD_STOP, c.selector);
        });
        EXPECT_EQ(RunForcedMate(8), c.expected) << c.name;
        stopper.join();
        EXPECT_EQ(g_nStopped.load(), c.bStop ? 7 : 0) << c.name;
        EXPECT_EQ(SolveStateOf(Root()).m_bStopClaimed.load(), c.claimed) << c.name;
        EXPECT_EQ(g_nSearching.load(), 0) << c.name;
    }
    Root().m_pProblem = &m_problem;
}

// A level whose workers have all ended when it first looks folds them at
// once, in worker order: a mate among them answers 1, and a stop that one of
// them claimed goes on to the level's own thread in the forced-mate families
// that pass it on after a mate (kinds 0 and 1 under VerifyHeuristics 1, their
// root instances apart); the other families and the main search answer the
// mate and let the claim go, as when they see the mate come in.
TEST_F(LevelDriver, WorkersEndedBeforeTheLevelLooksAreFoldedAtOnce)
{
    struct TTuple {
        uint8_t kind, vh, lookUp, cap;
        int16_t depth;
    };
    struct TCase {
        const char* name;
        bool bForcedMate;
        TTuple tuple;
        uint8_t claimed;
    };
    static const TCase cases[] = {
        {"kind 0, VerifyHeuristics 1", true, {0, 1, 0, 0, 9}, 1},
        {"kind 1, VerifyHeuristics 1", true, {1, 1, 1, 1, 11}, 1},
        {"kind 1, VerifyHeuristics 1, a root instance", true, {1, 1, 1, 0, 9}, 0},
        {"kind 1, VerifyHeuristics 0", true, {1, 0, 0, 0, 9}, 0},
        {"kind 2, VerifyHeuristics 1", true, {2, 1, 0, 0, 9}, 0},
        {"main search", false, {}, 0},
    };
    static std::atomic<size_t> current{0};
    g_bLevelLooksOnceAllEnded.store(true);
    for (size_t k = 0; k < std::size(cases); ++k) {
        const TCase& c = cases[k];
        SCOPED_TRACE(c.name);
        TSearchProblem problem;
        Root().m_pProblem = &problem;
        SolveStateOf(Root()).m_bStopClaimed.store(0);
        g_moves[0] = {0, SR_NO_MATE, 0, true}; // claims a stop
        g_moves[1] = {0, SR_MATE, 0, false};
        current.store(k);
        const TSearchResult result =
            c.bForcedMate ? RunLevelThreads<TFFMThreadParams>(Root(), 2, m_moves, false,
                                                              &ScriptedThreadProc<&ScriptedWorker, TFFMThreadParams>,
                                                              [](TFFMThreadParams& record) {
                                                                  const TTuple& t = cases[current.load()].tuple;
                                                                  record.m_nKind = t.kind;
                                                                  record.m_byVerifyHeuristics = t.vh;
                                                                  record.m_bTempRegLookup = t.lookUp;
                                                                  record.m_bQueenMoveDepthCap = t.cap;
                                                                  record.m_shLookForQuickerMateDepth = t.depth;
                                                              })
                          : Run(2);
        EXPECT_EQ(result, SR_MATE);
        EXPECT_EQ(SolveStateOf(Root()).m_bStopClaimed.load(), c.claimed);
        EXPECT_EQ(problem.StopAppliesTo(SolveStateOf(Root()).m_nWorkerId) && !problem.StopsAll(), c.claimed != 0);
        EXPECT_EQ(g_nSearching.load(), 0);
    }
    Root().m_pProblem = &m_problem;
}

// Nested drivers: a mate at the outer level ends a worker that waits in a
// driver of its own; the abort passes down without any shared lock.
TEST_F(LevelDriver, NestedDriversStopWithoutDeadlock)
{
    SolveStateOf(Root()).m_nLevelThreads = 3;
    g_moves[2] = {50, SR_MATE, 0};
    // The leaves end only on a stop.
    EXPECT_EQ(Run(3, &ScriptedThreadProc<&NestedDriverWorker>), SR_MATE);
    EXPECT_EQ(g_nSearching.load(), 0);
}

// Workers numbered from the problem's pool give their numbers back, whether
// they ran or were cancelled.
TEST_F(LevelDriver, PoolNumbersComeBackOnEveryPath)
{
    SolveStateOf(Root()).m_nLevelThreads = 3;
    EXPECT_EQ(Run6WithPoolNumbers(), SR_NO_MATE);
    EXPECT_EQ(g_WorkerIds, (std::set<int16_t>{30000, 30001, 30002}));
    EXPECT_EQ(m_problem.HighestThreadSlot(), 0);
    g_nFailLevelThreadStartAt.store(3);
    EXPECT_EQ(Run6WithPoolNumbers(), SR_NO_WORKER_THREADS);
    EXPECT_EQ(m_problem.HighestThreadSlot(), 0);
}

// Under the run's thread bound every worker of a level's width is started
// at once, but only the threads the bound leaves search; the others wait and
// take moves as the root's workers end, up to the bound, while moves are
// left, and then find the list empty.  While it could take a thread the
// level is counted as wanting one, so that a root worker running ahead lends
// it.  A worker that cannot be started fails the level before any move is
// searched, as without the bound.
TEST_F(LevelDriver, ThreadsThatComeFreeJoinTheLevel)
{
    for (const int failAt : {0, 4}) {
        g_WorkerIds.clear();
        for (int i = 0; i < 24; ++i) {
            g_moves[i] = {15, SR_NO_MATE, 0};
            g_nHandedOut[i] = 0;
        }
        g_nFailLevelThreadStartAt.store(failAt);
        m_problem.m_byThreads = 3;
        m_problem.m_byThreadBound = 4;
        m_problem.m_byFinishedThreads.store(0);
        std::atomic<int> nMostOnAMove{0};
        std::atomic<int> nHungryAtStart{-1};
        std::atomic<bool> bDone{false};
        std::thread root([&] {
            // Two of the three root workers end while the level searches.
            std::this_thread::sleep_for(std::chrono::milliseconds(60));
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (m_problem.m_nHungryLevels.load() == 0 && !bDone.load() && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            nHungryAtStart.store(m_problem.m_nHungryLevels.load());
            m_problem.m_byFinishedThreads.store(2);
            while (!bDone.load()) {
                nMostOnAMove.store(std::max(nMostOnAMove.load(), g_nOnAMove.load()));
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
        });
        EXPECT_EQ(Run(24), failAt == 0 ? SR_NO_MATE : SR_NO_WORKER_THREADS) << failAt;
        bDone.store(true);
        root.join();
        for (int i = 0; i < 24; ++i)
            EXPECT_EQ(g_nHandedOut[i].load(), failAt == 0 ? 1 : 0) << i;
        EXPECT_EQ(m_problem.m_nExtraLevelThreads.load(), 0);
        EXPECT_EQ(m_problem.m_nHungryLevels.load(), 0) << failAt;
        if (failAt != 0) {
            EXPECT_TRUE(g_WorkerIds.empty());
            continue;
        }
        EXPECT_EQ(g_WorkerIds.size(), 8u);
        EXPECT_LE(nMostOnAMove.load(), 4);
        // Two workers of a width of eight, with most of the 24 moves left.
        EXPECT_EQ(nHungryAtStart.load(), 1);
    }
}

// A worker that finds no move left gives its thread back at once: another
// level may take it while the level's last move is still searched.
TEST_F(LevelDriver, EndedWorkersGiveTheirThreadsBack)
{
    m_problem.m_byThreads = 1;
    m_problem.m_byThreadBound = 4;
    g_moves[0] = {1, SR_NO_MATE, 0};
    for (int i = 1; i < 4; ++i)
        g_moves[i] = {5, SR_NO_MATE, 0};
    // Move 0's worker is held until the other three have ended and the
    // watcher has seen what they gave back (or a minute has passed).
    g_bHoldMoveZero.store(true);
    int nExtraMeanwhile = -1;
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        auto othersEnded = [&] {
            std::lock_guard<std::mutex> lock(g_mtxWorkers);
            return g_WorkerIds.size() == 4 && g_nSearching.load() == 1;
        };
        while (std::chrono::steady_clock::now() < deadline &&
               !(othersEnded() && m_problem.m_nExtraLevelThreads.load() == 0))
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        nExtraMeanwhile = m_problem.m_nExtraLevelThreads.load();
        g_bHoldMoveZero.store(false);
    });
    EXPECT_EQ(Run(4), SR_NO_MATE);
    watcher.join();
    EXPECT_EQ(g_WorkerIds.size(), 4u);
    EXPECT_EQ(nExtraMeanwhile, 0);
    EXPECT_EQ(m_problem.m_nExtraLevelThreads.load(), 0);
}

// A level narrower than its width wants a thread only while it has moves
// to hand out: once the last one is taken, a root worker that would lend it
// a thread has nothing to lend it for.
TEST_F(LevelDriver, ALevelWithNoMoveLeftWantsNoThread)
{
    m_problem.m_byThreads = 1;
    m_problem.m_byThreadBound = 3; // three workers for four moves
    g_moves[0] = {1, SR_NO_MATE, 0};
    // Move 3 waits for the first of moves 1 and 2 to end.
    for (int i = 1; i < 4; ++i)
        g_moves[i] = {50, SR_NO_MATE, 0};
    g_bHoldMoveZero.store(true);
    int nHungryWithMovesLeft = -1, nHungryAtTheEnd = -1;
    uint64_t nLastHungryTick = 0;
    const uint64_t nStart = platform::GetTickCount64();
    std::thread watcher([&] {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
        auto wait = [&](auto&& done) {
            while (std::chrono::steady_clock::now() < deadline && !done())
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
        };
        wait([&] { return m_problem.m_nHungryLevels.load() == 1; });
        nHungryWithMovesLeft = m_problem.m_nHungryLevels.load();
        // Move 0 is held while the others end and the last move is drawn.
        wait([&] { return g_nHandedOut[3].load() == 1 && g_nSearching.load() == 1 && m_problem.m_nHungryLevels.load() == 0; });
        nHungryAtTheEnd = m_problem.m_nHungryLevels.load();
        nLastHungryTick = m_problem.m_nLastHungryTick.load();
        // The level's end notes a later time than its tail's start.
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
        g_bHoldMoveZero.store(false);
    });
    EXPECT_EQ(Run(4), SR_NO_MATE);
    watcher.join();
    EXPECT_EQ(nHungryWithMovesLeft, 1);
    EXPECT_EQ(nHungryAtTheEnd, 0);
    // When it stopped wanting one, and when it ended, for the workers that
    // wait through the gap before the next level of the same search.
    EXPECT_GE(nLastHungryTick, nStart);
    EXPECT_GT(m_problem.m_nLastHungryTick.load(), nLastHungryTick);
    EXPECT_EQ(m_problem.m_nHungryLevels.load(), 0);
}

// A level that ends on a mate or a stop while it still could take a thread
// takes no thread from then on, while its workers are still unwinding.
TEST_F(LevelDriver, ALevelEndingOnAMateOrAStopWantsNoMoreThreads)
{
    for (const bool bMate : {true, false}) {
        SetUp();
        m_problem.m_byThreads = 1;
        m_problem.m_byThreadBound = 3; // three workers for a width of eight
        for (int i = 0; i < 12; ++i) {
            g_moves[i].m_nWorkMs = kUntilStopped;
            g_moves[i].m_nUnwindMs = 1000;
        }
        // The mate comes once the watcher has seen the level wanting a thread.
        if (bMate) {
            g_moves[0] = {1, SR_MATE, 0};
            g_bHoldMoveZero.store(true);
        }
        int nHungry = -1;
        bool bUnwinding = false;
        std::thread watcher([&] {
            const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
            while (m_problem.m_nHungryLevels.load() == 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            nHungry = m_problem.m_nHungryLevels.load();
            // All three workers search before the mate or the stop comes.
            AwaitHandedOut(0, 2);
            if (bMate)
                g_bHoldMoveZero.store(false);
            else
                m_problem.SetCommand(CMD_STOP, 0);
            while (m_problem.m_nHungryLevels.load() != 0 && std::chrono::steady_clock::now() < deadline)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            bUnwinding = g_nSearching.load() > 0;
        });
        EXPECT_EQ(Run(12), bMate ? SR_MATE : SR_NO_MATE) << bMate;
        watcher.join();
        EXPECT_EQ(nHungry, 1) << bMate;
        EXPECT_TRUE(bUnwinding) << bMate;
        EXPECT_EQ(m_problem.m_nHungryLevels.load(), 0) << bMate;
    }
}

// The main search's level: workers run FindMate on clones and share the
// node's moves; the answer is the single-threaded one, with the moves log
// (the logging search's workers) and without.
TEST(LevelDriverMainSearch, AgreesWithTheCorpus)
{
    int nChecked = 0;
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3 || ++nChecked > 12)
            continue;
        for (const auto& [nMoves, bLog] : {std::pair{3, false}, std::pair{2, false}, std::pair{3, true}, std::pair{2, true}}) {
            TSearchProblem problem;
            TSearchRoot position(e.m_fen, 2 * nMoves - 1);
            position.Root().m_pProblem = &problem;
            SolveStateOf(position.Root()).m_nLevelThreads = 4;
            TChessboard& node = position.Context().Slot(position.Root().m_shPliesLeft + 1);
            node = position.Root();
            TMove moves[MOVE_LIST_SIZE];
            uint8_t count = 0;
            for (int s = 0; s < 64; ++s)
                if (IsWhitePiece(node.m_squares[s]))
                    count += node.GenerateWhiteMovesFromSquare(s, moves + count);
            const TSearchResult result = RunFindMateLevelThreads(node, count, moves, 1, false, bLog, 0);
            EXPECT_EQ(result, nMoves == 3 ? SR_MATE : SR_NO_MATE) << e.m_fen << " #" << nMoves << (bLog ? " logging" : "");
        }
    }
    EXPECT_GT(nChecked, 5);
}

// The best-defence families open their levels with workers of their own
// kind: those searches count the proof nodes of the best-defence analysis,
// which a plain worker never does.  The analysis opens no level, so only
// here do several workers count at once: each takes the growth of the one
// shared counter from its node's entry to its working move off again, and
// the windows of two workers overlap, so the same counts can be taken off
// twice and a position's count may end at 0 (or below, wrapping round) by
// the timing alone.  Some position of each kind must still count.
TEST(LevelDriverMainSearch, WorkersRunTheNodesOwnLevelKind)
{
    int nChecked = 0;
    int nCounted[3] = {0, 0, 0};
    for (const auto& e : short_test::LoadCorpus()) {
        if (e.m_nMoves != 3 || ++nChecked > 6)
            continue;
        for (const int nKind : {0, 1, 2}) {
            TSearchProblem problem;
            TSearchRoot position(e.m_fen, 5);
            position.Root().m_pProblem = &problem;
            SolveStateOf(position.Root()).m_nLevelThreads = 4;
            TChessboard& node = position.Context().Slot(position.Root().m_shPliesLeft + 1);
            node = position.Root();
            TMove moves[MOVE_LIST_SIZE];
            uint8_t count = 0;
            for (int s = 0; s < 64; ++s)
                if (IsWhitePiece(node.m_squares[s]))
                    count += node.GenerateWhiteMovesFromSquare(s, moves + count);
            const TSearchResult result = RunFindMateLevelThreads(node, count, moves, 1, false, false, nKind);
            EXPECT_EQ(result, SR_MATE) << e.m_fen << " level kind " << nKind;
            if (nKind == 0)
                EXPECT_EQ(problem.m_nProofNodeCount.load(), 0u) << e.m_fen;
            if (problem.m_nProofNodeCount.load() != 0)
                ++nCounted[nKind];
        }
    }
    EXPECT_GT(nChecked, 5);
    EXPECT_GT(nCounted[1], 0);
    EXPECT_GT(nCounted[2], 0);
}

// A level asked for no threads still starts one worker: with none the level
// would end at once with "no mate" for moves nobody searched.
TEST_F(LevelDriver, ALevelWithoutAThreadCountStillSearchesEveryMove)
{
    SolveStateOf(Root()).m_nLevelThreads = 0;
    g_moves[3] = {0, SR_MATE, 0};
    EXPECT_EQ(RunForcedMate(10), SR_MATE);
    EXPECT_EQ(g_WorkerIds.size(), 1u);
    g_WorkerIds.clear();
    g_moves[3] = {};
    EXPECT_EQ(RunForcedMate(10), SR_NO_MATE);
    EXPECT_EQ(g_nHandedOut[9].load(), 1) << "the last move was searched";
}

// The driver reaches a running worker's solving state (to stop it, to tell
// it that it is the last) without reading the worker's node, which the
// worker's search writes whole: under ThreadSanitizer a read of the node's
// context there is a data race.
TEST_F(LevelDriver, TheDriverReachesItsWorkersStatesWithoutReadingTheirNodes)
{
    EXPECT_EQ(Run(8, &ScriptedThreadProc<&WorkerCopyingBoardsOverItsNode>), SR_MATE);
}
