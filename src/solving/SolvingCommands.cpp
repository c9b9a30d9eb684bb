#include "solving/SolvingCommands.h"

#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

#include "board/node/ChessException.h"
#include "endgame/GlobalRegisterManager.h"
#include "platform/Thread.h"
#include "problems/ChessProblem.h"
#include "registers/TemporaryRegister.h"
#include "settings/LangText.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "solving/AnalysisThreads.h"
#include "solving/RunningSessions.h"
#include "solving/ScopedRestore.h"
#include "solving/SolvingHost.h"
#include "solving/SolvingThread.h"

std::atomic<bool> g_bRegressionTestRunning{false};
std::atomic<uint8_t> g_nSolvingMode{SOLVING_NORMAL};
std::atomic<uint8_t> g_bDefencePrecision{1};
std::atomic<bool> g_bShowVariant{false};
std::atomic<bool> g_bUseSolvedProblemsDB{false};
std::atomic<bool> g_bTempRegisterLoading{false};
std::atomic<bool> g_bTempRegisterClearingAtStart{false};
std::atomic<bool> g_bKeepRegisterOnStart{false};
std::atomic<bool> g_bMainSolveStarting{false};
std::atomic<int> g_nMoveAnimations{0};
std::atomic<int> g_nStartedAnalyses{0};

bool IsAnalysisStarted() { return g_nStartedAnalyses.load() > 0; }

void WaitForTemporaryRegisterLoad()
{
    while (g_bTempRegisterLoading.load())
        std::this_thread::yield();
}

