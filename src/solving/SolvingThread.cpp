#include "solving/SolvingThread.h"

#include <chrono>
#include <limits>
#include <mutex>
#include <string>
#include <thread>

#include "board/node/NodeStack.h"
#include "problems/BoardVerdicts.h"
#include "problems/ChessProblem.h"
#include "problems/SolutionTexts.h"
#include "problems/SolveSettingsOverride.h"
#include "problems/StartingPositions.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/runtime/SearchContext.h"
#include "settings/LangText.h"
#include "settings/Options.h"
#include "solving/AnalysisTexts.h"
#include "solving/RegressionTest.h"
#include "solving/ResultReports.h"
#include "solving/SolveProblem.h"
#include "solving/RunningSessions.h"
#include "solving/ScopedRestore.h"
#include "solving/SessionScopes.h"
#include "solving/SolveWatchdog.h"
#include "solving/SolvingCommands.h"
#include "solving/SolvingHost.h"
#include "solving/ThreatSearch.h"

std::atomic<bool> g_bSolveTimeLimitHit{false};
std::atomic<int> MainSolveThreadActive{0};

namespace {

std::string NoSolutionText(const TChessProblem& problem)
{
    const TChessboard& start = *problem.GetStartBoard();
    const int n = start.m_shPliesLeft / 2 + 1;
    std::string text = std::string(GetLangText("Nie znaleziono rozwiązań #", "Not found any solutions for #",
                                               "Не знайдено жодних рішень для #"))
                       + std::to_string(n);
    // What the user switched off is named: the answer holds only for the
    // passes that ran.
    if (start.m_pContext == nullptr)
        return text;
    const TSolveState& state = SolveStateOf(start);
    bool bHeader = false;
    auto note = [&](const char* pl, const char* en, const char* uk) {
        if (!bHeader)
            text += GetLangText("\n\nUwaga:\n", "\n\nNote:\n", "\n\nПримітка:\n");
        bHeader = true;
        text += GetLangText(pl, en, uk);
    };
    if (!state.m_bLetRelaxHeuristics)
        note("\t* wykonany został tylko jeden przebieg heurystyczny (rozluźnianie heurystyk zostało wyłączone na żądanie "
             "użytkownika)\n",
             "\t* there was only one pass with heuristcs (relaxation of heuristics was switched off by user's request)\n",
             "\t* був лише один прохід з евристичною діяльністю (розслаблення евристики було вимкнено за запитом "
             "користувача) \n");
    if (!state.m_bPassWithoutHeuristicsAllowed)
        note("\t* pominięty został przebieg bez heurystyk (na żądanie użytkownika)\n",
             "\t* pass without heuristics has been skipped (on user's request)\n",
             "\t* перехід без евристики пропущено (за запитом користувача)\n");
    return text;
}

std::string SeveralSolutionsText(const TChessProblem& problem, size_t nKeys)
{
    const uint32_t o = problem.m_nOptions;
    if (o & OPT_STOPONDUAL)
        return GetLangText("Poszukiwanie rozwiązań przerwane po wykryciu dualu.",
                           "Search for solutions has been stopped after detection of dual.",
                           "Пошук рішень зупинено після виявлення подвійного/dual.");
    if (o & OPT_STOPON3SOL)
        return GetLangText("Poszukiwanie rozwiązań przerwane po wykryciu 3 rozwiązań.",
                           "Search for solutions has been stopped after finding 3 solutions",
                           "Пошук рішень зупинено після того, як знайдено 3 рішення");
    if (o & OPT_STOPON4SOL)
        return GetLangText("Poszukiwanie rozwiązań przerwane po wykryciu 4 rozwiązań.",
                           "Search for solutions has been stopped after finding 4 solutions",
                           "Пошук рішень зупинено після того, як знайдено 4 рішення");
    return std::string(GetLangText("Znaleziono więcej niż jedno rozwiązanie: ", "More than one solution found: ",
                                   "Знайдено більше одного рішення: "))
           + std::to_string(nKeys);
}

} // namespace

