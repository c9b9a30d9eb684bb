// Start, pause, resume, jump and stop on a running solve, through the
// sessions and the control block.  The solve is a long one (no mate in 7 in
// an opening position), so it runs until it is stopped.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <chrono>
#include <limits>
#include <thread>

#include "SolvingFixtures.h"
#include "board/movegen/SideMoves.h"
#include "registers/RegisterSettings.h"
#include "search/runtime/CommandControl.h"
#include "solving/AnalysisTexts.h"
#include "solving/RunningSessions.h"
#include "search/main/RootSolve.h"
#include "search/runtime/ProgressCallback.h"
#include "problems/MovesFromText.h"
#include "solving/SolvingCommands.h"
#include "solving/SolvingHost.h"
#include "registers/TemporaryRegister.h"
#include "solving/ScopedRestore.h"
#include "solving/SessionScopes.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "endgame/GlobalRegister.h"
#include "endgame/GlobalRegisterManager.h"

#include <condition_variable>
#include <mutex>

using namespace solving_test;

namespace {

const char* const kLongSolve = "UTF-8\n7 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n";

class SolvingSession : public testing::Test {
protected:
    void SetUp() override
    {
        LoadText(m_collection, kLongSolve);
        m_pProblem = m_collection.Find(7);
        m_pProblem->m_byThreadBound = 1;
    }
    void TearDown() override
    {
        StopSolving(*m_pProblem);
        WaitForSolvingThread(*m_pProblem);
        EXPECT_EQ(BusyCount(), 0);
        EXPECT_EQ(PausedCount(), 0);
    }

    // The solve is under way: the search has taken over the control block.
    void WaitUntilSearching() const
    {
        for (int i = 0; i < 2000 && m_pProblem->m_bSolveRunning.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_EQ(m_pProblem->m_bSolveRunning.load(), 1);
    }

    uint8_t Command() const { return m_pProblem->m_nCommand.load(); }

    TProblemCollection m_collection;
    TChessProblem* m_pProblem = nullptr;
};

} // namespace

TEST_F(SolvingSession, PauseResumeJumpAndAStopThatReturnsOnlyWhenIdle)
{
    TChessProblem& p = *m_pProblem;
    ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
    EXPECT_TRUE(SolvingProblems.Contains(7));
    EXPECT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::AlreadySolving);
    WaitUntilSearching();

    EXPECT_TRUE(PauseSolving(p));
    EXPECT_EQ(Command(), CMD_PAUSE);
    EXPECT_EQ(p.m_shSelector.load(), ALL_WORKERS);
    EXPECT_EQ(PausedCount(), 1);
    EXPECT_TRUE(ResumeSolving(p));
    EXPECT_EQ(Command(), CMD_RUN);
    EXPECT_EQ(PausedCount(), 0);

    EXPECT_EQ(p.m_bLineSkipped.load(), 0);
    EXPECT_TRUE(JumpToFirstMoveAnalysis(p, 599, ALL_WORKERS, 0, 1));
    EXPECT_EQ(Command(), CMD_JUMP);
    EXPECT_EQ(p.m_wJumpLevel, 7);
    EXPECT_EQ(p.m_bLineSkipped.load(), 1);
    EXPECT_EQ(p.m_Register->m_bTemporary.load(), 0) << "a first-solution solve keeps its files";
    // A pending jump is not replaced by a pause (its worker would put the
    // saved command back over it); a resume ends it.
    EXPECT_FALSE(PauseSolving(p));
    EXPECT_EQ(Command(), CMD_JUMP);
    EXPECT_TRUE(ResumeSolving(p));
    EXPECT_EQ(Command(), CMD_RUN);
    EXPECT_EQ(PausedCount(), 0);

    StopSolving(p);
    EXPECT_EQ(p.m_bSolveIdle.load(), 1);
    EXPECT_EQ(p.m_bSolveRunning.load(), 0);
    EXPECT_FALSE(SolvingProblems.Contains(7));
    EXPECT_EQ(p.m_bStopRequested.load(), 1);
    WaitForSolvingThread(p);
    EXPECT_FALSE(HasSolvingThread(p));
    EXPECT_FALSE(StoppingProblems.Contains(7));
}