namespace {

// One solving thread per problem; a finished entry is dropped at the next start.
struct TSolvingThreadEntry {
    platform::TThread m_thread;
};

std::mutex g_ThreadsMutex;
std::map<const TChessProblem*, std::shared_ptr<TSolvingThreadEntry>> g_Threads;

std::shared_ptr<TSolvingThreadEntry> FindThread(const TChessProblem& problem)
{
    std::lock_guard<std::mutex> lock(g_ThreadsMutex);
    auto it = g_Threads.find(&problem);
    return it == g_Threads.end() ? nullptr : it->second;
}

size_t StackSize(uint32_t plies) { return std::max<size_t>(1 << 20, static_cast<size_t>(plies) * 2048); }

bool StartSolvingThread(platform::TThread& thread, const std::function<void()>& body, size_t nStackSize)
{
    for (int n = g_nFailSolvingThreadStarts.load(); n > 0; n = g_nFailSolvingThreadStarts.load())
        if (g_nFailSolvingThreadStarts.compare_exchange_weak(n, n - 1))
            return false;
    return thread.Start(body, nStackSize);
}

void PostStop(TChessProblem& problem)
{
    problem.m_bStopRequested.store(1);
    problem.Cancel();
}

// The problem's solving thread, with its session marked from here: a stop
// posted before the thread gets to its search waits for it.  A refused
// start is tried again every millisecond, but not for ever: a system that
// keeps refusing would hold the window's thread here.  A thread that cannot
// be made after a hundred tries unmarks the session and says so.  The play
// thread is tried once, and its failure is not reported.
TStartResult StartThread(TChessProblem& problem, std::function<void()> body, uint32_t nStackPlies, bool bPlay = false)
{
    const int32_t n = static_cast<int32_t>(problem.GetNumber());
    auto entry = std::make_shared<TSolvingThreadEntry>();
    bool bStarted = false;
    for (int attempt = 0; attempt < (bPlay ? 1 : 100) && !bStarted; ++attempt) {
        if (attempt > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        bStarted = StartSolvingThread(entry->m_thread, body, StackSize(nStackPlies));
    }
    if (!bStarted && bPlay)
        return TStartResult::ThreadFailed;
    if (!bStarted) {
        problem.m_bSolveIdle.store(1);
        MarkProblemSolvingByNumber(false, n);
        SolvingHost().ShowMessage("An error occurred", "No solving thread could be started.", TMessageIcon::Warning);
        return TStartResult::ThreadFailed;
    }
    entry->m_thread.SetPriority(problem.m_nThreadPriority);
    std::lock_guard<std::mutex> lock(g_ThreadsMutex);
    for (auto it = g_Threads.begin(); it != g_Threads.end();)
        it = it->second->m_thread.HasEnded() ? g_Threads.erase(it) : std::next(it);
    g_Threads[&problem] = entry;
    return TStartResult::Started;
}

// A position reached on the board: White to move is analysed, Black to move
// gets its best defence, a problem without stipulation its move.  The node
// must outlive the thread (the window keeps its boards until every solving
// thread has ended).
TStartResult StartPositionThread(TChessProblem& problem, TChessboard& node, bool bAllSolutions, bool bPlay)
{
    // Only the two solution bits change: the mode's other bits stay.
    problem.m_byMode = static_cast<uint8_t>((problem.m_byMode & ~(MODE_FIRST_SOLUTION | MODE_ALL_SOLUTIONS)) |
                                            (bAllSolutions ? MODE_ALL_SOLUTIONS : MODE_FIRST_SOLUTION));
    problem.m_byRequestedMode = static_cast<uint8_t>(1 + (bAllSolutions ? 1 : 0));
    problem.m_bAllSolutionsSession.store(bAllSolutions);
    problem.ResetToRun();
    problem.m_bStopRequested.store(0);
    problem.m_bLineSkipped.store(0);
    TChessboard* pNode = &node;
    const uint32_t nStackPlies = SolvingThreadStackPlies(problem, bPlay ? nullptr : pNode);
    // The play thread marks its problem itself once it holds the play flag:
    // a second play thread that loses the flag must leave no session behind.
    if (bPlay)
        return StartThread(problem, [&problem, pNode] { PlayMoveThreadProc(problem, pNode); }, nStackPlies, true);
    MarkProblemSolvingByNumber(true, static_cast<int32_t>(problem.GetNumber()));
    problem.m_bSolveIdle.store(0);
    if (node.IsWhiteToMove()) {
        // The analysis takes the node as the root of its search; it sets the
        // plies back when it ends.
        const uint16_t wPliesAtRoot = node.m_shPliesAtRoot;
        node.m_shPliesAtRoot = node.m_shPliesLeft;
        const TStartResult started =
            StartThread(problem, [&problem, pNode] { AnalyzePositionThreadProc(problem, pNode); }, nStackPlies);
        if (started != TStartResult::Started)
            node.m_shPliesAtRoot = wPliesAtRoot;
        return started;
    }
    g_bDefencePrecision.store(bAllSolutions ? 0 : 1);
    // A defence thread that is still ending gets a moment to leave first.
    if (g_nBlackDefenceThreads.load() > 0)
        std::this_thread::yield();
    return StartThread(problem, [&problem, pNode] { BlackDefenceThreadProc(problem, pNode); }, nStackPlies);
}

} // namespace

std::atomic<int> g_nFailSolvingThreadStarts{0};

uint32_t SolvingThreadStackPlies(const TChessProblem& problem, const TChessboard* pNode)
{
    if (pNode && pNode != problem.GetStartBoard())
        return static_cast<uint32_t>(std::max<int>(pNode->IsWhiteToMove() ? pNode->m_shPliesLeft : pNode->m_shPliesAtRoot, 0));
    return OddStipulationPlies(problem);
}

uint16_t OddStipulationPlies(const TChessProblem& problem)
{
    const uint16_t plies = problem.m_wPlies;
    return (plies & 1) || plies == 0 ? plies : static_cast<uint16_t>(plies - 1);
}

bool HasSolvingThread(const TChessProblem& problem)
{
    std::shared_ptr<TSolvingThreadEntry> entry = FindThread(problem);
    return entry && !entry->m_thread.HasEnded();
}

void WaitForMoveAnimations(const TChessProblem& problem)
{
    while (g_nMoveAnimations.load() > 0 && problem.m_nCommand.load() != CMD_STOP)
        std::this_thread::yield();
}

void WaitForSolvingThread(const TChessProblem& problem)
{
    if (std::shared_ptr<TSolvingThreadEntry> entry = FindThread(problem))
        entry->m_thread.Join();
}

std::string SolvePendingText()
{
    return GetLangText("Poszukiwanie mata bieżącego problemu w toku.", "Search for solution of the current problem is pending",
                       "Пошук вирішення поточної проблеми триває");
}

TStartResult StartSolving(TChessProblem& problem, TChessboard* pNode, bool bAllSolutions, uint8_t nSolvingMode)
{
    g_nSolvingMode.store(nSolvingMode);
    const int32_t n = static_cast<int32_t>(problem.GetNumber());
    if (StoppingProblems.Contains(n))
        return TStartResult::Stopping;
    if (SolvingProblems.Contains(n) || HasSolvingThread(problem)) {
        SolvingHost().ShowMessage(CaptionInformationText(), SolvePendingText(), TMessageIcon::Information);
        return TStartResult::AlreadySolving;
    }
    // A selfmate is never searched as a direct mate, at its start or at a
    // position reached from it.
    if (const std::string refusal = problem.UnsupportedStipulationText(); !refusal.empty()) {
        SolvingHost().ShowMessage(CaptionInformationText(), refusal, TMessageIcon::Information);
        return TStartResult::Unsupported;
    }
    TChessboard* pStart = problem.GetStartBoard();
    const bool bPlay = problem.m_nType == PROBLEM_NO_STIPULATION;
    if (bPlay && !pNode)
        pNode = pStart;
    if (pNode && pNode != pStart && pNode->m_shPliesLeft == 0 && !bPlay)
        return TStartResult::NothingToSolve;
    if (pNode && (pNode != pStart || bPlay))
        return StartPositionThread(problem, *pNode, bAllSolutions, bPlay);

    MarkProblemSolvingByNumber(true, n);
    problem.m_bKeepRegisterOnStart.store(g_bKeepRegisterOnStart.load());
    // In the solved-problems look-up mode the register stays: the record's
    // answer is looked up, not searched.
    if (ClearRegisterOnStartSolving.load() && !g_bUseSolvedProblemsDB.load() && problem.m_TempRegister &&
        !problem.m_bKeepRegisterOnStart.load()) {
        TRestoreAtomicOnExit<bool> clearing(g_bTempRegisterClearingAtStart, true);
        SolvingHost().SetStatusText(GetLangText(
            "Usuwanie danych tymczasowych z pamięci...\n(włączona jest opcja czyszczenia tych danych na starcie rozwiązywania problemu)",
            "Removing temporary data from memory...\n(the option to clear this data on start solving is on)",
            "Видалення тимчасових даних з пам'яті...\n(увімкнуто опцію видаляти ці дані на початку розв’язування)"));
        SolvingHost().Refresh();
        problem.m_TempRegister->Clear(0, false);
    }
    problem.m_byRequestedMode = static_cast<uint8_t>(1 + (bAllSolutions ? 1 : 0));
    problem.m_bAllSolutionsSession.store(bAllSolutions);
    // A main solve asks for every core; a run that must use fewer (the
    // console's thread count) says so through the problem's thread bound.
    problem.m_byRequestedThreads = static_cast<uint8_t>(std::min<uint32_t>(GetProcessorCoreCount(false, true), 255));
    // The start node is rebuilt for the thread count here, on the caller's
    // (the window's) thread, rather than by the solving thread while the
    // window still shows the node it would free.
    // A plain brute-force run has the count of its brute-force phase from
    // the start; a hybrid one changes it between its phases through the
    // host (SolveBruteForce).
    if (!problem.m_pSettingsOverride) {
        TSolveSettingsOverride bruteForce = BruteForcePhaseSettings();
        TRestoreOnExit<TSolveSettingsOverride*> scope(problem.m_pSettingsOverride,
                                                      IsPlainBruteForceRun(problem, nSolvingMode) ? &bruteForce : nullptr);
        problem.SetThreadCount(problem.RunThreadCount(0));
    }
    // A new solve starts running, whatever command an earlier one left.
    problem.ResetToRun();
    // The solve counts as running from here, so that a stop posted before
    // the thread gets to its search waits for it.
    problem.m_bSolveIdle.store(0);
    g_bMainSolveStarting.store(true, std::memory_order_release);
    // A short pause lets the window finish the command's repaint before the
    // solving thread takes the start board over.
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
    const TStartResult started = StartThread(
        problem, [&problem, nSolvingMode] { SolveProblemThreadProc(problem, nSolvingMode); },
        SolvingThreadStackPlies(problem, nullptr));
    if (started != TStartResult::Started)
        g_bMainSolveStarting.store(false, std::memory_order_release);
    return started;
}

void RequestStop(TChessProblem& problem) { PostStop(problem); }

void StopSolving(TChessProblem& problem)
{
    const int32_t n = static_cast<int32_t>(problem.GetNumber());
    // The look-up and the stop mark are one step against the session's end,
    // which leaves both sets at once: a mark left behind would refuse the
    // problem's next solve.
    if (!FindSolvingSession(n, true) && !HasSolvingThread(problem))
        return;
    // A solve whose search was already over when the stop came writes its
    // result on its own: no note may follow it.
    const bool bSearching = problem.m_bSolveIdle.load() == 0;
    MarkPausedForAll(n, false);
    // Posted whether or not the search still runs: a solve between two of
    // its searches sees it when the next one starts.
    PostStop(problem);
    // A root that is just starting resets the command to run: the stop is
    // posted again until the solve has ended.  A search told to stop is
    // given 50 ms; when precalculated tables are loaded it may be waiting
    // for one read from disk, which the note says.  A search that was over
    // before the stop writes its result on its own, and no note may follow
    // that result.
    if (bSearching) {
        const auto noteAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(50);
        while (std::chrono::steady_clock::now() < noteAt) {
            if (problem.m_bSolveIdle.load() == 0)
                PostStop(problem);
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        if (TGlobalRegisterManager::Instance().HasLoadedTables())
            SolvingHost().SetStatusText(GetLangText(
                "Trwa wczytywanie rejestru globalnego z dysku. Zatrzymanie operacji może zająć parę chwil...",
                "Global register load pending. Stopping may take a few seconds...",
                "Глобальне завантаження реєстру очікує. Зупинка може зайняти кілька секунд..."));
        SolvingHost().Refresh();
    }
    while (problem.m_bSolveIdle.load() == 0 && HasSolvingThread(problem)) {
        PostStop(problem);
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    // The note goes before the problem leaves the solving set: the thread
    // waits for that before it writes its result over the note.  While the
    // problem is still stopping its thread has not written that result.
    if (bSearching && StoppingProblems.Contains(n))
        SolvingHost().SetStatusText(GetLangText("Stopowanie rozwiązania w toku...", "Stop pending...", "Зупинка вирішення..."));
    // The stop mark stays until the session ends; the session's own entry
    // goes now, under the section that pairs the two sets.
    EnterSolvingSetSection();
    SolvingProblems.Erase(n);
    LeaveSolvingSetSection();
    SolvingHost().Refresh();
}

void WaitForStopNote(const TChessProblem& problem)
{
    const int32_t n = static_cast<int32_t>(problem.GetNumber());
    while (StoppingProblems.Contains(n) && SolvingProblems.Contains(n))
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
}

bool PauseSolving(TChessProblem& problem, int16_t shWorker)
{
    // Once the search is over, its busy period has ended: a pause counted
    // then would unbalance the busy indicator for every later solve.
    if (!SolvingProblems.Contains(static_cast<int32_t>(problem.GetNumber())) || problem.m_bSolveIdle.load())
        return false;
    problem.LockSpin();
    const uint8_t nCommand = problem.m_nCommand.load();
    const bool bAllPausedBefore = nCommand == CMD_PAUSE && problem.m_shSelector.load() == ALL_WORKERS;
    // A pause replaces only run or another pause.  Never a stop: one posted
    // by the time limit or an interrupt must not be lost.  Never a jump: the
    // worker carrying it out puts the saved command back when it is done,
    // over the pause.
    const bool bSet = nCommand == CMD_RUN || nCommand == CMD_PAUSE;
    if (bSet) {
        problem.m_shSelector.store(shWorker);
        problem.m_nCommand.store(CMD_PAUSE);
    }
    problem.UnlockSpin();
    if (bSet && shWorker == ALL_WORKERS && !bAllPausedBefore) {
        SolvingHost().SetElapsedClock(problem.GetNumber(), false);
        MarkPausedForAll(static_cast<int32_t>(problem.GetNumber()), true);
    }
    // The workers get a moment to see the pause before the window shows it.
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
    SolvingHost().Refresh();
    return bSet;
}

bool ResumeSolving(TChessProblem& problem)
{
    if (!SolvingProblems.Contains(static_cast<int32_t>(problem.GetNumber())))
        return false;
    problem.LockSpin();
    const uint8_t nCommand = problem.m_nCommand.load();
    const bool bOneWorkerPaused = nCommand == CMD_PAUSE && problem.m_shSelector.load() != ALL_WORKERS;
    // A resume ends a pause or a pending jump, never a stop posted
    // meanwhile.
    const bool bSet = nCommand != CMD_STOP;
    if (bSet)
        problem.m_nCommand.store(CMD_RUN);
    problem.UnlockSpin();
    // The clock runs again after anything but a pause of one worker, which
    // never stopped it: a pause of all may have been replaced by a jump
    // since.  The paused set ends the busy pause only once.
    if (bSet && !bOneWorkerPaused) {
        SolvingHost().SetElapsedClock(problem.GetNumber(), true);
        MarkPausedForAll(static_cast<int32_t>(problem.GetNumber()), false);
    }
    SolvingHost().Refresh();
    return bSet;
}

bool JumpToFirstMoveAnalysis(TChessProblem& problem, uint16_t wLevel, int16_t shSelector, uint8_t byManner, int8_t count,
                             const TMove& move)
{
    if (!SolvingProblems.Contains(static_cast<int32_t>(problem.GetNumber())))
        return false;
    if (count < 1 && move.m_from == move.m_to)
        return false;
    problem.LockSpin();
    const uint8_t nCommand = problem.m_nCommand.load();
    const bool bSet = nCommand != CMD_STOP;
    if (bSet) {
        problem.m_wSavedCommand = nCommand;
        problem.m_shSavedSelector = problem.m_shSelector.load();
        problem.m_shSelector.store(shSelector);
        problem.m_wJumpLevel = wLevel == 599 ? static_cast<uint16_t>((problem.m_wPlies + 1) / 2) : wLevel;
        problem.m_byJumpManner = byManner;
        // The nodes a jump passes answer without a search, and a worker of
        // another thread may take such an answer for a result once the jump
        // is consumed: after any jump the solve proves nothing.
        problem.m_bLineSkipped.store(1);
        // The results of a redirected all-solutions analysis stay out of
        // the solved-problems files.
        if (problem.m_bAllSolutionsSession.load() && problem.m_Register)
            problem.m_Register->m_bTemporary.store(1);
        if (count < 1) {
            problem.m_JumpMove = move;
            problem.m_byJumpCount = 0;
        } else {
            problem.m_byJumpCount = static_cast<uint8_t>(count);
        }
        problem.m_nCommand.store(CMD_JUMP);
    }
    problem.UnlockSpin();
    SolvingHost().SetStatusText("");
    SolvingHost().Refresh();
    return bSet;
}