bool IsBruteForceRun(const TChessProblem& problem, uint8_t nSolvingMode)
{
    return nSolvingMode != SOLVING_NORMAL || (problem.m_nOptions & (OPT_HYBRIDBRUTEFORCE | OPT_BRUTEFORCE));
}

bool IsHybridRun(const TChessProblem& problem, uint8_t nSolvingMode)
{
    return nSolvingMode == SOLVING_HYBRID_BRUTE_FORCE || (problem.m_nOptions & OPT_HYBRIDBRUTEFORCE);
}

bool IsPlainBruteForceRun(const TChessProblem& problem, uint8_t nSolvingMode)
{
    return IsBruteForceRun(problem, nSolvingMode) && !IsHybridRun(problem, nSolvingMode);
}

TSolveSettingsOverride BruteForcePhaseSettings()
{
    TSolveSettingsOverride second;
    second.m_byClearRegister = 0;
    second.m_bySafeMode = 1;
    second.m_byLevels = 2;
    second.m_bySchedulerLevels = 0;
    second.m_nDoubledThreads = TSolveSettingsOverride::AllCoresDoubled;
    second.m_byWithoutHeuristics = 1;
    second.m_shShortMateDepth = 2;
    return second;
}

void ResetSolvingDisplay(TChessProblem& problem, bool bWithWindow)
{
    TSolvingHost& host = SolvingHost();
    // This may rebuild the start node for the brute-force thread count: the
    // host does it where the window cannot draw the old node meanwhile.  A
    // console solve prepares its node itself.
    if (bWithWindow)
        host.PrepareStartNode(problem, 0);
    // A register file being read into the problem's register is waited for.
    while (g_bTempRegisterLoading.load())
        std::this_thread::yield();
    host.ResetProgressThreads(problem.GetNumber());
}

TMoveVector SolveBruteForce(TChessProblem& problem, uint8_t nSolvingMode, TSolveProblemArgs args)
{
    TMoveVector result(true);
    const bool bHybrid = IsHybridRun(problem, nSolvingMode);
    problem.m_byHybridPhase = bHybrid ? 1 : 0;
    if (bHybrid) {
        TSolveSettingsOverride first;
        first.m_byClearRegister = -1;
        first.m_bySafeMode = 1;
        first.m_byLevels = -1;
        first.m_bySchedulerLevels = -1;
        first.m_nDoubledThreads = -1;
        first.m_byWithoutHeuristics = -1;
        first.m_shShortMateDepth = 0;
        problem.m_byMode = MODE_FIRST_SOLUTION | MODE_MULTITHREADED;
        problem.m_byRequestedMode = 1;
        problem.m_bAllSolutionsSession.store(false);
        TRestoreOnExit<TSolveSettingsOverride*> scope(problem.m_pSettingsOverride, &first);
        result = SolveProblem(problem, args);
        // What the heuristics proved does not hold without them.
        if (problem.m_TempRegister)
            problem.m_TempRegister->DropHeuristicsSubRegisters();
        if (problem.m_bStopRequested.load() || (args.m_pbTimedOut && args.m_pbTimedOut->load()))
            return result;
    }
    TRestoreOnExit<uint8_t> bruteForce(problem.m_bBruteForce, 1);
    problem.m_bBruteForceRun = 1;
    if (bHybrid)
        problem.m_byHybridPhase = 2;
    problem.m_byMode = MODE_ALL_SOLUTIONS | MODE_MULTITHREADED;
    problem.m_byRequestedMode = 2;
    problem.m_bAllSolutionsSession.store(true);
    TSolveSettingsOverride second = BruteForcePhaseSettings();
    const uint64_t firstMs = args.m_pElapsedMs ? *args.m_pElapsedMs : 0;
    args.m_pNotCountedMs = nullptr;
    {
        TRestoreOnExit<TSolveSettingsOverride*> scope(problem.m_pSettingsOverride, &second);
        ResetSolvingDisplay(problem, args.m_bWithWindow);
        result = SolveProblem(problem, args);
    }
    if (args.m_pElapsedMs)
        *args.m_pElapsedMs += firstMs;
    return result;
}