// Why a pause is refused over a pending jump: the worker that carries the
// jump out gives the saved command back at the jump's level, and a pause
// written in the jump's place meanwhile would be gone, the search running on
// while the window shows it paused.
TEST(SolvingControl, APauseInAJumpsPlaceWouldBeWrittenOverByItsEnd)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n7 #5\n{\n FEN: N6k/b3NK2/8/rp1pp3/p7/3B4/5p1p/2B5\n}\n");
    TChessProblem& p = *collection.Find(7);
    SolvingProblems.Insert(7);
    p.m_bSolveIdle.store(0);
    ASSERT_TRUE(JumpToFirstMoveAnalysis(p, 5, ALL_WORKERS, 0, 1));
    ASSERT_EQ(p.m_nCommand.load(), CMD_JUMP);
    EXPECT_FALSE(PauseSolving(p));
    // The pause written over the jump anyway, as the worker reaches the
    // jump's level and gives the command back.
    p.LockSpin();
    p.m_nCommand.store(CMD_PAUSE);
    p.UnlockSpin();
    TryRestoreSavedCommand(p);
    EXPECT_NE(p.m_nCommand.load(), CMD_PAUSE) << "the restore takes the place of a pause given over the jump";
    SolvingProblems.Erase(7);
    p.ResetToRun();
    p.m_bSolveIdle.store(1);
}

// Why a pause is refused once the session's search is over (its result is
// being reported): the search's busy period has ended, so a pause counted
// now would take a busy count that is no longer there and leave a paused one
// that nothing gives back; the indicator would show later solves as idle
// and paused.
TEST(SolvingControl, APauseAfterTheSearchLeavesTheBusyCountsBalanced)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n7 #5\n{\n FEN: N6k/b3NK2/8/rp1pp3/p7/3B4/5p1p/2B5\n}\n");
    TChessProblem& p = *collection.Find(7);
    SolvingProblems.Insert(7);
    {
        TBusyPeriod search(7);
        EXPECT_EQ(BusyCount(), 1);
    }
    p.m_bSolveIdle.store(1);
    EXPECT_FALSE(PauseSolving(p));
    EXPECT_EQ(p.m_nCommand.load(), CMD_RUN);
    EXPECT_EQ(BusyCount(), 0);
    EXPECT_EQ(PausedCount(), 0);
    SolvingProblems.Erase(7);
    {
        TBusyPeriod next(7);
        EXPECT_EQ(BusyCount(), 1) << "the next solve shows as busy";
    }
    EXPECT_EQ(PausedCount(), 0);
}

// A resume ends a pause of every worker for the clock and the busy
// indicator whatever the command in force: here a jump (for a worker this
// one-thread solve does not have, so it stays pending) posted over the pause.
// Only a pause of one worker leaves them alone.
TEST_F(SolvingSession, AResumeRestartsTheClockUnlessOneWorkerWasPaused)
{
    TChessProblem& p = *m_pProblem;
    ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
    WaitUntilSearching();
    ASSERT_TRUE(PauseSolving(p));
    ASSERT_EQ(PausedCount(), 1);
    ASSERT_TRUE(JumpToFirstMoveAnalysis(p, 599, 99, 0, 1));
    ASSERT_EQ(Command(), CMD_JUMP);
    EXPECT_TRUE(ResumeSolving(p));
    EXPECT_EQ(Command(), CMD_RUN);
    EXPECT_EQ(PausedCount(), 0) << "the clock runs again";

    ASSERT_TRUE(PauseSolving(p, 99));
    EXPECT_EQ(PausedCount(), 0);
    EXPECT_TRUE(ResumeSolving(p));
    EXPECT_EQ(Command(), CMD_RUN);
    EXPECT_EQ(PausedCount(), 0);
}

