// The solving threads of positions reached on the board: White's analysis,
// Black's defence and the move of a problem without stipulation, each
// started through the sessions, reporting to a host that records what a
// window would show and play.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <functional>
#include <new>
#include <stdexcept>
#include <mutex>
#include <thread>
#include <tuple>
#include <utility>

#include "SolvingFixtures.h"
#include "board/node/ChessException.h"
#include "board/node/PieceCodes.h"
#include "problems/MovesFromText.h"
#include "registers/ChessboardId.h"
#include "registers/ProblemRegisters.h"
#include "solving/PositionAnalysis.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "platform/TestTempDirectory.h"
#include "solving/AnalysisThreads.h"
#include "solving/RegressionTest.h"
#include "solving/RunningSessions.h"
#include "solving/SessionScopes.h"
#include "solving/SolveProblem.h"
#include "solving/SolveWatchdog.h"
#include "solving/SolvingCommands.h"
#include "solving/ScopedRestore.h"
#include "settings/Options.h"
#include "solving/SolvingHost.h"

using namespace solving_test;

namespace {

// What a window would have shown and played.
class TRecordingHost final : public TSolvingHost {
public:
    void SetStatusText(const std::string& text) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_sStatus = text;
        if (m_pWatched)
            m_bPrecalcAtReport |= m_pWatched->m_bPrecalcMode.load() != 0;
    }
    void ShowMessage(const std::string& caption, const std::string& text, TMessageIcon) override
    {
        FailOnce(m_failMessage);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_Messages.push_back(text);
        m_Captions.push_back(caption);
        m_StartedAtMessage.push_back(IsAnalysisStarted());
        if (m_pWatched)
            m_bPrecalcAtReport |= m_pWatched->m_bPrecalcMode.load() != 0;
    }
    void SetElapsedClock(uint32_t, bool bRunning) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_nClockStarts += bRunning ? 1 : 0;
        if (m_pWatched && bRunning) {
            m_bPrecalcWhileRunning = m_pWatched->m_bPrecalcMode.load() != 0;
            m_wSearchPliesWhileRunning = m_pWatched->m_wSearchPlies;
            m_bProgressFreshWhileRunning =
                m_pWatched->m_fProgress.load() == 0.0f && m_pWatched->m_nFirstMovesTried.load() == 0;
            m_nHashSizeWhileRunning = m_pWatched->m_TempRegister ? m_pWatched->m_TempRegister->m_nHashTableSize.load() : 0;
            m_bSafeModeWhileRunning = m_pWatched->m_bSafeMode;
            m_bySchedulerLevelsWhileRunning = m_pWatched->m_bySchedulerLevels;
            m_byFirstMovesWhileRunning = m_pWatched->m_byFirstMoves;
            m_nExpectedPassesWhileRunning = m_pWatched->m_nExpectedPasses.load();
            m_nProofNodesWhileRunning = m_pWatched->m_nProofNodeCount.load();
            m_bSuppressWhileRunning = m_pWatched->m_bSuppressProgress.load();
            if (m_pWatchedState) {
                m_StateWhileRunning = {m_pWatchedState->m_bQuickerMateMode, m_pWatchedState->m_nRelaxationStep,
                                       m_pWatchedState->m_bPassWithoutHeuristicsAllowed, m_pWatchedState->m_nWorkerId};
                m_bDisplayedStateClearWhileRunning = g_pDisplayedState.load() == nullptr;
                m_pRootBoardWhileRunning = m_pWatchedState->m_pRootBoard;
            }
            m_bWatchedUsedWhileRunning = m_pWatched->m_bWatchedSettingsUsed;
            if (m_pWatchedNode)
                m_wPliesAtRootWhileRunning = m_pWatchedNode->m_shPliesAtRoot;
            m_bSingleSolutionWhileRunning = m_pWatched->m_bSingleSolution;
            m_bSolutionSinkClearWhileRunning = m_pWatched->m_pfnFoundMove == nullptr;
        }
        if (bRunning) {
            m_nDialogMsAtClock = g_nHeuristicsDialogMs.load();
            m_bStartedAtClock = IsAnalysisStarted();
        }
        // The user sits in the heuristics dialog as the analysis starts.
        if (m_nDialogMs != 0 && bRunning) {
            std::this_thread::sleep_for(std::chrono::milliseconds(m_nDialogMs));
            g_nHeuristicsDialogMs.fetch_add(m_nDialogMs);
        }
        // The user ends the regression test as the solve starts.
        if (m_bEndRegressionOnStart && bRunning)
            g_bRegressionTestRunning.store(false);
        // The user switches the pass without heuristics off meanwhile.
        if (m_pSwitchOffPass && bRunning)
            m_pSwitchOffPass->m_bPassWithoutHeuristicsAllowed = 0;
    }
    void PlaySolvingMove(TChessProblem&, TChessboard* pFrom, const TMove& move, bool) override
    {
        FailOnce(m_failPlay);
        std::lock_guard<std::mutex> lock(m_mutex);
        m_pFrom = pFrom;
        m_Played.push_back(move);
    }
    void MoveFoundElsewhere(TChessProblem&, TChessboard* pFrom, const TMove& move) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_Elsewhere.emplace_back(pFrom, move);
    }
    // The solving thread lingers in its last refresh, as a window's would
    // while it draws, once its search is over.
    void Refresh() override
    {
        if (m_pWatched && std::this_thread::get_id() != m_TestThread) {
            std::lock_guard<std::mutex> lock(m_mutex);
            m_Refreshes.push_back({IsAnalysisStarted(), g_nBlackDefenceThreads.load(),
                                   m_pWatched->m_pfnFoundRefutation, m_pWatched->m_wSearchPlies});
        }
        if (m_pLingering && m_pLingering->m_bSolveIdle.load() && std::this_thread::get_id() != m_TestThread)
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
    }
    bool HasWindow() const override { return m_bWindow; }
    // The defence thread asks for the sink as it starts, once the start has
    // set the problem's command to run.
    TFoundMoveCallback RefutationSink() const override
    {
        if (m_onDefenceStart)
            m_onDefenceStart();
        return m_pfnRefutationSink;
    }
    void ResetProgressThreads(uint32_t nProblem) override
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_ShownEveryThread.push_back(nProblem);
        m_ProgressResets.emplace_back(nProblem, m_nClockStarts);
    }
    bool IsHeuristicsPromptRequested() const override { return m_bPromptRequested; }
    void RequestHeuristicsPrompt() override { m_nReprompts.fetch_add(1); }
    TChessProblem* DisplayedProblem() override { return m_pShown; }
    std::string Status()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_sStatus;
    }

    // A failure thrown once from the next move played or box shown, as a
    // window's animation or dialog would pass on one of the thread's.
    static void FailOnce(std::function<void()>& fail)
    {
        std::function<void()> f;
        f.swap(fail);
        if (f)
            f();
    }
    std::function<void()> m_failPlay;
    std::function<void()> m_failMessage;

    std::mutex m_mutex;
    const TChessProblem* m_pLingering = nullptr;
    const std::thread::id m_TestThread = std::this_thread::get_id();
    bool m_bWindow = false;
    TFoundMoveCallback m_pfnRefutationSink = nullptr;
    std::function<void()> m_onDefenceStart;
    TChessProblem* m_pShown = nullptr;
    std::string m_sStatus;
    std::vector<std::string> m_Messages;
    std::vector<std::string> m_Captions;
    std::vector<TMove> m_Played;
    // Each problem whose threads the progress display forgot, with the
    // clocks started by then.
    std::vector<std::pair<uint32_t, int>> m_ProgressResets;
    std::vector<uint32_t> m_ShownEveryThread; // problems whose progress shows every thread again
    // The moves found for a problem the window no longer showed, with the
    // board each was found on.
    std::vector<std::pair<TChessboard*, TMove>> m_Elsewhere;
    TChessboard* m_pFrom = nullptr;
    // The problem whose precalculation mode is read as the thread reports.
    TChessProblem* m_pWatched = nullptr;
    bool m_bPrecalcWhileRunning = false;
    // The analysed node, whose plies at the root are read as it runs.
    const TChessboard* m_pWatchedNode = nullptr;
    uint16_t m_wPliesAtRootWhileRunning = 0;
    bool m_bPrecalcAtReport = false;
    uint16_t m_wSearchPliesWhileRunning = 0;
    bool m_bProgressFreshWhileRunning = false;
    uint32_t m_nHashSizeWhileRunning = 0;
    uint8_t m_bSafeModeWhileRunning = 0xFF;
    uint8_t m_bySchedulerLevelsWhileRunning = 0xFF;
    uint8_t m_byFirstMovesWhileRunning = 0xFF;
    uint64_t m_nExpectedPassesWhileRunning = 0;
    uint64_t m_nProofNodesWhileRunning = 0;
    uint8_t m_bSuppressWhileRunning = 0xFF;
    uint8_t m_bWatchedUsedWhileRunning = 0xFF;
    uint8_t m_bSingleSolutionWhileRunning = 0xFF;
    bool m_bSolutionSinkClearWhileRunning = false;
    // The solving state of the analysed node, read as the analysis starts.
    TSolveState* m_pWatchedState = nullptr;
    TSolveState* m_pSwitchOffPass = nullptr;
    uint64_t m_nDialogMs = 0;
    int m_nClockStarts = 0;
    uint64_t m_nDialogMsAtClock = 0;
    bool m_bStartedAtClock = false;
    std::vector<bool> m_StartedAtMessage;
    // What each refresh of a solving thread saw of the run's end.
    struct TRefreshSeen {
        bool bStarted;
        int64_t nDefenceThreads;
        TFoundMoveCallback pfnRefutation;
        uint16_t wSearchPlies;
    };
    std::vector<TRefreshSeen> m_Refreshes;
    bool m_bPromptRequested = false;
    bool m_bEndRegressionOnStart = false;
    std::atomic<int> m_nReprompts{0};
    std::tuple<int, int, int, int> m_StateWhileRunning{-1, -1, -1, -1};
    bool m_bDisplayedStateClearWhileRunning = false;
    const TChessboard* m_pRootBoardWhileRunning = nullptr;
};

class AnalysisThreads : public testing::Test {
protected:
    void SetUp() override { InstallSolvingHost(&m_host); }
    void TearDown() override
    {
        for (auto& [n, p] : m_collection.m_Collection) {
            StopSolving(*p);
            WaitForSolvingThread(*p);
        }
        InstallSolvingHost(nullptr);
        EXPECT_EQ(BusyCount(), 0);
    }
    TChessProblem& Load(const std::string& text, uint32_t number)
    {
        LoadText(m_collection, text);
        TChessProblem& p = *m_collection.Find(number);
        p.m_byRequestedThreads = 1;
        p.m_byThreadBound = 1;
        return p;
    }

    TRecordingHost m_host;
    TProblemCollection m_collection;
};

const char* const kRook = "UTF-8\n1 #3\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n";

// The found-move callbacks of the window, as a problem's solve hears them.
std::mutex g_FoundMutex;
std::vector<std::string> g_FoundRefutations;
int g_nFoundSolutions = 0;

void RecordRefutation(uint32_t, const char* pszText, int32_t, const char*, int64_t)
{
    std::lock_guard<std::mutex> lock(g_FoundMutex);
    g_FoundRefutations.push_back(pszText ? pszText : "");
}

void RecordSolution(uint32_t, const char*, int32_t, const char*, int64_t)
{
    std::lock_guard<std::mutex> lock(g_FoundMutex);
    ++g_nFoundSolutions;
}

} // namespace