void SolveProblemThreadProc(TChessProblem& problem, uint8_t nSolvingMode)
{
    // A thread that fails before it shows its start node must not leave the
    // window waiting for it.
    struct TStartShownOnExit {
        ~TStartShownOnExit() { g_bMainSolveStarting.store(false, std::memory_order_release); }
    } startShown;
    // Counted until the result has been shown, whichever way the thread ends.
    struct TMainSolveActive {
        TMainSolveActive() { MainSolveThreadActive.fetch_add(1); }
        ~TMainSolveActive() { MainSolveThreadActive.fetch_sub(1); }
    } active;
    TSessionEnd sessionEnd(problem);
    TSolvingHost& host = SolvingHost();
    const uint32_t n = problem.GetNumber();
    try {
        // Only a solve that is itself a step of the main-variant
        // demonstration goes on with it.
        const bool bDemonstrationAtStart = g_bShowVariant.load();
        // A new solving asks the heuristics dialog afresh.
        ForgetHeuristicsChoice();
        g_nHeuristicsDialogMs.store(0);
        // The progress panel shows no earlier search's state meanwhile.
        {
            std::lock_guard<std::mutex> lock(g_mtxDisplayedState);
            g_pDisplayedState.store(nullptr);
        }
        problem.m_bSafeMode = (problem.AsksForSafeMode() || nSolvingMode != 0) ? 1 : 0;
        problem.m_bySchedulerLevels =
            SchedulerLevelsForLength(*problem.GetStartBoard(), static_cast<int16_t>(SchedulerLevels.load()));
        problem.m_bCustomScheduler = CustomScheduler.load() ? 1 : 0;
        problem.m_byLevels = MultithreadingLevels.load();
        // A plain brute-force run is prepared under its phase's settings, so
        // that the thread count StartSolving set stays and the node with it.
        TSolveSettingsOverride bruteForce = BruteForcePhaseSettings();
        {
            TRestoreOnExit<TSolveSettingsOverride*> scope(
                problem.m_pSettingsOverride,
                IsPlainBruteForceRun(problem, nSolvingMode) ? &bruteForce : problem.m_pSettingsOverride);
            host.PrepareStartNode(problem, 0);
        }
        // A register file being read into the problem's register is waited
        // for: the search would read and write a register half loaded.
        WaitForTemporaryRegisterLoad();
        // The panel starts afresh: no thread entries of an earlier solve, all
        // threads shown, and no moves found so far.
        host.ResetProgressThreads(n);
        if (const TFoundMoveCallback found = problem.m_pfnFoundMove)
            found(0, nullptr, static_cast<int32_t>(n), nullptr, 0);
        // The record of this solve goes under the position solved, whatever
        // the register was rooted at before (a pasted or edited position).
        SetRegisterRootPosition(problem.m_Register.get(), *problem.GetStartBoard(), nullptr);
        host.SetStatusText(GetLangText("Wstępna analiza pozycji...", "Initial position type check...",
                                       "Початковий аналіз позиції..."));
        host.Refresh();
        host.ClearElapsedClock(n);
        problem.m_byHybridPhase = 0;
        g_bSolveTimeLimitHit.store(false);

        uint64_t elapsedMs = 0;
        TStoredResultInfo stored;
        TSolveProblemArgs args;
        args.m_bWithWindow = host.HasWindow();
        args.m_pElapsedMs = &elapsedMs;
        args.m_bUseSolvedProblemsDB = g_bUseSolvedProblemsDB.load();
        args.m_pStoredResult = &stored;
        args.m_bRegressionRunning = g_bRegressionTestRunning.load();
        args.m_pbTimedOut = &g_bSolveTimeLimitHit;
        // The line of a finished solve comes with its display starting from
        // 0; a regression test the user ended meanwhile gets no line.
        args.m_fnResultReady = [&host](uint32_t nProblem) {
            host.ClearElapsedClock(nProblem);
            return g_bRegressionTestRunning.load();
        };
        // The heuristics dialog and the thread-count question are not solving time.
        args.m_pNotCountedMs = &g_nHeuristicsDialogMs;
        TMoveVector keys;
        {
            TBusyPeriod busy(n);
            if (IsBruteForceRun(problem, nSolvingMode))
                keys = SolveBruteForce(problem, nSolvingMode, args);
            else
                keys = SolveProblem(problem, args);
        }
        // Only the start that asked for it keeps the register.
        problem.m_bKeepRegisterOnStart.store(false);
        problem.m_bSolveIdle.store(1);
        WaitForStopNote(problem);
        const bool bStopped = problem.m_bStopRequested.load() != 0;
        const bool bSkipped = problem.m_bLineSkipped.load() != 0;
        const bool bRegression = args.m_bRegressionRunning;

        if (host.DisplayedProblem() != &problem && host.HasWindow()) {
            // The problem is free for a new solve before the report waits
            // for the user.
            sessionEnd.End();
            if (!keys.Empty() && problem.m_pKeyMoveNode != nullptr)
                host.KeyFoundElsewhere(problem, keys[0]);
            ReportThreadSuccess(problem, keys.m_Moves);
            return;
        }
        // The threat goes after the time, led by "; threat: ".
        std::string threat;
        if (!keys.Empty() && problem.m_nType == PROBLEM_DIRECT_MATE && !bRegression) {
            TThreatMap threats;
            FindThreatsAfterWhiteMove(*problem.GetStartBoard(), keys[0], threats);
            ThreatText(threat, threats, true);
        }
        if (args.m_bUseSolvedProblemsDB && stored.m_nDate != 0) {
            ReportStoredResult(keys.m_Moves, stored, threat, bStopped, *problem.GetStartBoard(), EngineLogMode(problem));
        } else {
            // A key found by this solve is graded on the next ply, so a mate
            // in one reads "x ideal mate" or "x model mate".
            std::vector<uint8_t> marks;
            for (const TMove& key : keys.m_Moves)
                marks.push_back(TryMoveOnNextNode(*problem.GetStartBoard(), key));
            // A solve that ran to its end and found nothing says "no solution".
            const std::string moves = SolutionText(keys.m_Moves, &marks, *problem.GetStartBoard(), !bStopped);
            std::string rest = ElapsedTimeSuffix(elapsedMs);
            if (bSkipped)
                rest += LineSkippedText();
            rest += threat;
            const std::string line = moves + rest;
            if (!(bStopped && keys.Empty()))
                LogEngineCompleted(*problem.GetStartBoard(), bStopped ? "Engine stopped: %s" : "Engine has completed: %s",
                                   line, EngineLogMode(problem));
            // A stopped solve that found nothing shows its time alone: the
            // list is not complete, so it never says "no solution".  One that
            // found keys says it was stopped: its list may lack others, and
            // without a word it would read as the whole answer.
            host.SetStatusText(bStopped && !keys.Empty() ? moves + StoppedByUserMark() + rest : line);
        }
        // The problem is free for a new solve before the boxes wait for the user.
        sessionEnd.End();

        if (g_bSolveTimeLimitHit.load() && bRegression && g_nSolveTimeLimitSec.load() != NO_SOLVE_TIME_LIMIT) {
            const std::string limitLine = "Solving time limit hit: " + std::to_string(g_nSolveTimeLimitSec.load()) + " seconds\n";
            AppendRegressionTestLog(limitLine);
        }
        const std::string caption = GetLangText("Wynik poszukiwania mata", "Mate search result", "Результат пошуку мат");
        if (keys.Empty()) {
            g_bShowVariant.store(false);
            if (!bStopped && !bSkipped && !bRegression && host.HasWindow())
                host.ShowMessage(caption, NoSolutionText(problem), TMessageIcon::Information);
            return;
        }
        if (keys.Size() >= 2 && !bRegression && host.HasWindow())
            host.ShowMessage(caption, SeveralSolutionsText(problem, keys.Size()), TMessageIcon::Information);
        // The key is played on the board; in the demonstration the window
        // goes on from there with Black's defence.
        if (bStopped)
            g_bShowVariant.store(false);
        host.PlaySolvingMove(problem, problem.GetStartBoard(), keys[0], bDemonstrationAtStart);
    } catch (...) {
        ReportSolveError(problem, CurrentFailureText(), &sessionEnd);
    }
}