namespace {

// Holds the solving thread at its first status text until a stop has been
// waiting for it a while (or 300 ms have passed), and keeps every text.
class TSlowStartHost : public TSolvingHost {
public:
    TSlowStartHost() { InstallSolvingHost(this); }
    ~TSlowStartHost() override { InstallSolvingHost(nullptr); }
    void SetStatusText(const std::string& text) override
    {
        std::unique_lock lock(m_mutex);
        m_texts.push_back(text);
        m_changed.notify_all();
        if (text.rfind("Initial position", 0) == 0)
            m_changed.wait_for(lock, std::chrono::milliseconds(300), [this] { return m_texts.size() > 1; });
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    std::vector<std::string> m_texts;
};

// Keeps every status text; an optional hook sees each one as it comes.  With
// a shown problem it stands for the window (which keeps its tables after a
// solve, where a console run gives them back).
class TRecordingStatusHost : public TSolvingHost {
public:
    explicit TRecordingStatusHost(std::function<void(const std::string&)> hook = {}, TChessProblem* pShown = nullptr)
        : m_hook(std::move(hook)), m_pShown(pShown)
    {
        InstallSolvingHost(this);
    }
    ~TRecordingStatusHost() override { InstallSolvingHost(nullptr); }
    bool HasWindow() const override { return m_pShown != nullptr; }
    TChessProblem* DisplayedProblem() override { return m_pShown; }
    void ShowMessage(const std::string&, const std::string&, TMessageIcon) override {}
    void SetStatusText(const std::string& text) override
    {
        {
            std::lock_guard lock(m_mutex);
            m_texts.push_back(text);
        }
        if (m_hook)
            m_hook(text);
    }
    std::vector<std::string> Texts()
    {
        std::lock_guard lock(m_mutex);
        return m_texts;
    }

private:
    std::function<void(const std::string&)> m_hook;
    TChessProblem* m_pShown = nullptr;
    std::mutex m_mutex;
    std::vector<std::string> m_texts;
};

} // namespace

// A stop that the search does not obey at once says so when precalculated
// tables are loaded: one may be being read from disk.
TEST_F(SolvingSession, ASlowStopWithTablesLoadedSaysTheLoadIsPending)
{
    const std::string note = "Global register load pending. Stopping may take a few seconds...";
    TChessProblem& p = *m_pProblem;
    for (const bool bLoaded : {false, true}) {
        SCOPED_TRACE(bLoaded);
        TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
        if (bLoaded)
            manager.AddLoaded(0x123456, std::make_unique<TGlobalRegister>());
        ASSERT_EQ(manager.HasLoadedTables(), bLoaded);
        std::vector<std::string> texts;
        {
            TSlowStartHost host;
            ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
            StopSolving(p);
            WaitForSolvingThread(p);
            texts = host.Texts();
        }
        EXPECT_EQ(std::count(texts.begin(), texts.end(), note), bLoaded ? 1 : 0);
        manager.ReleaseAll(false);
    }
}

// The note on loaded tables comes 50 ms into the stop of a running search,
// also when the search has obeyed the stop by then: whether a table is
// being read cannot be told from here.
TEST_F(SolvingSession, AStopOfARunningSearchWithTablesLoadedSaysTheLoadIsPending)
{
    const std::string note = "Global register load pending. Stopping may take a few seconds...";
    TChessProblem& p = *m_pProblem;
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    for (const bool bLoaded : {false, true}) {
        SCOPED_TRACE(bLoaded);
        std::vector<std::string> texts;
        {
            TRecordingStatusHost host({}, &p);
            ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
            WaitUntilSearching();
            if (bLoaded)
                manager.AddLoaded(0x123456, std::make_unique<TGlobalRegister>());
            ASSERT_EQ(manager.HasLoadedTables(), bLoaded);
            StopSolving(p);
            WaitForSolvingThread(p);
            texts = host.Texts();
        }
        manager.ReleaseAll(false);
        EXPECT_EQ(std::count(texts.begin(), texts.end(), note), bLoaded ? 1 : 0);
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back(), note) << "the stopped solve's own line comes last";
        EXPECT_NE(texts.back(), "Stop pending...");
    }
}