// After 1. Rb1-b7 Kh8-g8 White mates at once: the analysis names the mate
// and plays it on the board it was given; after 1. Rb1-b7 Black's only
// reply is named and played, without a search when one solution is asked
// for, and for what it is when all are.
TEST_F(AnalysisThreads, WhiteAndBlackToMoveAnswerAndPlayTheirMove)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pAfterKey = MakeMove(*p.GetStartBoard(), "Rb1-b7");
    ASSERT_NE(pAfterKey, nullptr);
    ASSERT_EQ(StartSolving(p, pAfterKey, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    EXPECT_FALSE(SolvingProblems.Contains(1));
    ASSERT_EQ(m_host.m_Played.size(), 1u);
    EXPECT_EQ(m_host.m_pFrom, pAfterKey);
    EXPECT_EQ(m_host.m_Played[0].m_from, 63);
    EXPECT_EQ(m_host.m_Played[0].m_to, 62); // Kh8-g8
    EXPECT_EQ(m_host.Status(), "The only reply: Kh8-g8");
    // The ordinary command keeps the quicker-mate tests to their bounds, the
    // all-solutions one tries every shorter mate.
    EXPECT_EQ(p.m_bBoundedQuickerMate.load(), 1);
    ASSERT_EQ(StartSolving(p, pAfterKey, true, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    EXPECT_EQ(p.m_bBoundedQuickerMate.load(), 0);
    ASSERT_EQ(m_host.m_Played.size(), 2u);
    EXPECT_EQ(m_host.Status(), "The only reply (not a defence against mate) : Kh8-g8");

    TChessboard* pReply = MakeMove(*pAfterKey, "Kh8-g8");
    ASSERT_NE(pReply, nullptr);
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    ASSERT_EQ(m_host.m_Played.size(), 3u);
    EXPECT_EQ(m_host.m_Played[2].m_to, 57); // Rb7-b8
    EXPECT_EQ(m_host.Status().rfind("Rb7-b8x ideal mate (", 0), 0u) << m_host.Status();
    EXPECT_TRUE(m_host.m_Messages.empty());
}

// Each analysis of a position, Black's defence and White's mate alike,
// starts with the progress panel showing every thread again: a thread the
// user picked there during an earlier search is not followed into it.
TEST_F(AnalysisThreads, EachAnalysisShowsEveryThreadAgain)
{
    TChessProblem& p = Load(kRook, 1);
    // Each position is made afresh: an analysis searches through the slots
    // below the position it starts from, where a longer line would lie.
    for (const size_t nMoves : {1u, 2u}) {
        TChessboard* pNode = MakeMove(*p.GetStartBoard(), "Rb1-b7");
        ASSERT_NE(pNode, nullptr);
        if (nMoves == 2) {
            pNode = MakeMove(*pNode, "Kh8-g8");
            ASSERT_NE(pNode, nullptr);
        }
        m_host.m_ShownEveryThread.clear();
        ASSERT_EQ(StartSolving(p, pNode, true, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        EXPECT_EQ(m_host.m_ShownEveryThread, std::vector<uint32_t>{p.GetNumber()}) << nMoves;
    }
}

// Black to move in a position the line has already had: the moves played
// above the analysed position are no choice of White's, so the repetition
// counts for nothing there, and the position is analysed and its reply
// played like any other's.
TEST_F(AnalysisThreads, APositionOfTheLineAgainIsAnalysedAsAnyOther)
{
    TChessProblem& p = Load("UTF-8\n1 #4\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n", 1);
    TChessboard* pNode = p.GetStartBoard();
    for (const char* move : {"Rb1-b2", "Kh8-g8", "Rb2-b1", "Kg8-h8", "Rb1-b2"}) {
        pNode = MakeMove(*pNode, move);
        ASSERT_NE(pNode, nullptr) << move;
    }
    ASSERT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    ASSERT_EQ(m_host.m_Played.size(), 1u);
    EXPECT_EQ(m_host.m_Played[0].m_to, 62); // Kh8-g8
    EXPECT_EQ(m_host.Status(), "The only reply: Kh8-g8");
    EXPECT_TRUE(m_host.m_Messages.empty());
    EXPECT_FALSE(SolvingProblems.Contains(1));
}

// A position that repeats one of its line within the plies the analysis
// counts ends the analysis with a box that says why, and so does a reply
// that brings one back after it is played; a regression run that meets
// either hears of it as the window does.  (The line here is given fewer
// plies above the analysed position than a line played from the start
// would have: only then does the repetition count.)
TEST_F(AnalysisThreads, ARepetitionIsToldInABoxAlsoDuringARegressionRun)
{
    TChessProblem& p = Load("UTF-8\n1 #4\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n", 1);
    m_host.m_bWindow = true;
    m_host.m_pShown = &p;
    // bAfterReply: the sole reply Kh8-g8 brings back the line's second
    // position; else the analysed position repeats the first.  (The moves
    // are played on the same nodes of the line each time.)
    for (const bool bAfterReply : {true, false}) {
        TChessboard* pNode = p.GetStartBoard();
        std::vector<TChessboard*> line;
        for (const char* move : {"Rb1-b2", "Kh8-g8", "Rb2-b1", "Kg8-h8", "Rb1-b2"}) {
            pNode = MakeMove(*pNode, move);
            ASSERT_NE(pNode, nullptr) << move;
            line.push_back(pNode);
        }
        if (bAfterReply)
            line[1]->m_shPliesLeft = static_cast<uint16_t>(pNode->m_shPliesLeft - 1);
        else
            line[0]->m_shPliesLeft = pNode->m_shPliesLeft;
        if (!bAfterReply)
            ASSERT_TRUE(RepeatsEarlierPosition(*pNode));
        for (const bool bRegression : {false, true}) {
            m_host.m_Messages.clear();
            m_host.m_Captions.clear();
            m_host.m_Played.clear();
            g_bRegressionTestRunning.store(bRegression);
            ASSERT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Started);
            WaitForSolvingThread(p);
            g_bRegressionTestRunning.store(false);
            EXPECT_EQ(m_host.m_Played.size(), bAfterReply ? 1u : 0u) << bAfterReply << bRegression;
            EXPECT_FALSE(SolvingProblems.Contains(1)) << bRegression;
            const auto told = std::count_if(m_host.m_Messages.begin(), m_host.m_Messages.end(), [](const std::string& m) {
                return m.rfind("Program detected position repetition", 0) == 0;
            });
            EXPECT_EQ(told, 1) << bAfterReply << bRegression;
            EXPECT_EQ(m_host.m_Messages.size(), 1u) << bAfterReply << bRegression;
            if (bAfterReply)
                EXPECT_EQ(m_host.Status(), "Position repetition") << bRegression;
        }
    }
    m_host.m_bWindow = false;
    m_host.m_pShown = nullptr;
}

// A reply that brings back the problem's start is played, and the
// demonstration of the main variant goes on after it.
TEST_F(AnalysisThreads, AReplyThatBringsBackTheStartIsPlayedAndTheDemonstrationGoesOn)
{
    TChessProblem& q = Load("UTF-8\n1 #3\n{\n FEN: 7k/8/6K1/8/8/8/8/1R3R2\n}\n", 1);
    TChessboard* pNode = q.GetStartBoard();
    for (const char* move : {"Rb1-b2", "Kh8-g8", "Rb2-b1"}) {
        pNode = MakeMove(*pNode, move);
        ASSERT_NE(pNode, nullptr) << move;
    }
    TRestoreAtomicOnExit<bool> showVariant(g_bShowVariant, true);
    ASSERT_EQ(StartSolving(q, pNode, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(q);
    ASSERT_GE(m_host.m_Played.size(), 1u);
    EXPECT_EQ(m_host.m_Played[0].m_to, 63); // Kg8-h8
    EXPECT_TRUE(g_bShowVariant.load());
    EXPECT_NE(m_host.Status(), "Position repetition");
    EXPECT_TRUE(m_host.m_Messages.empty());
}

// A White-to-move position without a mate in the plies left: no move is
// played, and the status says so.  A position with Black in check cannot
// be analysed: the failure is reported and the session ends.
TEST_F(AnalysisThreads, NoMateIsSaidAndAnInvalidPositionReported)
{
    TChessProblem& p = Load("UTF-8\n1 #2\n{\n FEN: 7k/8/5K2/8/8/8/8/1R6\n}\n", 1);
    TChessboard* pAfter = MakeMove(*p.GetStartBoard(), "Rb1-a1");
    ASSERT_NE(pAfter, nullptr);
    TChessboard* pReply = MakeMove(*pAfter, "Kh8-h7");
    ASSERT_NE(pReply, nullptr);
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    EXPECT_TRUE(m_host.m_Played.empty());
    // A proved no-mate without longer mates: the status line holds the time alone.
    EXPECT_EQ(m_host.Status().rfind(" (", 0), 0u) << m_host.Status();
    EXPECT_NE(m_host.Status().find("sec.)"), std::string::npos) << m_host.Status();
    EXPECT_FALSE(SolvingProblems.Contains(1));
    // In the window the result box says the same, without the time.
    m_host.m_bWindow = true;
    m_host.m_pShown = &p;
    {
        // The demonstration mode is the user's: an analysis without solution
        // leaves it on.
        TRestoreAtomicOnExit<bool> showVariant(g_bShowVariant, true);
        ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        EXPECT_TRUE(g_bShowVariant.load());
    }
    ASSERT_EQ(m_host.m_Messages.size(), 1u);
    EXPECT_EQ(m_host.m_Captions[0], "Result of analysis");
    EXPECT_EQ(m_host.m_Messages[0], "No solution found");
    // The box comes once the analysis no longer counts as started.
    EXPECT_FALSE(m_host.m_StartedAtMessage[0]);
    // With the pass without heuristics switched off during the analysis,
    // the box says so.
    m_host.m_pSwitchOffPass = &SolveStateOf(*pReply);
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_pSwitchOffPass = nullptr;
    ASSERT_EQ(m_host.m_Messages.size(), 2u);
    const std::string& note = m_host.m_Messages[1];
    EXPECT_NE(note.find(" NOTE: Pass without heuristics is currently switched off (see heuristics selection dialog box))"),
              std::string::npos)
        << note;
    // The window has gone to another problem meanwhile: the problem hears of
    // it as of a solve without solution, and the status line is left alone.
    m_host.m_pShown = nullptr;
    m_host.SetStatusText("");
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    ASSERT_EQ(m_host.m_Messages.size(), 3u);
    EXPECT_EQ(m_host.m_Captions[2], "Thread solving problem 1 has completed successfully.");
    EXPECT_EQ(m_host.m_Messages[2].rfind("No solution found of the problem 1. ", 0), 0u) << m_host.m_Messages[2];
    EXPECT_EQ(m_host.Status(), "");
    // A board edited so that Black stands in check with White to move is
    // refused: its error box comes once the analysis no longer counts as
    // started.
    m_host.m_pShown = &p;
    pReply->SetSquare(15, COLOR_WHITE | KIND_ROOK);
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_bWindow = false;
    m_host.m_pShown = nullptr;
    ASSERT_EQ(m_host.m_Messages.size(), 4u);
    EXPECT_EQ(m_host.m_Captions[3], "An error occurred");
    EXPECT_FALSE(m_host.m_StartedAtMessage[3]);
    EXPECT_FALSE(SolvingProblems.Contains(1));
}

// The result box of an analysis without solution is shown also during a
// regression test and after a stop, where it says that the user stopped it.
TEST_F(AnalysisThreads, TheResultBoxIsShownInARegressionTestAndAfterAStop)
{
    TChessProblem& p = Load("UTF-8\n1 #2\n{\n FEN: 7k/8/5K2/8/8/8/8/1R6\n}\n", 1);
    TChessboard* pReply = MakeMove(*MakeMove(*p.GetStartBoard(), "Rb1-a1"), "Kh8-h7");
    ASSERT_NE(pReply, nullptr);
    m_host.m_bWindow = true;
    m_host.m_pShown = &p;
    g_bRegressionTestRunning.store(true);
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    g_bRegressionTestRunning.store(false);
    ASSERT_EQ(m_host.m_Messages.size(), 1u);
    EXPECT_EQ(m_host.m_Captions[0], "Result of analysis");
    EXPECT_EQ(m_host.m_Messages[0].rfind("No solution found", 0), 0u) << m_host.m_Messages[0];

    TChessProblem& q = Load("UTF-8\n7 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n", 7);
    TChessboard* pLong = MakeMove(*MakeMove(*q.GetStartBoard(), "Bc4-b5"), "a7-a6");
    ASSERT_NE(pLong, nullptr);
    m_host.m_pShown = &q;
    ASSERT_EQ(StartSolving(q, pLong, false, SOLVING_NORMAL), TStartResult::Started);
    for (int i = 0; i < 2000 && BusyCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    StopSolving(q);
    WaitForSolvingThread(q);
    m_host.m_pShown = nullptr;
    ASSERT_EQ(m_host.m_Messages.size(), 2u);
    EXPECT_EQ(m_host.m_Captions[1], "Result of analysis");
    EXPECT_EQ(m_host.m_Messages[1].rfind("Analysis stopped by user", 0), 0u) << m_host.m_Messages[1];
    EXPECT_EQ(m_host.m_Messages[1].find("No solution found"), std::string::npos) << m_host.m_Messages[1];
}

// Black to move without a reply: the problem still shown says so in a box
// (the console in its message), also during a regression test, and the
// demonstration of the main variant ends; one the window has left hears
// nothing of it.  The status line keeps what it showed.
TEST_F(AnalysisThreads, NoValidReplyIsSaidOnlyForTheProblemShown)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pMated = MakeMove(*p.GetStartBoard(), "Rb1-b8");
    ASSERT_NE(pMated, nullptr);
    const struct {
        const char* what;
        bool bWindow;
        bool bShown;
    } cases[] = {{"shown", true, true}, {"left", true, false}, {"console", false, false}};
    for (const auto& c : cases) {
        m_host.m_bWindow = c.bWindow;
        m_host.m_pShown = c.bShown ? &p : nullptr;
        m_host.m_Messages.clear();
        m_host.m_Captions.clear();
        m_host.SetStatusText("before");
        g_bShowVariant.store(true);
        g_bRegressionTestRunning.store(c.bShown);
        if (StartSolving(p, pMated, false, SOLVING_NORMAL) == TStartResult::Started)
            WaitForSolvingThread(p);
        g_bRegressionTestRunning.store(false);
        const bool bSaid = c.bShown || !c.bWindow;
        const auto said = std::count(m_host.m_Messages.begin(), m_host.m_Messages.end(), std::string("No valid move found"));
        EXPECT_EQ(said, bSaid ? 1 : 0) << c.what;
        EXPECT_EQ(g_bShowVariant.load(), !bSaid) << c.what;
        EXPECT_EQ(m_host.Status(), "before") << c.what;
    }
    g_bShowVariant.store(false);
    m_host.m_bWindow = false;
    m_host.m_pShown = nullptr;
}

namespace {

// The problem whose analysis is held at its first progress report, before it
// has chosen any reply, until a stop is posted for it.
std::atomic<TChessProblem*> s_pHeldProblem{nullptr};
std::atomic<bool> s_bHeld{false};

void HoldUntilStopped(TChessboard* node, uint64_t)
{
    TChessProblem* p = s_pHeldProblem.load();
    if (!node || !p || node->m_pProblem != p)
        return;
    s_bHeld.store(true);
    while (p->m_nCommand.load() < CMD_STOP)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

} // namespace

// A defence analysis stopped before it chose any reply ends quietly: the
// status line says that the user stopped it, no box comes up, nothing is
// played, and the problem's command is back at running.  The analysis is
// held in its first search until the stop is posted.
TEST_F(AnalysisThreads, AStopBeforeAnyReplyIsChosenEndsQuietly)
{
    TChessProblem& p = Load("UTF-8\n7 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n", 7);
    TChessboard* pAfter = MakeMove(*p.GetStartBoard(), "Bc4-b5");
    ASSERT_NE(pAfter, nullptr);
    m_host.m_bWindow = true;
    m_host.m_pShown = &p;
    s_bHeld.store(false);
    s_pHeldProblem.store(&p);
    SetProgressCallback(&HoldUntilStopped);
    ASSERT_EQ(StartSolving(p, pAfter, false, SOLVING_NORMAL), TStartResult::Started);
    while (!s_bHeld.load() && HasSolvingThread(p))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    const bool bHeld = s_bHeld.load();
    StopSolving(p);
    WaitForSolvingThread(p);
    SetProgressCallback(nullptr);
    s_pHeldProblem.store(nullptr);
    m_host.m_pShown = nullptr;
    m_host.m_bWindow = false;
    ASSERT_TRUE(bHeld) << "the analysis ended without a search";
    const std::string status = m_host.Status();
    ASSERT_EQ(status.rfind("Analysis stopped by user", 0), 0u) << status;
    EXPECT_TRUE(m_host.m_Played.empty());
    EXPECT_TRUE(m_host.m_Messages.empty()) << m_host.m_Messages.front();
    EXPECT_EQ(p.m_nCommand.load(), CMD_RUN);
}

// A stop the user gives while the defence thread is starting is not lost:
// the run ends quietly, whether the verdict would have been drawn without a
// search (Black's only reply) or by one (a mate in four with many replies),
// and nothing is played or stored.
TEST_F(AnalysisThreads, AStopGivenAsTheDefenceThreadStartsEndsItQuietly)
{
    struct TCase {
        const char* name;
        const char* source;
        uint32_t number;
        const char* key;
    };
    const TCase cases[] = {
        {"only reply", kRook, 1, "Rb1-b7"},
        {"searched", "UTF-8\n7 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n", 7, "Bc4-b5"},
    };
    for (const TCase& c : cases) {
        TChessProblem& p = Load(c.source, c.number);
        TChessboard* pAfter = MakeMove(*p.GetStartBoard(), c.key);
        ASSERT_NE(pAfter, nullptr) << c.name;
        m_host.m_bWindow = true;
        m_host.m_pShown = &p;
        m_host.m_Played.clear();
        m_host.m_Messages.clear();
        m_host.m_onDefenceStart = [&p] { p.m_nCommand.store(CMD_STOP); };
        ASSERT_EQ(StartSolving(p, pAfter, false, SOLVING_NORMAL), TStartResult::Started) << c.name;
        WaitForSolvingThread(p);
        m_host.m_onDefenceStart = nullptr;
        m_host.m_pShown = nullptr;
        m_host.m_bWindow = false;
        const std::string status = m_host.Status();
        EXPECT_EQ(status.rfind("Analysis stopped by user", 0), 0u) << c.name << ": " << status;
        EXPECT_TRUE(m_host.m_Played.empty()) << c.name;
        EXPECT_TRUE(m_host.m_Messages.empty()) << c.name;
        EXPECT_EQ(p.m_nCommand.load(), CMD_RUN) << c.name;
        EXPECT_FALSE(SolvingProblems.Contains(p.GetNumber())) << c.name;
    }
}

// A proved analysis of 13 plies or more goes into the problem's register
// only while the window still shows the problem.
TEST_F(AnalysisThreads, OnlyTheShownProblemsAnalysisIsStored)
{
    for (const bool bShown : {true, false}) {
        // Eight men: no table settles it, the search does.
        TChessProblem& p = Load("UTF-8\n1 #8\n{\n FEN: 6k1/5ppp/8/8/8/8/5PPP/R5K1\n}\n", 1);
        ASSERT_TRUE(p.m_Register);
        m_host.m_bWindow = true;
        m_host.m_pShown = bShown ? &p : nullptr;
        TChessboard* pNode = MakeMove(*MakeMove(*p.GetStartBoard(), "Kg1-f1"), "Kg8-h8");
        ASSERT_NE(pNode, nullptr);
        const uint16_t plies = static_cast<uint16_t>(pNode->m_shPliesLeft);
        ASSERT_EQ(plies, 13);
        ASSERT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        m_host.m_pShown = nullptr;
        EXPECT_EQ(p.m_Register->FindOddDepth(plies, pNode->m_squares) == REGISTER_MATE, bShown) << bShown;
    }
}

// The window shows another problem meanwhile: nothing is played on the
// window's board; the problem waits after the move found, and the box names
// the defence found, or the key as a solve's.
TEST_F(AnalysisThreads, AProblemLeftMeanwhileWaitsAfterTheMoveFound)
{
    TChessProblem& p = Load(kRook, 1);
    m_host.m_bWindow = true;
    TChessboard* pAfterKey = MakeMove(*p.GetStartBoard(), "Rb1-b7");
    ASSERT_NE(pAfterKey, nullptr);
    ASSERT_EQ(StartSolving(p, pAfterKey, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    EXPECT_TRUE(m_host.m_Played.empty());
    ASSERT_EQ(m_host.m_Elsewhere.size(), 1u);
    EXPECT_EQ(m_host.m_Elsewhere[0].first, pAfterKey);
    EXPECT_EQ(m_host.m_Elsewhere[0].second.m_to, 62); // Kh8-g8
    ASSERT_EQ(m_host.m_Messages.size(), 1u);
    EXPECT_EQ(m_host.m_Captions[0], "Thread looking for black's defence in problem 1 has completed successfully.");
    EXPECT_EQ(m_host.m_Messages[0], "The following moves have been found:Kh8-g8");

    TChessboard* pReply = MakeMove(*pAfterKey, "Kh8-g8");
    ASSERT_NE(pReply, nullptr);
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    EXPECT_TRUE(m_host.m_Played.empty());
    ASSERT_EQ(m_host.m_Elsewhere.size(), 2u);
    EXPECT_EQ(m_host.m_Elsewhere[1].first, pReply);
    EXPECT_EQ(m_host.m_Elsewhere[1].second.m_to, 57); // Rb7-b8
    ASSERT_EQ(m_host.m_Captions.size(), 2u);
    EXPECT_EQ(m_host.m_Captions[1], "Thread solving problem 1 has completed successfully.");
    // The status line belongs to the problem shown: neither result is put there.
    EXPECT_EQ(m_host.Status(), "");
}

// Black's only reply takes en passant: the status line of the problem shown
// and the box of a problem left meanwhile name it as the search names the
// moves it finds, a capture being a move onto an occupied square.
TEST_F(AnalysisThreads, AnEnPassantReplyIsNamedAsTheSearchNamesIt)
{
    TChessProblem& p = Load("UTF-8\n1 #3\n{\n FEN: k7/2K5/1P6/8/4p3/4B3/3P4/8\n}\n", 1);
    TChessboard* pAfter = MakeMove(*p.GetStartBoard(), "d2-d4");
    ASSERT_NE(pAfter, nullptr);
    ASSERT_EQ(StartSolving(p, pAfter, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    ASSERT_EQ(m_host.m_Played.size(), 1u);
    EXPECT_EQ(m_host.m_Played[0].m_to, 19); // d3
    EXPECT_EQ(m_host.Status(), "The only reply: e4-d3");

    m_host.m_bWindow = true;
    ASSERT_EQ(StartSolving(p, pAfter, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_bWindow = false;
    ASSERT_EQ(m_host.m_Elsewhere.size(), 1u);
    ASSERT_EQ(m_host.m_Messages.size(), 1u);
    EXPECT_EQ(m_host.m_Messages[0], "The following moves have been found:e4-d3");
}

// Both rooks mate on the back rank: a problem the user left meanwhile
// hears of both keys when all solutions were asked for, though only the
// first is played.
TEST_F(AnalysisThreads, AProblemLeftMeanwhileHearsOfEveryKeyFound)
{
    TChessProblem& p = Load("UTF-8\n1 #2\n{\n FEN: 7k/8/6K1/8/8/8/8/RR6\n}\n", 1);
    m_host.m_bWindow = true;
    TChessboard* pNode = MakeMove(*MakeMove(*p.GetStartBoard(), "Ra1-a2"), "Kh8-g8");
    ASSERT_NE(pNode, nullptr);
    ASSERT_EQ(StartSolving(p, pNode, true, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    ASSERT_EQ(m_host.m_Elsewhere.size(), 1u);
    ASSERT_EQ(m_host.m_Messages.size(), 1u);
    EXPECT_EQ(m_host.m_Captions[0], "Thread solving problem 1 has completed successfully.");
    EXPECT_EQ(m_host.m_Messages[0].rfind("2 solution(s) found of the problem 1.", 0), 0u) << m_host.m_Messages[0];
}

// A failure of a problem the window still shows is said as it is; one of a
// problem the user left names the problem it belongs to.
TEST_F(AnalysisThreads, AFailureOfAProblemNoLongerShownNamesItsProblem)
{
    TChessProblem& p = Load(kRook, 1);
    m_host.m_bWindow = true;
    m_host.m_pShown = &p;
    ReportSolveError(p, "Invalid position");
    m_host.m_pShown = nullptr;
    ReportSolveError(p, "Invalid position");
    m_host.m_bWindow = false;
    ASSERT_EQ(m_host.m_Messages.size(), 2u);
    EXPECT_EQ(m_host.m_Messages[0], "Invalid position");
    EXPECT_EQ(m_host.m_Messages[1].rfind("Thread solving problem 1. ", 0), 0u) << m_host.m_Messages[1];
    EXPECT_NE(m_host.m_Messages[1].find("completed with error:\n\nInvalid position"), std::string::npos);
}

// A play thread that starts while another one holds the play flag ends at
// once; it must not leave its problem among the solving ones nor the problem
// busy, or the window would take it for solving for good.  Two starts at the
// same moment must end the same way.
TEST_F(AnalysisThreads, APlayThreadThatLosesThePlayFlagLeavesNoSession)
{
    TChessProblem& p = Load("UTF-8\n1 #2\n{\n FEN: 3r3k/8/8/8/8/8/8/K2Q4\n}\n", 1);
    p.SetType(PROBLEM_NO_STIPULATION);
    g_bPlayThreadRunning.store(true);
    const TStartResult started = StartSolving(p, nullptr, false, SOLVING_NORMAL);
    WaitForSolvingThread(p);
    g_bPlayThreadRunning.store(false);
    EXPECT_EQ(started, TStartResult::Started);
    EXPECT_FALSE(SolvingProblems.Contains(1));
    EXPECT_EQ(p.m_bSolveIdle.load(), 1);
    EXPECT_TRUE(m_host.m_Played.empty());

    TChessProblem& q = Load("UTF-8\n2 #2\n{\n FEN: 3r3k/8/8/8/8/8/8/K2Q4\n}\n", 2);
    q.SetType(PROBLEM_NO_STIPULATION);
    for (int round = 0; round < 20; ++round) {
        std::thread first([&] { StartSolving(p, nullptr, false, SOLVING_NORMAL); });
        std::thread second([&] { StartSolving(q, nullptr, false, SOLVING_NORMAL); });
        first.join();
        second.join();
        WaitForSolvingThread(p);
        WaitForSolvingThread(q);
        ASSERT_FALSE(SolvingProblems.Contains(1)) << round;
        ASSERT_FALSE(SolvingProblems.Contains(2)) << round;
        ASSERT_EQ(p.m_bSolveIdle.load(), 1) << round;
        ASSERT_EQ(q.m_bSolveIdle.load(), 1) << round;
    }
}

// A problem without stipulation answers with its best move: a free rook is
// taken.  A position that breaks the rules is reported, nothing is played.
TEST_F(AnalysisThreads, APlayProblemTakesAFreeRookAndRefusesABadPosition)
{
    TChessProblem& p = Load("UTF-8\n1 #2\n{\n FEN: 3r3k/8/8/8/8/8/8/K2Q4\n}\n", 1);
    p.SetType(PROBLEM_NO_STIPULATION);
    ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    EXPECT_FALSE(g_bPlayThreadRunning.load());
    ASSERT_EQ(m_host.m_Played.size(), 1u);
    EXPECT_EQ(m_host.m_Played[0].m_to, 59);
    EXPECT_EQ(m_host.Status(), "Qd1:d8");

    // A board edit left a pawn on the eighth rank.
    TChessProblem& bad = Load("UTF-8\n2 #2\n{\n FEN: 7k/8/8/8/8/8/8/K2Q4\n}\n", 2);
    bad.SetType(PROBLEM_NO_STIPULATION);
    bad.GetStartBoard()->SetSquare(59, COLOR_WHITE | KIND_PAWN);
    ASSERT_EQ(StartSolving(bad, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(bad);
    EXPECT_EQ(m_host.m_Played.size(), 1u);
    ASSERT_EQ(m_host.m_Messages.size(), 1u);
    EXPECT_NE(m_host.m_Messages[0].find("Pawns cannot occupy"), std::string::npos) << m_host.m_Messages[0];
    EXPECT_FALSE(SolvingProblems.Contains(2));
}

// With the window showing another problem, the play thread names its move
// and plays nothing; a position that breaks a rule is said as it stands
// for the problem shown, as no move found for one the user left.
TEST_F(AnalysisThreads, APlayProblemReportsToTheProblemShown)
{
    TChessProblem& other = Load("UTF-8\n9 #2\n{\n FEN: 7k/8/8/8/8/8/8/K2Q4\n}\n", 9);
    TChessProblem& good = Load("UTF-8\n1 #2\n{\n FEN: 3r3k/8/8/8/8/8/8/K2Q4\n}\n", 1);
    good.SetType(PROBLEM_NO_STIPULATION);
    m_host.m_bWindow = true;
    m_host.m_pShown = &other;
    ASSERT_EQ(StartSolving(good, good.GetStartBoard(), false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(good);
    EXPECT_TRUE(m_host.m_Played.empty());
    ASSERT_EQ(m_host.m_Messages.size(), 1u);
    EXPECT_EQ(m_host.m_Captions[0], "Move made on chessboard of problem no 1");
    EXPECT_EQ(m_host.m_Messages[0], "Qd1:d8");

    TChessProblem& bad = Load("UTF-8\n2 #2\n{\n FEN: 7k/8/8/8/8/8/8/K2Q4\n}\n", 2);
    bad.SetType(PROBLEM_NO_STIPULATION);
    bad.GetStartBoard()->SetSquare(59, COLOR_WHITE | KIND_PAWN);
    ASSERT_EQ(StartSolving(bad, bad.GetStartBoard(), false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(bad);
    m_host.m_pShown = &bad;
    ASSERT_EQ(StartSolving(bad, bad.GetStartBoard(), false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(bad);
    m_host.m_bWindow = false;
    m_host.m_pShown = nullptr;
    EXPECT_TRUE(m_host.m_Played.empty());
    ASSERT_EQ(m_host.m_Messages.size(), 3u);
    EXPECT_EQ(m_host.m_Captions[1], "A thread has completed with error.");
    EXPECT_EQ(m_host.m_Messages[1].rfind("No move found on chessboard of problem no 2 because of the following error: "
                                         "Pawns cannot occupy",
                                         0),
              0u)
        << m_host.m_Messages[1];
    EXPECT_EQ(m_host.m_Captions[2], "An error has occurred");
    EXPECT_EQ(m_host.m_Messages[2].rfind("Pawns cannot occupy", 0), 0u) << m_host.m_Messages[2];
    EXPECT_FALSE(SolvingProblems.Contains(2));
}

// Whatever kind a failure of the play thread is thrown as, it is said: as
// it stands for the problem shown, as no move found for one the user left.
// The session ends, the play flag is free and the status line is cleared.
// A failure of the library's own kinds is said like a thrown text: a silent
// end would look like a position without a legal move.
TEST_F(AnalysisThreads, APlayThreadSaysEveryKindOfFailure)
{
    struct TCase {
        const char* what;
        std::function<void()> fail;
        bool bRule;
    };
    const TCase cases[] = {
        {"chess exception", [] { throw ChessException("bad board"); }, true},
        {"narrow string", [] { throw std::string("bad board"); }, false},
        {"narrow text", [] { throw "bad board"; }, false},
        {"wide string", [] { throw std::wstring(L"bad board"); }, false},
        {"wide text", [] { throw L"bad board"; }, false},
        {"library failure", [] { throw std::runtime_error("bad board"); }, false},
    };
    TChessProblem& other = Load("UTF-8\n9 #2\n{\n FEN: 7k/8/8/8/8/8/8/K2Q4\n}\n", 9);
    TChessProblem& p = Load("UTF-8\n1 #2\n{\n FEN: 3r3k/8/8/8/8/8/8/K2Q4\n}\n", 1);
    p.SetType(PROBLEM_NO_STIPULATION);
    m_host.m_bWindow = true;
    for (const TCase& c : cases)
        for (const bool bShown : {true, false}) {
            const std::string what = std::string(c.what) + (bShown ? ", shown" : ", left");
            m_host.m_pShown = bShown ? &p : &other;
            // The move is played on the board shown, or named in a box.
            (bShown ? m_host.m_failPlay : m_host.m_failMessage) = c.fail;
            m_host.m_Messages.clear();
            m_host.m_Captions.clear();
            ASSERT_EQ(StartSolving(p, p.GetStartBoard(), false, SOLVING_NORMAL), TStartResult::Started) << what;
            WaitForSolvingThread(p);
            ASSERT_EQ(m_host.m_Messages.size(), 1u) << what;
            if (bShown) {
                EXPECT_EQ(m_host.m_Captions[0], "An error has occurred") << what;
                EXPECT_EQ(m_host.m_Messages[0], "bad board") << what;
            } else if (c.bRule) {
                EXPECT_EQ(m_host.m_Captions[0], "A thread has completed with error.") << what;
                EXPECT_EQ(m_host.m_Messages[0],
                          "No move found on chessboard of problem no 1 because of the following error: bad board")
                    << what;
            } else {
                EXPECT_EQ(m_host.m_Captions[0], "The thread completed with error") << what;
                EXPECT_EQ(m_host.m_Messages[0],
                          "No move found on chessboard of problemm no 1 because of the following error: bad board")
                    << what;
            }
            EXPECT_EQ(m_host.Status(), "") << what;
            EXPECT_TRUE(m_host.m_Played.empty()) << what;
            EXPECT_FALSE(SolvingProblems.Contains(1)) << what;
            EXPECT_FALSE(g_bPlayThreadRunning.load()) << what;
        }
    m_host.m_bWindow = false;
    m_host.m_pShown = nullptr;
}

// The move chosen for a problem the user left is named with the pieces of
// the position it was chosen in: on the problem's start the queen is not
// yet on d4, and the box would name no piece.
TEST_F(AnalysisThreads, AMoveNamedForAProblemLeftTakesThePiecesOfItsPosition)
{
    TChessProblem& other = Load("UTF-8\n9 #2\n{\n FEN: 7k/8/8/8/8/8/8/K2Q4\n}\n", 9);
    TChessProblem& p = Load("UTF-8\n1 #3\n{\n FEN: 3r3k/8/8/8/8/8/8/K2Q4\n}\n", 1);
    p.SetType(PROBLEM_NO_STIPULATION);
    TChessboard* pNode = MakeMove(*p.GetStartBoard(), "Qd1-d4");
    ASSERT_NE(pNode, nullptr);
    pNode = MakeMove(*pNode, "Kh8-g8");
    ASSERT_NE(pNode, nullptr);
    m_host.m_bWindow = true;
    m_host.m_pShown = &other;
    ASSERT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_bWindow = false;
    m_host.m_pShown = nullptr;
    EXPECT_TRUE(m_host.m_Played.empty());
    ASSERT_EQ(m_host.m_Messages.size(), 1u);
    EXPECT_EQ(m_host.m_Captions[0], "Move made on chessboard of problem no 1");
    EXPECT_EQ(m_host.m_Messages[0], "Qd4:d8");
}

// The played move is written with the capture sign only when its target
// square holds a piece: an en-passant capture reads as a plain move, in
// the status line and in the box of a problem the user left.
TEST_F(AnalysisThreads, APlayedMoveIsMarkedAsACaptureOnlyWhenItsTargetIsOccupied)
{
    TChessProblem& other = Load("UTF-8\n9 #2\n{\n FEN: 7k/8/8/8/8/8/8/K2Q4\n}\n", 9);
    // After h2-h3 e7-e5 White's only move takes the e-pawn in passing.
    TChessProblem& p = Load("UTF-8\n1 #3\n{\n FEN: Kbk5/4p3/3n4/3P4/7p/8/7P/8\n}\n", 1);
    p.SetType(PROBLEM_NO_STIPULATION);
    TChessboard* pNode = MakeMove(*p.GetStartBoard(), "h2-h3");
    ASSERT_NE(pNode, nullptr);
    pNode = MakeMove(*pNode, "e7-e5");
    ASSERT_NE(pNode, nullptr);
    for (const bool bShown : {true, false}) {
        SCOPED_TRACE(bShown);
        m_host.m_bWindow = true;
        m_host.m_pShown = bShown ? &p : &other;
        m_host.m_Messages.clear();
        m_host.m_Captions.clear();
        ASSERT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        m_host.m_bWindow = false;
        m_host.m_pShown = nullptr;
        EXPECT_EQ(m_host.Status(), "d5-e6");
        if (bShown) {
            ASSERT_EQ(m_host.m_Played.size(), 1u);
            EXPECT_EQ(m_host.m_Played[0].m_to, 44);
        } else {
            ASSERT_EQ(m_host.m_Messages.size(), 1u);
            EXPECT_EQ(m_host.m_Messages[0], "d5-e6");
        }
    }
}

// A failure of the defence thread is said with its own text whatever kind
// of text it was thrown as; a position edited into one where both kings
// stand in check is refused before any verdict is drawn from it.
TEST_F(AnalysisThreads, TheDefenceThreadSaysThrownTextsAndRefusesAnInvalidPosition)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pAfterKey = MakeMove(*p.GetStartBoard(), "Rb1-b7");
    ASSERT_NE(pAfterKey, nullptr);
    m_host.m_bWindow = true;
    m_host.m_pShown = &p;
    const std::function<void()> fails[] = {
        [] { throw std::string("register lost"); },
        [] { throw "register lost"; },
        [] { throw std::wstring(L"register lost"); },
        [] { throw L"register lost"; },
    };
    for (const auto& fail : fails) {
        m_host.m_Messages.clear();
        m_host.m_Captions.clear();
        m_host.m_failPlay = fail;
        ASSERT_EQ(StartSolving(p, pAfterKey, false, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        ASSERT_EQ(m_host.m_Messages.size(), 1u);
        EXPECT_EQ(m_host.m_Captions[0], "An error occurred");
        EXPECT_EQ(m_host.m_Messages[0], "register lost");
        EXPECT_FALSE(SolvingProblems.Contains(1));
    }
    // A black pawn on f7 checks the white king on g6, a white queen on h1
    // the black king on h8, which has one reply: no search would look at
    // the position.
    TChessboard* pBad = MakeMove(*p.GetStartBoard(), "Rb1-b2");
    ASSERT_NE(pBad, nullptr);
    pBad->SetSquare(53, COLOR_BLACK | KIND_PAWN);
    pBad->SetSquare(7, COLOR_WHITE | KIND_QUEEN);
    m_host.m_Messages.clear();
    m_host.m_Captions.clear();
    ASSERT_EQ(StartSolving(p, pBad, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_bWindow = false;
    m_host.m_pShown = nullptr;
    EXPECT_TRUE(m_host.m_Played.empty());
    ASSERT_EQ(m_host.m_Messages.size(), 1u);
    EXPECT_EQ(m_host.m_Captions[0], "An error occurred");
    EXPECT_EQ(m_host.m_Messages[0], "Both kings attacked.");
    EXPECT_FALSE(SolvingProblems.Contains(1));
}

// A failure of the library's own kinds inside the defence run (memory run
// out, a container's range), or of no known kind, is said like a thrown
// text and ends the run alone: escaping the thread it would end the whole
// program.  A wide text
// thrown for a problem the user left keeps its letters in the report that
// names the problem.
TEST_F(AnalysisThreads, AFailureOfAnotherKindEndsTheDefenceRunNotTheProgram)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pAfterKey = MakeMove(*p.GetStartBoard(), "Rb1-b7");
    ASSERT_NE(pAfterKey, nullptr);
    m_host.m_bWindow = true;
    const struct {
        const char* what;
        bool bShown;
        std::function<void()> fail;
        std::string caption;
        std::string text;
    } cases[] = {
        {"library failure", true, [] { throw std::runtime_error("register lost"); }, "An error occurred",
         "register lost"},
        {"memory", true, [] { throw std::bad_alloc(); }, "An error occurred", std::bad_alloc().what()},
        {"no known kind", true, [] { throw 42; }, "An error occurred", "Unknown failure of the solving thread."},
        {"wide text elsewhere", false, [] { throw std::wstring(L"rejestr utracony: żółw"); },
         "Thread solving problem 1 completed with error.", "rejestr utracony: żółw"},
    };
    for (const auto& c : cases) {
        m_host.m_pShown = c.bShown ? &p : nullptr;
        m_host.m_Messages.clear();
        m_host.m_Captions.clear();
        // The window plays the reply for the problem shown; for one left the
        // failure comes from the box that names the moves found.
        if (c.bShown)
            m_host.m_failPlay = c.fail;
        else
            m_host.m_failMessage = c.fail;
        ASSERT_EQ(StartSolving(p, pAfterKey, false, SOLVING_NORMAL), TStartResult::Started) << c.what;
        WaitForSolvingThread(p);
        m_host.m_failPlay = nullptr;
        m_host.m_failMessage = nullptr;
        ASSERT_EQ(m_host.m_Messages.size(), 1u) << c.what;
        EXPECT_EQ(m_host.m_Captions[0], c.caption) << c.what;
        EXPECT_NE(m_host.m_Messages[0].find(c.text), std::string::npos) << c.what << ": " << m_host.m_Messages[0];
        EXPECT_FALSE(SolvingProblems.Contains(1)) << c.what;
        EXPECT_FALSE(IsAnalysisStarted()) << c.what;
    }
    m_host.m_bWindow = false;
    m_host.m_pShown = nullptr;
}

// A failed analysis has shown its result once its error box is up: the
// analysis no longer counts as starting while the user reads the box.
TEST_F(AnalysisThreads, TheDefenceThreadsErrorBoxComesAfterItsStartEnded)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pBad = MakeMove(*p.GetStartBoard(), "Rb1-b2");
    ASSERT_NE(pBad, nullptr);
    pBad->SetSquare(53, COLOR_BLACK | KIND_PAWN);
    pBad->SetSquare(7, COLOR_WHITE | KIND_QUEEN);
    m_host.m_bWindow = true;
    m_host.m_pShown = &p;
    ASSERT_EQ(StartSolving(p, pBad, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_bWindow = false;
    m_host.m_pShown = nullptr;
    ASSERT_EQ(m_host.m_Captions.size(), 1u);
    EXPECT_EQ(m_host.m_Captions[0], "An error occurred");
    ASSERT_EQ(m_host.m_StartedAtMessage.size(), 1u);
    EXPECT_FALSE(m_host.m_StartedAtMessage[0]);
    EXPECT_FALSE(IsAnalysisStarted());
}

// The defence thread ends in order, on success and on failure alike: its
// search plies are the problem's again and its start has ended when the
// window is last repainted, the problem's callbacks come back after that,
// and the thread counts among the defence threads to the very end.
TEST_F(AnalysisThreads, TheDefenceThreadStopsCountingLast)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pAfterKey = MakeMove(*p.GetStartBoard(), "Rb1-b7");
    TChessboard* pBad = MakeMove(*p.GetStartBoard(), "Rb1-b2");
    ASSERT_NE(pAfterKey, nullptr);
    ASSERT_NE(pBad, nullptr);
    pBad->SetSquare(53, COLOR_BLACK | KIND_PAWN);
    pBad->SetSquare(7, COLOR_WHITE | KIND_QUEEN);
    m_host.m_pWatched = &p;
    m_host.m_pfnRefutationSink = RecordRefutation;
    p.m_pfnFoundRefutation = RecordSolution;
    for (TChessboard* pNode : {pAfterKey, pBad}) {
        const bool bBad = pNode == pBad;
        m_host.m_Refreshes.clear();
        ASSERT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        ASSERT_FALSE(m_host.m_Refreshes.empty()) << bBad;
        const TRecordingHost::TRefreshSeen last = m_host.m_Refreshes.back();
        EXPECT_FALSE(last.bStarted) << bBad;
        EXPECT_EQ(last.nDefenceThreads, 1) << bBad;
        EXPECT_EQ(last.pfnRefutation, RecordRefutation) << bBad;
        EXPECT_EQ(last.wSearchPlies, p.m_wPlies) << bBad;
        EXPECT_EQ(p.m_pfnFoundRefutation, RecordSolution) << bBad;
        EXPECT_EQ(g_nBlackDefenceThreads.load(), 0) << bBad;
    }
    m_host.m_pWatched = nullptr;
    p.m_pfnFoundRefutation = nullptr;
}

// After 1. Rb1-a1 both of Black's replies refute the mate in two: the
// defence thread hands each to the host's refutation list as its search
// finds it (whatever callback the problem had), and tells the solution
// callback of none of White's mates it meets on the way; the problem's
// callbacks are its own again afterwards, also after a failure.
TEST_F(AnalysisThreads, TheDefenceSearchNamesItsRefutationsAsItFindsThem)
{
    TChessProblem& p = Load("UTF-8\n1 #2\n{\n FEN: 7k/8/5K2/8/8/8/8/1R6\n}\n", 1);
    TChessboard* pAfter = MakeMove(*p.GetStartBoard(), "Rb1-a1");
    ASSERT_NE(pAfter, nullptr);
    g_FoundRefutations.clear();
    g_nFoundSolutions = 0;
    p.m_pfnFoundMove = &RecordSolution;
    p.m_pfnFoundRefutation = &RecordSolution;
    m_host.m_pfnRefutationSink = &RecordRefutation;
    m_host.m_pWatched = &p;
    ASSERT_EQ(StartSolving(p, pAfter, true, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_pWatched = nullptr;
    EXPECT_EQ(m_host.Status(), "Mate in the requested stipulation was refuted with: Kh8-h7, Kh8-g8");
    EXPECT_TRUE(m_host.m_bSolutionSinkClearWhileRunning);
    EXPECT_EQ(p.m_pfnFoundMove, &RecordSolution);
    EXPECT_EQ(p.m_pfnFoundRefutation, &RecordSolution);
    std::vector<std::string> found = g_FoundRefutations;
    std::sort(found.begin(), found.end());
    found.erase(std::unique(found.begin(), found.end()), found.end());
    EXPECT_EQ(found, (std::vector<std::string>{"Kh8-g8", "Kh8-h7"}));
    EXPECT_EQ(g_nFoundSolutions, 0);
    // A failure as the result box shows still gives the callbacks back.
    m_host.m_bWindow = true;
    m_host.m_failMessage = [] { throw ChessException("the box failed"); };
    ASSERT_EQ(StartSolving(p, pAfter, true, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_failMessage = nullptr;
    m_host.m_bWindow = false;
    EXPECT_EQ(p.m_pfnFoundMove, &RecordSolution);
    EXPECT_EQ(p.m_pfnFoundRefutation, &RecordSolution);
    EXPECT_EQ(g_nFoundSolutions, 0);
    m_host.m_pfnRefutationSink = nullptr;
    p.m_pfnFoundMove = nullptr;
    p.m_pfnFoundRefutation = nullptr;
}

// The user stops the defence thread as its first refutation is reported:
// the report runs all the same, names the reported reply with the stop
// marked after the list, plays it, and the register keeps nothing.
std::atomic<TChessProblem*> g_pStoppedOnRefutation{nullptr};

void StopAtTheRefutation(uint32_t, const char*, int32_t, const char*, int64_t)
{
    if (TChessProblem* p = g_pStoppedOnRefutation.load())
        p->m_nCommand.store(CMD_STOP);
}

TEST_F(AnalysisThreads, AStopAfterARefutationWasReportedStillReportsIt)
{
    TChessProblem& p = Load("UTF-8\n1 #8\n{\n FEN: k2r4/2Q5/8/8/4n3/8/P7/1R5K\n}\n", 1);
    TChessboard* pAfter = MakeMove(*p.GetStartBoard(), "a2-a3");
    ASSERT_NE(pAfter, nullptr);
    m_host.m_pfnRefutationSink = &StopAtTheRefutation;
    g_pStoppedOnRefutation.store(&p);
    ASSERT_EQ(StartSolving(p, pAfter, true, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    g_pStoppedOnRefutation.store(nullptr);
    m_host.m_pfnRefutationSink = nullptr;
    p.m_nCommand.store(CMD_RUN);
    const std::string status = m_host.Status();
    const std::string mark = " (stopped by user)";
    EXPECT_EQ(status.rfind("Mate in the requested stipulation was refuted with: ", 0), 0u) << status;
    ASSERT_GE(status.size(), mark.size());
    EXPECT_EQ(status.substr(status.size() - mark.size()), mark) << status;
    EXPECT_EQ(m_host.m_Played.size(), 1u) << status;
    TMove stored{};
    EXPECT_EQ(RegisterDefenceVerdict(p, *pAfter, stored), TNodeVerdict::Unknown);
}

// The user edits the description while the problem is solved: every report
// of the solving thread carries one whole description, the one in force or
// the one before, never a text taken apart while it was replaced.
std::atomic<uint32_t> g_nDescriptionEdits{0};
std::vector<std::string> g_ReportedDescriptions;

void RecordReportedDescription(uint32_t, const char*, int32_t, const char* pszDescription, int64_t)
{
    {
        std::lock_guard<std::mutex> lock(g_FoundMutex);
        g_ReportedDescriptions.push_back(pszDescription ? pszDescription : "(none)");
    }
    // The next report waits for the next edit, so that reports and edits interleave.
    const uint32_t seen = g_nDescriptionEdits.load();
    for (int i = 0; i < 1000 && g_nDescriptionEdits.load() == seen; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

TEST_F(AnalysisThreads, TheDescriptionEditedDuringASolveReachesTheReportsWhole)
{
    TChessProblem& p = Load("UTF-8\n1 #2\n{\n FEN: 7k/8/5K2/8/8/8/8/1R6\n}\n", 1);
    // Long enough to live outside the string's own buffer.
    const std::array<std::string, 2> texts = {std::string(300, 'a'), std::string(300, 'b')};
    // The window has gone to another problem: the result box names this one
    // with its description.
    m_host.m_bWindow = true;
    m_host.m_pShown = nullptr;
    m_host.m_pfnRefutationSink = &RecordReportedDescription;
    g_ReportedDescriptions.clear();
    // Black's defence reports each refutation with the description; White's
    // analysis after the reply ends with the result box.
    // Each position is made afresh: an analysis searches through the slots
    // below the position it starts from, where a longer line would lie.
    for (const bool bAll : {true, false}) {
        TChessboard* pFrom = MakeMove(*p.GetStartBoard(), "Rb1-a1");
        ASSERT_NE(pFrom, nullptr);
        if (!bAll) {
            pFrom = MakeMove(*pFrom, "Kh8-h7");
            ASSERT_NE(pFrom, nullptr);
        }
        p.SetDescription(texts[0]);
        std::atomic<bool> bSolved{false};
        std::thread editor([&] {
            for (uint32_t i = 1; !bSolved.load(); ++i) {
                p.SetDescription(texts[i % 2]);
                g_nDescriptionEdits.fetch_add(1);
                std::this_thread::sleep_for(std::chrono::microseconds(200));
            }
        });
        const TStartResult started = StartSolving(p, pFrom, bAll, SOLVING_NORMAL);
        if (started == TStartResult::Started)
            WaitForSolvingThread(p);
        bSolved = true;
        editor.join();
        ASSERT_EQ(started, TStartResult::Started);
    }
    m_host.m_pfnRefutationSink = nullptr;
    ASSERT_GE(g_ReportedDescriptions.size(), 2u);
    for (const std::string& reported : g_ReportedDescriptions)
        EXPECT_TRUE(reported == texts[0] || reported == texts[1]) << reported;
    ASSERT_FALSE(m_host.m_Messages.empty());
    const std::string& box = m_host.m_Messages.back();
    const std::string prefix = "No solution found of the problem 1. ";
    EXPECT_TRUE(box == prefix + texts[0] || box == prefix + texts[1]) << box;
}

// A long analysis paused, resumed and stopped: it claims nothing, plays
// nothing and stores nothing.
TEST_F(AnalysisThreads, PauseResumeAndStopOfALongAnalysis)
{
    TChessProblem& p = Load("UTF-8\n7 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n", 7);
    TChessboard* pAfter = MakeMove(*p.GetStartBoard(), "Bc4-b5");
    ASSERT_NE(pAfter, nullptr);
    TChessboard* pReply = MakeMove(*pAfter, "a7-a6");
    ASSERT_NE(pReply, nullptr);
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    // The analysis is under way once its busy period has begun.
    for (int i = 0; i < 2000 && BusyCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(PauseSolving(p));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(ResumeSolving(p));
    StopSolving(p);
    WaitForSolvingThread(p);
    EXPECT_TRUE(m_host.m_Played.empty());
    const std::string status = m_host.Status();
    EXPECT_EQ(status.find("No solution"), std::string::npos) << status;
    EXPECT_FALSE(SolvingProblems.Contains(7));

    // Black to move: the defence thread, paused, resumed and stopped, claims
    // no refutation and plays nothing.
    ASSERT_EQ(StartSolving(p, pAfter, false, SOLVING_NORMAL), TStartResult::Started);
    for (int i = 0; i < 2000 && BusyCount() == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_TRUE(PauseSolving(p));
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_TRUE(ResumeSolving(p));
    StopSolving(p);
    WaitForSolvingThread(p);
    EXPECT_TRUE(m_host.m_Played.empty());
    EXPECT_EQ(m_host.Status().find("refuted"), std::string::npos) << m_host.Status();
    EXPECT_FALSE(SolvingProblems.Contains(7));
}

// A stopped solve's own result is what the status line keeps: the stop's
// "Stop pending..." note comes before it, never over it, also while the
// thread is still finishing after its search.
TEST_F(AnalysisThreads, AStoppedSolveKeepsItsResultInTheStatus)
{
    TChessProblem& p = Load("UTF-8\n7 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n", 7);
    m_host.m_pLingering = &p;
    for (int round = 0; round < 3; ++round) {
        ASSERT_EQ(StartSolving(p, nullptr, false, SOLVING_NORMAL), TStartResult::Started);
        for (int i = 0; i < 2000 && p.m_bSolveRunning.load() == 0; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        StopSolving(p);
        WaitForSolvingThread(p);
        const std::string status = m_host.Status();
        // Nothing found: the solve's time alone.
        EXPECT_EQ(status.rfind(" (", 0), 0u) << status;
        EXPECT_NE(status.find(" sec.)"), std::string::npos) << status;
    }
    m_host.m_pLingering = nullptr;
}

// The defence thread's search starts with the problem's temporary register
// empty: what the register held is back on every way out, a failure
// included, and nothing stored in the scope is left.
TEST_F(AnalysisThreads, TheDefenceSearchsRegisterScopeGivesTheEntriesBack)
{
    TChessProblem& p = Load(kRook, 1);
    TAggregatedTemporaryChessboardRegister& reg = *p.m_TempRegister;
    reg.SetHashTableSize(0x4000, true);
    std::array<uint8_t, 64> planted{}, during{};
    planted[0] = during[0] = COLOR_WHITE | KIND_KING;
    planted[63] = during[63] = COLOR_BLACK | KIND_KING;
    planted[9] = COLOR_WHITE | KIND_QUEEN;
    during[10] = COLOR_WHITE | KIND_ROOK;
    ASSERT_TRUE(reg.StoreLoaded(7, planted.data(), true));
    for (const bool bThrow : {false, true}) {
        try {
            TDefenceVerdictPhase swap(p);
            EXPECT_EQ(reg.GetElementsCount(), 0u);
            EXPECT_NE(reg.LookUp(7, planted.data(), 0, 0), REGISTER_MATE);
            EXPECT_TRUE(reg.StoreLoaded(9, during.data(), true));
            if (bThrow)
                throw ChessException("failed");
        } catch (const ChessException&) {
        }
        EXPECT_EQ(reg.GetElementsCount(), 1u) << bThrow;
        EXPECT_EQ(reg.LookUp(7, planted.data(), 0, 0), REGISTER_MATE) << bThrow;
        EXPECT_NE(reg.LookUp(9, during.data(), 0, 0), REGISTER_MATE) << bThrow;
    }
}

// A failure thrown inside the defence thread's search leaves the problem's
// temporary register as the user had it: the entry it held before the run,
// and none of those that the failed run had stored by then.
std::atomic<TChessProblem*> g_pFailingProblem{nullptr};
std::atomic<uint32_t> g_nRunEntriesAtFailure{0};
std::array<uint8_t, 64> g_Planted{};

// Fails at the first report of the search once the register the run works
// with (the user's entry is not in it) holds entries of the run.
void FailOnceTheRunStored(TChessboard*, uint64_t)
{
    TChessProblem* p = g_pFailingProblem.load();
    if (!p)
        return;
    const uint32_t n = p->m_TempRegister->GetElementsCount();
    if (n == 0 || p->m_TempRegister->LookUp(7, g_Planted.data(), 0, 0) == REGISTER_MATE)
        return;
    g_pFailingProblem.store(nullptr);
    g_nRunEntriesAtFailure.store(n);
    throw std::string("the search failed");
}

TEST_F(AnalysisThreads, AFailedDefenceSearchLeavesTheUsersRegisterEntries)
{
    TChessProblem& p = Load("UTF-8\n1 #8\n{\n FEN: k2r4/2Q5/8/8/4n3/8/P7/1R5K\n}\n", 1);
    TChessboard* pAfter = MakeMove(*p.GetStartBoard(), "a2-a3");
    ASSERT_NE(pAfter, nullptr);
    TAggregatedTemporaryChessboardRegister& reg = *p.m_TempRegister;
    std::array<uint8_t, 64>& planted = g_Planted;
    planted[0] = COLOR_WHITE | KIND_KING;
    planted[63] = COLOR_BLACK | KIND_KING;
    planted[9] = COLOR_WHITE | KIND_QUEEN;
    auto plant = [&] {
        reg.Clear(0, true);
        reg.SetHashTableSize(0x4000, true);
        return reg.StoreLoaded(7, planted.data(), true);
    };
    ASSERT_TRUE(plant());
    g_nRunEntriesAtFailure.store(0);
    g_pFailingProblem.store(&p);
    SetProgressCallback(&FailOnceTheRunStored);
    m_host.m_bWindow = true;
    m_host.m_pShown = &p;
    ASSERT_EQ(StartSolving(p, pAfter, true, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    SetProgressCallback(nullptr);
    g_pFailingProblem.store(nullptr);
    ASSERT_GT(g_nRunEntriesAtFailure.load(), 0u) << "the search never failed";
    ASSERT_FALSE(m_host.m_Messages.empty());
    EXPECT_EQ(m_host.m_Messages.back(), "the search failed");
    EXPECT_EQ(m_host.m_Captions.back(), "An error occurred");
    EXPECT_TRUE(m_host.m_Played.empty());
    EXPECT_EQ(reg.LookUp(7, planted.data(), 0, 0), REGISTER_MATE);
    const uint32_t afterFailure = reg.GetElementsCount();
    // The same run without the failure: the register then holds the user's
    // entry and what the verdicts before the search stored, and no fewer
    // entries than the failed run left.
    ASSERT_TRUE(plant());
    ASSERT_EQ(StartSolving(p, pAfter, true, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_pShown = nullptr;
    m_host.m_bWindow = false;
    ASSERT_EQ(m_host.Status(), "Mate in the requested stipulation was refuted with: Ne4-f2, Rd8-h8, Rd8-d1");
    EXPECT_LE(afterFailure, reg.GetElementsCount());
}

// A selfmate is refused at its start and at a position reached from it,
// with the engine's own text: no thread starts, nothing is played, and the
// problem is not left marked as solving.  A direct solve refuses it too.
TEST_F(AnalysisThreads, ASelfmateIsRefusedWhereverItsSolveStarts)
{
    TChessProblem& p = Load("UTF-8\n1 s#1\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n", 1);
    ASSERT_EQ(p.m_nType, PROBLEM_SELFMATE);
    TChessboard* pAfter = MakeMove(*p.GetStartBoard(), "Rb1-b7");
    ASSERT_NE(pAfter, nullptr);
    for (TChessboard* pNode : {static_cast<TChessboard*>(nullptr), pAfter}) {
        m_host.m_Messages.clear();
        EXPECT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Unsupported);
        EXPECT_FALSE(HasSolvingThread(p));
        EXPECT_FALSE(SolvingProblems.Contains(1));
        ASSERT_EQ(m_host.m_Messages.size(), 1u);
        EXPECT_EQ(m_host.m_Messages[0], "Only mate problems (type=1) supported currently.");
    }
    EXPECT_TRUE(m_host.m_Played.empty());
    EXPECT_THROW(SolveProblem(p, TSolveProblemArgs{}), ChessException);
}

// Why a selfmate is refused and not searched: the engine proves direct
// mates only.  The same position and line as a direct mate in two get the
// mate Rb7-b8 played as the answer; as a selfmate in two (Black must mate
// White) that move is no solution at all, so nothing may be searched or
// played.
TEST_F(AnalysisThreads, ASelfmateWouldGetADirectMateForItsAnswer)
{
    for (const bool bSelfmate : {false, true}) {
        SCOPED_TRACE(bSelfmate);
        m_host.m_Played.clear();
        m_host.m_Messages.clear();
        TChessProblem& p =
            Load(bSelfmate ? "UTF-8\n1 s#2\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n" : "UTF-8\n1 #2\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n", 1);
        TChessboard* pNode = p.GetStartBoard();
        for (const char* move : {"Rb1-b7", "Kh8-g8"})
            pNode = MakeMove(*pNode, move);
        ASSERT_NE(pNode, nullptr);
        ASSERT_TRUE(pNode->IsWhiteToMove());
        EXPECT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), bSelfmate ? TStartResult::Unsupported : TStartResult::Started);
        WaitForSolvingThread(p);
        if (bSelfmate) {
            EXPECT_TRUE(m_host.m_Played.empty());
        } else {
            ASSERT_EQ(m_host.m_Played.size(), 1u);
            EXPECT_EQ(m_host.m_Played[0].m_to, 57); // Rb7-b8, mate by White
        }
        EXPECT_FALSE(SolvingProblems.Contains(1));
    }
}

// The analysis of a position reached on the board runs in precalculation
// mode, with the node's plies as the search plies, and leaves both on every
// way out: after a mate found, a stop and a failure the mode is off before
// the thread reports, and the search plies are the stipulation's.  The
// progress an earlier solve left is gone once the analysis runs.
TEST_F(AnalysisThreads, TheAnalysisIsInPrecalculationModeOnlyWhileItRuns)
{
    struct TCase {
        const char* what;
        uint32_t nNumber;
        const char* header;
        const char* fen;
        std::vector<const char*> line;
        bool bStop;
        bool bFails;
    };
    const TCase cases[] = {
        {"mate found", 1, "#3", "7k/8/6K1/8/8/8/8/1R6", {"Rb1-b7", "Kh8-g8"}, false, false},
        {"stopped", 2, "#7", "r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR", {"Bc4-b5", "a7-a6"}, true, false},
        // A board edit left Black in check with White to move.
        {"failed", 3, "#3", "7k/8/6K1/8/8/8/8/1R6", {"Rb1-b7", "Kh8-g8"}, false, true},
    };
    for (const TCase& c : cases) {
        TChessProblem& p = Load("UTF-8\n" + std::to_string(c.nNumber) + " " + c.header + "\n{\n FEN: " + c.fen + "\n}\n",
                                c.nNumber);
        TChessboard* pNode = p.GetStartBoard();
        for (const char* move : c.line) {
            pNode = MakeMove(*pNode, move);
            ASSERT_NE(pNode, nullptr) << c.what << " " << move;
        }
        if (c.bFails)
            pNode->SetSquare(8, COLOR_WHITE | KIND_BISHOP); // Ba2 checks Kg8
        // What an earlier solve left on the progress display.
        p.m_fProgress.store(0.5f);
        p.m_nFirstMovesTried.store(7);
        p.m_byFirstMoves = 4;
        p.m_nExpectedPasses.store(3);
        p.m_nProofNodeCount.store(12345);
        m_host.m_pWatched = &p;
        m_host.m_pWatchedNode = pNode;
        m_host.m_wPliesAtRootWhileRunning = 0;
        m_host.m_bPrecalcWhileRunning = m_host.m_bPrecalcAtReport = false;
        m_host.m_Messages.clear();
        const uint16_t wPliesAtRoot = pNode->m_shPliesAtRoot;
        const int nClockStarts = m_host.m_nClockStarts;
        ASSERT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Started) << c.what;
        if (c.bStop) {
            for (int i = 0; i < 2000 && BusyCount() == 0; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(1));
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
            StopSolving(p);
        }
        WaitForSolvingThread(p);
        m_host.m_pWatched = nullptr;
        m_host.m_pWatchedNode = nullptr;
        // The analysed node is the root of the analysis' search, and after
        // it, however it ended, counts its plies from the problem's start.
        // A position that cannot arise is refused before anything is
        // looked up or searched: no clock runs for it.
        if (c.bFails) {
            EXPECT_EQ(m_host.m_nClockStarts, nClockStarts) << c.what;
        } else {
            EXPECT_EQ(m_host.m_wPliesAtRootWhileRunning, pNode->m_shPliesLeft) << c.what;
            EXPECT_TRUE(m_host.m_bPrecalcWhileRunning) << c.what;
            EXPECT_EQ(m_host.m_wSearchPliesWhileRunning, pNode->m_shPliesLeft) << c.what;
        }
        EXPECT_EQ(pNode->m_shPliesAtRoot, wPliesAtRoot) << c.what;
        EXPECT_EQ(pNode->m_shPliesAtRoot, p.m_wPlies) << c.what;
        EXPECT_TRUE(m_host.m_bProgressFreshWhileRunning) << c.what;
        EXPECT_FALSE(m_host.m_bPrecalcAtReport) << c.what;
        EXPECT_EQ(p.m_bPrecalcMode.load(), 0) << c.what;
        EXPECT_EQ(p.m_wSearchPlies, p.m_wPlies) << c.what;
        EXPECT_EQ(m_host.m_Messages.size(), c.bFails ? 1u : 0u) << c.what;
    }
}

// The analysis and the defence search run with settings of their own: the
// temporary register sized for the problem's length, safe mode from the
// user's quick mode or the problem's option, the scheduler levels the
// position's length allows, the request's number of solutions and a fresh
// progress, whatever an earlier solve left in them.
TEST_F(AnalysisThreads, TheAnalysisSetsItsRegisterSafeModeAndScheduler)
{
    struct TCase {
        const char* what;
        uint32_t nNumber;
        const char* header;
        bool bBlackToMove;
        bool bAllSolutions;
        bool bQuickMode;
        bool bSafeOption;
        uint32_t nHashSize;
        uint8_t bSafeMode;
        uint8_t bySchedulerLevels;
    };
    // A #12 has plies for four levels; the analysis asks for one more than
    // the setting's two, the defence search for the two.
    const TCase cases[] = {
        {"short, quick", 1, "#3", false, false, true, false, 0x4000, 0, 0},
        {"short, quick, safe problem", 2, "#3", false, false, true, true, 0x4000, 1, 0},
        {"short, not quick", 3, "#3", false, false, false, false, 0x4000, 1, 0},
        {"#8 stipulation", 4, "#8", false, false, true, false, 0x80000, 0, 0},
        {"#12 stipulation", 5, "#12", false, false, true, false, TemporaryRegisterHashSize(23), 0, 3},
        {"defence, short, quick, all solutions", 6, "#3", true, true, true, false, 0x4000, 0, 0},
        {"defence, short, quick, safe problem", 7, "#3", true, false, true, true, 0x4000, 1, 0},
        {"defence, short, not quick", 8, "#3", true, false, false, false, 0x4000, 1, 0},
        {"defence, #12 stipulation", 9, "#12", true, false, true, false, TemporaryRegisterHashSize(23), 0, 2},
    };
    const bool bQuick = QuickMode.load();
    const uint16_t nLevels = SchedulerLevels.load();
    SchedulerLevels.store(2);
    for (const TCase& c : cases) {
        TChessProblem& p = Load("UTF-8\n" + std::to_string(c.nNumber) + " " + c.header +
                                    "\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n",
                                c.nNumber);
        if (c.bSafeOption)
            p.m_nOptions |= OPT_SAFEMODE;
        TChessboard* pNode = MakeMove(*p.GetStartBoard(), "Rb1-b2");
        ASSERT_NE(pNode, nullptr);
        if (!c.bBlackToMove)
            pNode = MakeMove(*pNode, "Kh8-g8");
        ASSERT_NE(pNode, nullptr);
        QuickMode.store(c.bQuickMode);
        // What an earlier solve left.
        p.m_TempRegister->SetHashTableSize(0x400000, true);
        p.m_bSafeMode = c.bSafeMode ? 0 : 1;
        p.m_bySchedulerLevels = 5;
        p.m_bSingleSolution = c.bAllSolutions ? 1 : 0;
        p.m_fProgress.store(0.5f);
        p.m_nFirstMovesTried.store(7);
        p.m_byFirstMoves = 4;
        p.m_nExpectedPasses.store(3);
        p.m_nProofNodeCount.store(12345);
        m_host.m_pWatched = &p;
        ASSERT_EQ(StartSolving(p, pNode, c.bAllSolutions, SOLVING_NORMAL), TStartResult::Started) << c.what;
        WaitForSolvingThread(p);
        m_host.m_pWatched = nullptr;
        EXPECT_EQ(m_host.m_nHashSizeWhileRunning, c.nHashSize) << c.what;
        EXPECT_EQ(m_host.m_bSafeModeWhileRunning, c.bSafeMode) << c.what;
        EXPECT_EQ(m_host.m_bySchedulerLevelsWhileRunning, c.bySchedulerLevels) << c.what;
        EXPECT_TRUE(m_host.m_bProgressFreshWhileRunning) << c.what;
        if (c.bBlackToMove) {
            EXPECT_EQ(m_host.m_bSingleSolutionWhileRunning, c.bAllSolutions ? 0 : 1) << c.what;
            EXPECT_EQ(m_host.m_nProofNodesWhileRunning, 0u) << c.what;
        } else {
            // Kg6 and Rb2 against Kg8: five king moves and fourteen rook
            // moves; the short depths expect passes enough to show none.
            EXPECT_EQ(m_host.m_byFirstMovesWhileRunning, 19) << c.what;
            EXPECT_EQ(m_host.m_nExpectedPassesWhileRunning, 0x8000u) << c.what;
        }
        ASSERT_EQ(m_host.m_Played.size(), c.nNumber) << c.what << " " << m_host.Status();
    }
    QuickMode.store(bQuick);
    SchedulerLevels.store(nLevels);
}

// Without settings kept from watching the problem's solve, the shorter
// depths of the analysis do not count towards the progress shown; with
// them they do, and the thread says it used them.  Either way the flag is
// clear once the analysis has ended.
TEST_F(AnalysisThreads, ProgressOfTheShorterDepthsIsSuppressedUnlessWatchedSettingsApply)
{
    for (const bool bWatched : {false, true}) {
        const uint32_t n = bWatched ? 2 : 1;
        TChessProblem& p = Load("UTF-8\n" + std::to_string(n) + " #3\n{\n FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n", n);
        if (bWatched)
            p.StoreWatchedPosition(*p.GetStartBoard());
        TChessboard* pNode = MakeMove(*p.GetStartBoard(), "Rb1-b2");
        ASSERT_NE(pNode, nullptr);
        pNode = MakeMove(*pNode, "Kh8-g8");
        ASSERT_NE(pNode, nullptr);
        p.m_bWatchedSettingsUsed = bWatched ? 0 : 1;
        m_host.m_pWatched = &p;
        ASSERT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Started) << bWatched;
        WaitForSolvingThread(p);
        m_host.m_pWatched = nullptr;
        EXPECT_EQ(m_host.m_bWatchedUsedWhileRunning, bWatched ? 1 : 0) << bWatched;
        EXPECT_EQ(m_host.m_bSuppressWhileRunning, bWatched ? 0 : 1) << bWatched;
        EXPECT_EQ(p.m_bSuppressProgress.load(), 0) << bWatched;
        ASSERT_EQ(m_host.m_Played.size(), n) << bWatched << " " << m_host.Status();
    }
}

// The analysis starts from a fresh search state of the analysed node: what
// an earlier search left in it is reset, the pass without heuristics is
// allowed, the search starts at the line's first position, and the progress
// display no longer shows the earlier search; the worker identity its owner
// gave the state stays.
TEST_F(AnalysisThreads, TheAnalysisStartsFromAFreshSearchState)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pNode = MakeMove(*p.GetStartBoard(), "Rb1-b2");
    ASSERT_NE(pNode, nullptr);
    pNode = MakeMove(*pNode, "Kh8-g8");
    ASSERT_NE(pNode, nullptr);
    ASSERT_NE(pNode->m_pContext, nullptr);
    TSolveState& st = SolveStateOf(*pNode);
    // What an earlier search left.
    st.m_bQuickerMateMode = 1;
    st.m_nRelaxationStep = 5;
    st.m_bPassWithoutHeuristicsAllowed = 0;
    st.m_nWorkerId = 3;
    st.m_pRootBoard = pNode->m_pParent;
    {
        std::lock_guard<std::mutex> lock(g_mtxDisplayedState);
        g_pDisplayedState.store(&st);
    }
    m_host.m_pWatched = &p;
    m_host.m_pWatchedState = &st;
    ASSERT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_pWatched = nullptr;
    m_host.m_pWatchedState = nullptr;
    EXPECT_EQ(m_host.m_StateWhileRunning, std::make_tuple(0, 0, 1, 3));
    EXPECT_TRUE(m_host.m_bDisplayedStateClearWhileRunning);
    EXPECT_EQ(m_host.m_pRootBoardWhileRunning, p.GetStartBoard());
    EXPECT_EQ(m_host.m_Played.size(), 1u) << m_host.Status();
    st.m_nWorkerId = 0;
}

// The time spent in the heuristics dialog is left out of the time the
// analysis reports, and a dialog time from before the analysis does not
// count against it.
TEST_F(AnalysisThreads, TheHeuristicsDialogsTimeIsNotTheAnalysisTime)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pReply = MakeMove(*MakeMove(*p.GetStartBoard(), "Rb1-b7"), "Kh8-g8");
    ASSERT_NE(pReply, nullptr);
    g_nHeuristicsDialogMs.store(100000);
    m_host.m_nDialogMs = 1500;
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_nDialogMs = 0;
    const std::string status = m_host.Status();
    EXPECT_EQ(status.rfind("Rb7-b8x ideal mate (0", 0), 0u) << status;

    EXPECT_EQ(AnalysisElapsedMs(1000, 13345, 0), 12345u);
    EXPECT_EQ(AnalysisElapsedMs(1000, 13345, 2345), 10000u);
    EXPECT_EQ(AnalysisElapsedMs(1000, 1200, 300), 0u) << "a dialog clock a little ahead never wraps round";
}

// The user asked to choose the heuristics for the analysis: every search of
// a depth asks again; not asked, none does.
TEST_F(AnalysisThreads, AHeuristicsChoiceAskedForIsAskedAgainAtEveryDepth)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pReply = MakeMove(*MakeMove(*p.GetStartBoard(), "Rb1-b7"), "Kh8-g8");
    ASSERT_NE(pReply, nullptr);
    for (const bool bAsked : {true, false}) {
        m_host.m_bPromptRequested = bAsked;
        m_host.m_nReprompts.store(0);
        ASSERT_EQ(StartSolving(p, pReply, true, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        // Depths 1 and 3, both searched for all solutions.
        EXPECT_EQ(m_host.m_nReprompts.load(), bAsked ? 2 : 0) << bAsked;
    }
    m_host.m_bPromptRequested = false;
}

// A position the tables settle is answered from them at once: " (from
// register)" ends the status, and no clock runs for it.  A position they do
// not hold runs the clock of its analysis.
TEST_F(AnalysisThreads, ThePositionTheTablesSettleRunsNoClock)
{
    test_support::TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    TChessProblem& p = Load("UTF-8\n1 #4\n{\n FEN: 7k/8/5K2/8/8/8/8/1Q6\n}\n", 1);
    TChessboard* pReply = MakeMove(*MakeMove(*p.GetStartBoard(), "Qb1-b2"), "Kh8-g8");
    ASSERT_NE(pReply, nullptr);
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    const std::string status = m_host.Status();
    EXPECT_NE(status.find(" (from register)"), std::string::npos) << status;
    EXPECT_EQ(m_host.m_nClockStarts, 0);
    ASSERT_EQ(m_host.m_Played.size(), 1u);

    TChessProblem& rook = Load(kRook, 1);
    TChessboard* pRookReply = MakeMove(*MakeMove(*rook.GetStartBoard(), "Rb1-b7"), "Kh8-g8");
    ASSERT_EQ(StartSolving(rook, pRookReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(rook);
    EXPECT_EQ(m_host.m_nClockStarts, 1);
}

namespace {

const char* const kMateInFive = "UTF-8\n1 #5\n{\n FEN: N6k/b3NK2/8/rp1pp3/p7/3B4/5p1p/2B5\n}\n"; // key e7-g6

std::string ReadAll(const std::filesystem::path& path)
{
    std::ifstream in(path);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

} // namespace

// The solve of the problem's start shows no earlier search's state on the
// progress panel while it runs.
TEST_F(AnalysisThreads, TheMainSolveShowsNoEarlierSearchsState)
{
    TChessProblem& p = Load(kRook, 1);
    // Another problem's search was shown last.
    TProblemCollection others;
    LoadText(others, kRook);
    TChessProblem& other = *others.Find(1);
    {
        std::lock_guard<std::mutex> lock(g_mtxDisplayedState);
        g_pDisplayedState.store(&SolveStateOf(*other.GetStartBoard()));
    }
    // The start makes the start node again when the thread count it runs
    // with differs from the problem's (a machine with other cores than the
    // default): set that count first, so that the state watched stays the
    // solved node's.
    p.SetThreadCount(p.RunThreadCount(0));
    m_host.m_pWatched = &p;
    m_host.m_pWatchedState = &SolveStateOf(*p.GetStartBoard());
    ASSERT_EQ(StartSolving(p, p.GetStartBoard(), false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    m_host.m_pWatched = nullptr;
    m_host.m_pWatchedState = nullptr;
    EXPECT_TRUE(m_host.m_bDisplayedStateClearWhileRunning);
    EXPECT_EQ(m_host.m_Played.size(), 1u) << m_host.Status();
    {
        std::lock_guard<std::mutex> lock(g_mtxDisplayedState);
        g_pDisplayedState.store(nullptr);
    }
}

// A regression test solves what the window shows; one the user ended while
// the solve ran gets no result line of it.
TEST_F(AnalysisThreads, ARegressionTestEndedDuringTheSolveGetsNoLineOfIt)
{
    TTestTempDirectory dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    m_host.m_bWindow = true;
    for (const bool bEnded : {false, true}) {
        std::filesystem::remove(dir.Path() / "RegressionTest.log");
        TProblemCollection collection;
        LoadText(collection, kMateInFive);
        TChessProblem& p = *collection.Find(1);
        p.m_byRequestedThreads = 1;
        p.m_byThreadBound = 1;
        m_host.m_pShown = &p;
        m_host.m_bEndRegressionOnStart = bEnded;
        g_bRegressionTestRunning.store(true);
        ASSERT_EQ(StartSolving(p, p.GetStartBoard(), false, SOLVING_NORMAL), TStartResult::Started);
        WaitForSolvingThread(p);
        g_bRegressionTestRunning.store(false);
        m_host.m_bEndRegressionOnStart = false;
        m_host.m_pShown = nullptr;
        const std::string log = ReadAll(dir.Path() / "RegressionTest.log");
        if (bEnded)
            EXPECT_EQ(log.find("Prob.#1"), std::string::npos) << log;
        else
            EXPECT_NE(log.find("Prob.#1"), std::string::npos) << log;
    }
    std::filesystem::current_path(previous);
}

// While a thread of the other kind runs (for another problem, say), the
// White-to-move analysis and the Black defence wait at their start without
// counting themselves, and go on as soon as it ends.
TEST_F(AnalysisThreads, AWhiteAnalysisAndABlackDefenceNeverRunTogether)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pAfterKey = MakeMove(*p.GetStartBoard(), "Rb1-b7");
    ASSERT_NE(pAfterKey, nullptr);
    TChessboard* pReply = MakeMove(*pAfterKey, "Kh8-g8");
    ASSERT_NE(pReply, nullptr);
    auto played = [&] {
        std::lock_guard<std::mutex> lock(m_host.m_mutex);
        return m_host.m_Played.size();
    };
    struct TCase {
        const char* what;
        TChessboard* node;
        std::atomic<int64_t>& other;
        std::atomic<int64_t>& own;
    };
    const TCase cases[] = {
        {"analysis while a defence runs", pReply, g_nBlackDefenceThreads, g_nWhiteAnalysisThreads},
        {"defence while an analysis runs", pAfterKey, g_nWhiteAnalysisThreads, g_nBlackDefenceThreads},
    };
    for (const TCase& c : cases) {
        const size_t before = played();
        struct TOtherThread {
            std::atomic<int64_t>& count;
            bool bRunning = true;
            void End()
            {
                if (bRunning)
                    count.fetch_sub(1);
                bRunning = false;
            }
            ~TOtherThread() { End(); }
        } other{c.other};
        c.other.fetch_add(1);
        ASSERT_EQ(StartSolving(p, c.node, false, SOLVING_NORMAL), TStartResult::Started) << c.what;
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        EXPECT_EQ(played(), before) << c.what;
        EXPECT_EQ(c.own.load(), 0) << c.what;
        other.End();
        WaitForSolvingThread(p);
        EXPECT_EQ(played(), before + 1) << c.what;
        EXPECT_EQ(c.own.load(), 0) << c.what;
    }
}

// A position thread, White's analysis or Black's defence, waits while a
// register file is being loaded into the problem, counts as a started
// analysis from its start to its end, and starts Black's defence with the
// heuristics dialog's choice and time forgotten.
TEST_F(AnalysisThreads, APositionThreadWaitsForTheRegisterLoadAndCountsAsStarted)
{
    struct TCase {
        std::vector<const char*> line;
        bool bBlack;
    } const cases[] = {{{"Rb1-b7"}, true}, {{"Rb1-b7", "Kh8-g8"}, false}};
    for (const TCase& c : cases) {
        TProblemCollection collection;
        LoadText(collection, kRook);
        TChessProblem& p = *collection.Find(1);
        p.m_byRequestedThreads = 1;
        p.m_byThreadBound = 1;
        TChessboard* pNode = p.GetStartBoard();
        for (const char* move : c.line)
            pNode = MakeMove(*pNode, move);
        ASSERT_NE(pNode, nullptr);
        m_host.m_Played.clear();
        m_host.m_nClockStarts = 0;
        m_host.m_nDialogMsAtClock = 12345;
        RememberHeuristicsChoice(p, *p.GetStartBoard());
        g_nHeuristicsDialogMs.store(700);
        g_bTempRegisterLoading.store(true);
        ASSERT_EQ(StartSolving(p, pNode, false, SOLVING_NORMAL), TStartResult::Started);
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        EXPECT_TRUE(IsAnalysisStarted());
        EXPECT_EQ(m_host.m_nClockStarts, 0) << "no search while the register loads, black " << c.bBlack;
        g_bTempRegisterLoading.store(false);
        WaitForSolvingThread(p);
        EXPECT_FALSE(IsAnalysisStarted());
        EXPECT_EQ(m_host.m_Played.size(), 1u) << c.bBlack;
        EXPECT_TRUE(m_host.m_bStartedAtClock) << c.bBlack;
        EXPECT_EQ(m_host.m_nDialogMsAtClock, 0u) << c.bBlack;
        TChessboard root = *p.GetStartBoard();
        EXPECT_FALSE(ApplyRememberedHeuristicsChoice(p, root)) << c.bBlack;
        ForgetHeuristicsChoice();
    }
}

// After 1. Rb2-b1 every reply is mated at once.  The register knows the
// position mated and names Black's last reply with it: the analysis starts
// its choice from that reply (any of the three holds out as long), and the
// list leads with the reply shown.
TEST_F(AnalysisThreads, TheDefenceListLeadsWithTheReplyShown)
{
    TChessProblem& p = Load("UTF-8\n1 #3\n{\n FEN: 7k/p7/6K1/8/8/8/1R6/8\n}\n", 1);
    TChessboard* pAfter = MakeMove(*p.GetStartBoard(), "Rb2-b1");
    ASSERT_NE(pAfter, nullptr);
    ASSERT_TRUE(p.m_Register);
    TMove replies[MOVE_LIST_SIZE];
    const int n = pAfter->GenerateBlackMoves(replies);
    ASSERT_EQ(n, 3);
    TMove named = replies[n - 1];
    p.m_Register->InsertDefence(static_cast<uint16_t>(pAfter->m_shPliesLeft), pAfter->m_squares, false, &named, true);
    TRestoreAtomicOnExit<bool> lookUp(g_bUseSolvedProblemsDB, true);
    ASSERT_EQ(StartSolving(p, pAfter, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    ASSERT_EQ(m_host.m_Played.size(), 1u);
    EXPECT_NE(std::find(replies, replies + n, m_host.m_Played[0]), replies + n);
    ASSERT_FALSE(p.m_MarkedMoves.empty());
    EXPECT_EQ(p.m_MarkedMoves.front(), m_host.m_Played[0]);
}

// The analysis shows every thread's progress again, whichever one the user
// was peeking at in an earlier solve: the display forgets them before the
// analysis' clock runs.
TEST_F(AnalysisThreads, TheAnalysisShowsTheProgressOfEveryThread)
{
    TChessProblem& p = Load(kRook, 1);
    TChessboard* pReply = MakeMove(*MakeMove(*p.GetStartBoard(), "Rb1-b7"), "Kh8-g8");
    ASSERT_NE(pReply, nullptr);
    ASSERT_EQ(StartSolving(p, pReply, false, SOLVING_NORMAL), TStartResult::Started);
    WaitForSolvingThread(p);
    ASSERT_EQ(m_host.m_nClockStarts, 1);
    ASSERT_EQ(m_host.m_ProgressResets.size(), 1u);
    EXPECT_EQ(m_host.m_ProgressResets[0], std::make_pair(uint32_t{1}, 0));
}