// A stop that comes when the search is already over, while the thread is
// writing its result, adds no note: "Stop pending..." or the load note
// would stand in the status in place of the result.
// The main solve's key goes to the board as a step of the demonstration
// only when the demonstration ran as the solve started: one switched on
// while the solve ran (here as its first status line is written) is not the
// solve's to go on with.
TEST(SolvingThread, TheKeyContinuesOnlyADemonstrationThatRanAtTheStart)
{
    class TPlayHost : public TSolvingHost {
    public:
        TPlayHost(TChessProblem& problem, bool bSwitchOn) : m_problem(problem), m_bSwitchOn(bSwitchOn)
        {
            InstallSolvingHost(this);
        }
        ~TPlayHost() override { InstallSolvingHost(nullptr); }
        bool HasWindow() const override { return true; }
        TChessProblem* DisplayedProblem() override { return &m_problem; }
        void ShowMessage(const std::string&, const std::string&, TMessageIcon) override {}
        void SetStatusText(const std::string&) override
        {
            if (m_bSwitchOn)
                g_bShowVariant.store(true);
        }
        void PlaySolvingMove(TChessProblem&, TChessboard*, const TMove& move, bool bStep) override
        {
            m_move.store(move.m_to);
            m_nStep.store(bStep ? 1 : 0);
        }
        TChessProblem& m_problem;
        const bool m_bSwitchOn;
        std::atomic<int> m_move{-1};
        std::atomic<int> m_nStep{-1};
    };
    const struct {
        bool bAtStart, bSwitchOn;
        int nStep;
    } cases[] = {{true, false, 1}, {false, true, 0}, {false, false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.bAtStart << c.bSwitchOn);
        TProblemCollection collection;
        LoadText(collection, "UTF-8\n1 #1\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
        TChessProblem& p = *collection.Find(1);
        p.m_byThreadBound = 1;
        TRestoreAtomicOnExit<bool> showVariant(g_bShowVariant, c.bAtStart);
        {
            TPlayHost host(p, c.bSwitchOn);
            ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
            WaitForSolvingThread(p);
            EXPECT_EQ(host.m_move.load(), 57) << "Rb1-b8";
            EXPECT_EQ(host.m_nStep.load(), c.nStep);
        }
        g_bShowVariant.store(false);
    }
}

// A failure the solving thread meets is reported with its own words,
// whether it comes as an exception or as a bare text.
TEST(SolvingThread, EveryKindOfFailureIsReportedWithItsText)
{
    class TFailingHost : public TSolvingHost {
    public:
        explicit TFailingHost(TChessProblem& problem, std::function<void()> fail)
            : m_problem(problem), m_fail(std::move(fail))
        {
            InstallSolvingHost(this);
        }
        ~TFailingHost() override { InstallSolvingHost(nullptr); }
        bool HasWindow() const override { return true; }
        TChessProblem* DisplayedProblem() override { return &m_problem; }
        void ShowMessage(const std::string& caption, const std::string& text, TMessageIcon) override
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_Messages.push_back(caption + ": " + text);
        }
        void PlaySolvingMove(TChessProblem&, TChessboard*, const TMove&, bool) override { m_fail(); }
        std::vector<std::string> Messages()
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            return m_Messages;
        }
        TChessProblem& m_problem;
        std::function<void()> m_fail;
        std::mutex m_mutex;
        std::vector<std::string> m_Messages;
    };
    const struct {
        const char* kind;
        std::function<void()> fail;
    } cases[] = {
        {"exception", [] { throw std::runtime_error("board lost"); }},
        {"string", [] { throw std::string("board lost"); }},
        {"text", [] { throw "board lost"; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.kind);
        TProblemCollection collection;
        LoadText(collection, "UTF-8\n1 #1\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
        TChessProblem& p = *collection.Find(1);
        p.m_byThreadBound = 1;
        TFailingHost host(p, c.fail);
        ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        const std::vector<std::string> messages = host.Messages();
        EXPECT_NE(std::find(messages.begin(), messages.end(), "An error occurred: board lost"), messages.end());
    }
}

// An all-solutions solve stopped after its first key says it was stopped:
// the keys shown may not be all of them, and the line alone would read as the
// whole answer.  The first key found pauses the search until the stop.
TEST(SolvingStop, AStopAfterAKeySaysTheListMayNotBeWhole)
{
    static TChessProblem* s_pProblem = nullptr;
    static std::atomic<int> s_nKeys{0};
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    TChessProblem& p = *collection.Find(1);
    p.m_byThreadBound = 1;
    s_pProblem = &p;
    s_nKeys.store(0);
    p.m_pfnFoundMove = [](uint32_t, const char* text, int32_t, const char*, int64_t) {
        if (text != nullptr && s_nKeys.fetch_add(1) == 0)
            PauseSolving(*s_pProblem);
    };
    std::vector<std::string> texts;
    {
        TRecordingStatusHost host;
        ASSERT_EQ(StartSolving(p, nullptr, true, SOLVING_NORMAL), TStartResult::Started);
        for (int i = 0; i < 20000 && s_nKeys.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        ASSERT_GT(s_nKeys.load(), 0);
        StopSolving(p);
        WaitForSolvingThread(p);
        texts = host.Texts();
    }
    p.m_pfnFoundMove = nullptr;
    ASSERT_FALSE(texts.empty());
    EXPECT_NE(texts.back().find(StoppedByUserMark()), std::string::npos) << texts.back();
    EXPECT_EQ(texts.back().find(StoppedByUserMark()), texts.back().find(" (stopped")) << texts.back();
}

TEST(SolvingStop, AStopAfterTheSearchNeverWritesOverTheResult)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #1\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    TChessProblem& p = *collection.Find(1);
    p.m_byThreadBound = 1;
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    for (const bool bLoaded : {false, true}) {
        SCOPED_TRACE(bLoaded);
        if (bLoaded)
            manager.AddLoaded(0x123456, std::make_unique<TGlobalRegister>());
        std::vector<std::string> texts;
        {
            // The stop is given the moment the result line is written.
            TRecordingStatusHost host(
                [&p](const std::string& text) {
                    if (text.find("Rb1-b8") != std::string::npos)
                        StopSolving(p);
                },
                &p);
            ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
            WaitForSolvingThread(p);
            texts = host.Texts();
        }
        manager.ReleaseAll(false);
        ASSERT_FALSE(texts.empty());
        EXPECT_NE(texts.back().find("Rb1-b8"), std::string::npos) << texts.back();
        EXPECT_FALSE(SolvingProblems.Contains(1));
        EXPECT_FALSE(StoppingProblems.Contains(1));
    }
}

// The main solve's start flag stands from just before its thread is made
// until that thread has made the start node the problem's current one, and
// a thread that cannot be made leaves it clear: the window that waits for it
// never waits for nothing.
TEST(SolvingStart, TheStartFlagStandsUntilTheThreadHasItsStartNode)
{
    class TStartWatch : public TSolvingHost {
    public:
        TStartWatch() { InstallSolvingHost(this); }
        ~TStartWatch() override { InstallSolvingHost(nullptr); }
        TChessboard* PrepareStartNode(TChessProblem& problem, uint8_t byForcedThreads) override
        {
            if (m_nCalls++ == 0)
                m_bBefore = g_bMainSolveStarting.load();
            TChessboard* pStart = TSolvingHost::PrepareStartNode(problem, byForcedThreads);
            if (m_nCalls == 1)
                m_bAfter = g_bMainSolveStarting.load();
            return pStart;
        }
        std::atomic<int> m_nCalls{0};
        std::atomic<bool> m_bBefore{false};
        std::atomic<bool> m_bAfter{true};
    };
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #1\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    TChessProblem& p = *collection.Find(1);
    p.m_byThreadBound = 1;
    {
        TStartWatch host;
        ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        EXPECT_GE(host.m_nCalls.load(), 1);
        EXPECT_TRUE(host.m_bBefore.load());
        EXPECT_FALSE(host.m_bAfter.load());
        EXPECT_FALSE(g_bMainSolveStarting.load());
    }
    g_nFailSolvingThreadStarts.store(1000);
    EXPECT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::ThreadFailed);
    g_nFailSolvingThreadStarts.store(0);
    EXPECT_FALSE(g_bMainSolveStarting.load());
    EXPECT_FALSE(SolvingProblems.Contains(1));
}

namespace {

std::mutex g_StartStepsMutex;
std::vector<std::string> g_StartSteps;

void NoteStartStep(const std::string& step)
{
    std::lock_guard lock(g_StartStepsMutex);
    if (std::find(g_StartSteps.begin(), g_StartSteps.end(), step) == g_StartSteps.end())
        g_StartSteps.push_back(step);
}

void NoteFoundMove(uint32_t nMove, const char* pszText, int32_t, const char*, int64_t)
{
    if (nMove == 0 && pszText == nullptr)
        NoteStartStep("no moves found");
}

} // namespace

// The main solve's thread sets the panel up itself, once its start node is
// the problem's: the thread entries and the thread shown go, the moves found
// so far are emptied, and the clock starts from 0 after the first status
// text.
TEST(SolvingStart, TheThreadEmptiesThePanelAndTheClockAfterItsStartNode)
{
    class TStartSteps : public TSolvingHost {
    public:
        TStartSteps() { InstallSolvingHost(this); }
        ~TStartSteps() override { InstallSolvingHost(nullptr); }
        TChessboard* PrepareStartNode(TChessProblem& problem, uint8_t byForcedThreads) override
        {
            NoteStartStep("start node");
            return TSolvingHost::PrepareStartNode(problem, byForcedThreads);
        }
        void ResetProgressThreads(uint32_t) override { NoteStartStep("threads reset"); }
        void SetStatusText(const std::string& text) override
        {
            if (text.rfind("Initial position", 0) == 0)
                NoteStartStep("first status");
        }
        void ClearElapsedClock(uint32_t) override { NoteStartStep("clock cleared"); }
    };
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #1\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    TChessProblem& p = *collection.Find(1);
    p.m_byThreadBound = 1;
    p.m_pfnFoundMove = &NoteFoundMove;
    g_StartSteps.clear();
    {
        TStartSteps host;
        ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
    }
    p.m_pfnFoundMove = nullptr;
    const std::vector<std::string> expected = {"start node", "threads reset", "no moves found", "first status",
                                               "clock cleared"};
    EXPECT_EQ(g_StartSteps, expected);
}

// A main solve asks for every core; a run held to fewer threads keeps its
// bound.
TEST_F(SolvingSession, AMainSolveAsksForEveryCoreWithinTheRunsBound)
{
    TChessProblem& p = *m_pProblem;
    p.m_byRequestedThreads = 1;
    ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
    EXPECT_EQ(p.m_byRequestedThreads, std::min<uint32_t>(GetProcessorCoreCount(false, true), 255));
    EXPECT_EQ(p.m_byThreads, 1);
    StopSolving(p);
    WaitForSolvingThread(p);
}

// The option to clear the register at the start empties it, saying so,
// unless the solved-problems look-up mode is on.
TEST_F(SolvingSession, TheRegisterIsClearedAtTheStartOutsideTheLookUpMode)
{
    const std::string note = "Removing temporary data from memory...\n(the option to clear this data on start solving is on)";
    TRestoreAtomicOnExit<bool> clear(ClearRegisterOnStartSolving, true);
    TChessProblem& p = *m_pProblem;
    p.PrepareForSolving(0);
    ASSERT_TRUE(p.m_TempRegister);
    for (const bool bLookUp : {false, true}) {
        SCOPED_TRACE(bLookUp);
        TRestoreAtomicOnExit<bool> lookUp(g_bUseSolvedProblemsDB, bLookUp);
        std::vector<std::string> texts;
        {
            TSlowStartHost host;
            ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
            StopSolving(p);
            WaitForSolvingThread(p);
            texts = host.Texts();
        }
        EXPECT_EQ(std::count(texts.begin(), texts.end(), note), bLookUp ? 0 : 1);
    }
}

// The problem's own all-solutions option turns a first-solution start into
// an all-solutions solve: a jump in it keeps the redirected analysis out of
// the files as well.
TEST_F(SolvingSession, AJumpInASolveItsOptionMadeAllSolutionsMakesTheRegisterTemporary)
{
    TChessProblem& p = *m_pProblem;
    p.m_nOptions |= OPT_ALLSOLUTIONS;
    ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
    WaitUntilSearching();
    // The mode's own byte is the solving thread's; its all-solutions bit is
    // read through the copy kept for other threads.
    ASSERT_TRUE(p.m_bAllSolutionsSession.load());
    EXPECT_EQ(p.m_Register->m_bTemporary.load(), 0);
    EXPECT_TRUE(JumpToFirstMoveAnalysis(p, 599, ALL_WORKERS, 0, 1));
    EXPECT_EQ(p.m_Register->m_bTemporary.load(), 1);
    StopSolving(p);
    WaitForSolvingThread(p);
    p.m_nOptions &= ~OPT_ALLSOLUTIONS;
}

// A jump in an all-solutions solve keeps the redirected analysis out of the
// solved-problems files: the register becomes a temporary one.
TEST_F(SolvingSession, AJumpInAnAllSolutionsSolveMakesTheRegisterTemporary)
{
    TChessProblem& p = *m_pProblem;
    ASSERT_EQ(StartSolving(p, nullptr, true, SOLVING_NORMAL), TStartResult::Started);
    WaitUntilSearching();
    // The solving thread rewrites the mode bits as it prepares each attempt:
    // the session's own mark is what other threads read.
    ASSERT_TRUE(p.m_bAllSolutionsSession.load());
    EXPECT_EQ(p.m_Register->m_bTemporary.load(), 0);
    EXPECT_TRUE(JumpToFirstMoveAnalysis(p, 599, ALL_WORKERS, 0, 1));
    EXPECT_EQ(p.m_Register->m_bTemporary.load(), 1);
    StopSolving(p);
    WaitForSolvingThread(p);
}

TEST_F(SolvingSession, APauseOrResumeNeverCancelsAStop)
{
    TChessProblem& p = *m_pProblem;
    ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
    WaitUntilSearching();
    EXPECT_TRUE(PauseSolving(p));
    // The time limit or an interrupt posts its stop while the pause holds.
    RequestStop(p);
    EXPECT_FALSE(ResumeSolving(p));
    EXPECT_EQ(Command(), CMD_STOP);
    EXPECT_FALSE(PauseSolving(p));
    EXPECT_EQ(Command(), CMD_STOP);
    EXPECT_FALSE(JumpToFirstMoveAnalysis(p, 599, ALL_WORKERS, 0, 1));
    EXPECT_EQ(Command(), CMD_STOP);
    StopSolving(p);
    EXPECT_EQ(p.m_bSolveIdle.load(), 1);
    WaitForSolvingThread(p);
}

// The root carries out a jump at its first moves and then lets every worker
// run, and it drops a jump still pending when its moves are done: a stop
// taken under a jump would be lost either way, and the solve would go on
// past its time limit.  A jump therefore never replaces a stop.
TEST_F(SolvingSession, AJumpNeverTakesThePlaceOfAStop)
{
    TChessProblem& p = *m_pProblem;
    SolvingProblems.Insert(7);
    for (const bool bRootCarriesItOut : {true, false}) {
        SCOPED_TRACE(bRootCarriesItOut);
        p.Cancel();
        JumpToFirstMoveAnalysis(p, 599, ALL_WORKERS, 0, 1);
        if (p.m_nCommand.load() == CMD_JUMP && p.CommandAppliesTo(0)) {
            if (bRootCarriesItOut) {
                TMove moves[2] = {PackMove(8, 16), PackMove(9, 17)};
                int8_t status[2] = {-1, -1};
                ApplyRootJump(p, moves, status, 2, 0);
            } else {
                p.ClearJumpCommand();
            }
        }
        EXPECT_EQ(Command(), CMD_STOP);
    }
    SolvingProblems.Erase(7);
}

// A stop of a session whose search is over (or not yet begun) is posted all
// the same, and returns at once; the stop mark stays until the session ends.
TEST_F(SolvingSession, AStopOfAnIdleSearchIsPostedAllTheSame)
{
    TChessProblem& p = *m_pProblem;
    ASSERT_EQ(p.m_bSolveIdle.load(), 1);
    SolvingProblems.Insert(7);
    StopSolving(p);
    EXPECT_EQ(p.m_bStopRequested.load(), 1);
    EXPECT_EQ(Command(), CMD_STOP);
    EXPECT_EQ(p.m_shSelector.load(), ALL_WORKERS);
    EXPECT_FALSE(SolvingProblems.Contains(7));
    EXPECT_TRUE(StoppingProblems.Contains(7));
    StoppingProblems.Erase(7);
    p.ResetToRun();
    p.m_bStopRequested.store(0);
}

TEST_F(SolvingSession, AStopRightAfterTheStartIsNotLost)
{
    TChessProblem& p = *m_pProblem;
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
        StopSolving(p);
        EXPECT_EQ(p.m_bSolveIdle.load(), 1);
        WaitForSolvingThread(p);
        EXPECT_TRUE(p.m_FoundSolutions.Empty());
    }
}

TEST_F(SolvingSession, PauseResumeAndStopReachEveryWorker)
{
    TChessProblem& p = *m_pProblem;
    p.m_byThreadBound = 4;
    ASSERT_EQ(StartSolving(p, nullptr, true, SOLVING_NORMAL), TStartResult::Started);
    WaitUntilSearching();
    // Wait until the workers have taken first moves.
    for (int i = 0; i < 2000 && p.m_nFirstMovesTried.load() == 0 && p.m_nProgressNodes.load() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    EXPECT_TRUE(PauseSolving(p));
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    EXPECT_TRUE(ResumeSolving(p));
    StopSolving(p);
    EXPECT_EQ(p.m_bSolveIdle.load(), 1);
    WaitForSolvingThread(p);
    EXPECT_FALSE(HasSolvingThread(p));
    EXPECT_EQ(p.m_byBoardThreads, 4);
}

// A system that keeps refusing threads: a few refusals are tried again, but
// a start refused every time ends with no session instead of holding the
// caller for ever.
TEST_F(SolvingSession, AThreadThatCannotBeMadeEndsTheStartWithoutASession)
{
    TChessProblem& p = *m_pProblem;
    struct TCase {
        int nRefusals;
        TStartResult result;
    };
    for (const TCase c : {TCase{3, TStartResult::Started}, TCase{std::numeric_limits<int>::max(), TStartResult::ThreadFailed}}) {
        g_nFailSolvingThreadStarts.store(c.nRefusals);
        const TStartResult r = StartSolving(p, nullptr, false, SOLVING_NORMAL);
        g_nFailSolvingThreadStarts.store(0);
        EXPECT_EQ(r, c.result) << c.nRefusals;
        if (r == TStartResult::Started) {
            StopSolving(p);
            WaitForSolvingThread(p);
        }
        EXPECT_FALSE(SolvingProblems.Contains(static_cast<int32_t>(p.GetNumber()))) << c.nRefusals;
        EXPECT_EQ(p.m_bSolveIdle.load(), 1) << c.nRefusals;
    }
}

// The stack of each kind of solving thread is sized for its own plies, and
// a start at a reached position changes only the solution bits of the mode.
TEST_F(SolvingSession, APositionThreadTakesItsOwnPliesAndKeepsTheOtherModeBits)
{
    TChessProblem& p = *m_pProblem;
    p.PrepareForSolving(0);
    TChessboard& start = *p.GetStartBoard();
    CheckStartingPosition(start, p.m_wPlies, true, nullptr);
    TMove moves[MOVE_LIST_SIZE];
    ASSERT_GT(GenerateWhiteMovesBySquare(start, moves), 0);
    TChessboard* pBlack = Play(start, moves[0], true);
    ASSERT_NE(pBlack, nullptr);
    TMove replies[MOVE_LIST_SIZE];
    const int nReplies = pBlack->GenerateBlackMoves(replies);
    TChessboard* pWhite = nullptr;
    for (int i = 0; i < nReplies && !pWhite; ++i)
        pWhite = Play(*pBlack, replies[i], false);
    ASSERT_NE(pWhite, nullptr);
    EXPECT_EQ(SolvingThreadStackPlies(p, nullptr), 13u);
    EXPECT_EQ(SolvingThreadStackPlies(p, &start), 13u);
    EXPECT_EQ(SolvingThreadStackPlies(p, pWhite), static_cast<uint32_t>(pWhite->m_shPliesLeft));
    EXPECT_EQ(pWhite->m_shPliesLeft, 11);
    EXPECT_EQ(SolvingThreadStackPlies(p, pBlack), static_cast<uint32_t>(pBlack->m_shPliesAtRoot));

    p.m_byMode = MODE_MULTITHREADED | MODE_FIRST_SOLUTION;
    ASSERT_EQ(StartSolving(p, pWhite, true, SOLVING_NORMAL), TStartResult::Started);
    EXPECT_EQ(p.m_byMode, MODE_MULTITHREADED | MODE_ALL_SOLUTIONS);
    StopSolving(p);
    WaitForSolvingThread(p);
}

namespace {

// Keeps every status text and message; shows the problem given, or none.
class TRecordingHost : public TSolvingHost {
public:
    explicit TRecordingHost(TChessProblem* pShown) : m_pShown(pShown) { InstallSolvingHost(this); }
    ~TRecordingHost() override { InstallSolvingHost(nullptr); }
    void SetStatusText(const std::string& text) override
    {
        std::lock_guard lock(m_mutex);
        m_status = text;
    }
    void ShowMessage(const std::string& caption, const std::string& text, TMessageIcon) override
    {
        std::lock_guard lock(m_mutex);
        m_messages.push_back(caption + " | " + text);
    }
    bool AskYesNo(const std::string&, const std::string&) override { return false; }
    TChessProblem* DisplayedProblem() override { return m_pShown; }
    bool HasWindow() const override { return true; }
    std::string Status()
    {
        std::lock_guard lock(m_mutex);
        return m_status;
    }
    std::vector<std::string> Messages()
    {
        std::lock_guard lock(m_mutex);
        return m_messages;
    }

private:
    TChessProblem* m_pShown;
    std::mutex m_mutex;
    std::string m_status;
    std::vector<std::string> m_messages;
};

// What the user's jump does to a solve: the first move then analysed is
// left without a search.
void SkipTheLineAnalysed(TChessboard* pNode, uint64_t)
{
    if (pNode && pNode->m_pProblem)
        pNode->m_pProblem->m_bLineSkipped.store(1);
}

} // namespace

// A solve that finds nothing after the user skipped a line has not shown that
// there is no solution: the skipped moves were never searched.  Neither the
// status line nor the report of a problem no longer shown says "no solution"
// without saying that the answer is not proved, and the "Not found any
// solutions" box stays away.
TEST(SolvingReports, NothingFoundAfterASkippedLineIsNotReportedAsNoSolution)
{
    TProblemCollection collection;
    // The shortest mate takes five moves: none in three.
    LoadText(collection, "UTF-8\n3 #3\n{\n  FEN: N6k/b3NK2/8/rp1pp3/p7/3B4/5p1p/2B5\n}\n");
    TChessProblem& p = *collection.Find(3);
    p.m_byThreadBound = 1;
    const TProgressCallback before = g_pProgressCallback.load();
    const std::string skipped = " - not proved: a line was skipped";
    struct TCase {
        bool bSkip;
        bool bShown;
    } const cases[] = {{false, true}, {true, true}, {false, false}, {true, false}};
    for (const TCase& c : cases) {
        SCOPED_TRACE(testing::Message() << "skip " << c.bSkip << " shown " << c.bShown);
        SetProgressCallback(c.bSkip ? SkipTheLineAnalysed : nullptr);
        TRecordingHost host(c.bShown ? &p : nullptr);
        testing::internal::CaptureStdout();
        ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        testing::internal::GetCapturedStdout();
        ASSERT_EQ(p.m_bLineSkipped.load() != 0, c.bSkip);
        const std::vector<std::string> messages = host.Messages();
        if (c.bShown) {
            const std::string status = host.Status();
            EXPECT_EQ(status.rfind("no solution", 0), 0u) << status;
            EXPECT_EQ(status.find(skipped) != std::string::npos, c.bSkip) << status;
            const bool bNoSolutionBox = std::any_of(messages.begin(), messages.end(), [](const std::string& m) {
                return m.find("Not found any solutions for #3") != std::string::npos;
            });
            EXPECT_EQ(bNoSolutionBox, !c.bSkip);
        } else {
            ASSERT_EQ(messages.size(), 1u);
            EXPECT_NE(messages[0].find("No solution found of the problem 3"), std::string::npos) << messages[0];
            EXPECT_EQ(messages[0].find(skipped) != std::string::npos, c.bSkip) << messages[0];
        }
    }
    SetProgressCallback(before);
}

namespace {

// A stop asked for while the session ends leaves no stop mark behind: the
// look-up and the mark are one step against the end, which leaves both sets
// at once.  A mark left over would refuse the problem's next solve.
TEST(SolvingSets, AStopAskedAsTheSessionEndsLeavesNoMark)
{
    constexpr int32_t n = 7777;
    std::atomic<bool> bDone{false};
    std::thread stopper([&] {
        while (!bDone.load())
            FindSolvingSession(n, true);
    });
    int nLeftOver = 0;
    for (int i = 0; i < 300000; ++i) {
        MarkProblemSolvingByNumber(true, n);
        MarkProblemSolvingByNumber(false, n);
        nLeftOver += IsStopRequested(n) ? 1 : 0;
        StoppingProblems.Erase(n);
    }
    bDone.store(true);
    stopper.join();
    EXPECT_EQ(nLeftOver, 0);
    EXPECT_FALSE(FindSolvingSession(n, true)) << "no session: nothing is marked";
    EXPECT_FALSE(IsStopRequested(n));
}

} // namespace
