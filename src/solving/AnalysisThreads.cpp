#include "solving/AnalysisThreads.h"

#include <algorithm>
#include <chrono>
#include <exception>
#include <optional>
#include <string>
#include <thread>

#include "board/movegen/SideMoves.h"
#include "board/node/ChessException.h"
#include "board/node/LineFromRoot.h"
#include "board/node/Locks.h"
#include "board/node/NodeStack.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"
#include "problems/MoveNotation.h"
#include "problems/StartingPositions.h"
#include "problems/TextUtilities.h"
#include "registers/ProblemRegisters.h"
#include "search/runtime/Repetition.h"
#include "search/runtime/SearchContext.h"
#include "settings/LangText.h"
#include "settings/Options.h"
#include "solving/AnalysisTexts.h"
#include "solving/DefenceNodeSearch.h"
#include "solving/PositionAnalysis.h"
#include "solving/ResultReports.h"
#include "solving/ScopedRestore.h"
#include "solving/RunningSessions.h"
#include "solving/SessionScopes.h"
#include "solving/SolvingCommands.h"
#include "solving/SolvingHost.h"
#include "solving/SolveWatchdog.h"
#include "solving/StaticEvaluation.h"
#include "solving/ThreatSearch.h"
#include "board/movegen/LegalMoveFilters.h"

std::atomic<bool> g_bPlayThreadRunning{false};
std::atomic<int64_t> g_nBlackDefenceThreads{0};
std::atomic<int64_t> g_nWhiteAnalysisThreads{0};

namespace {

// A new analysis shows the progress of every thread: a thread the user
// picked in the progress panel during an earlier search is none of its own.
void ShowEveryThread(const TChessProblem& problem)
{
    SolvingHost().ResetProgressThreads(problem.GetNumber());
}

// A place among the running threads of one kind, taken once no thread of
// the other kind runs and held until the thread ends.  The two kinds share
// the progress display and the current solving state: one kind at a time
// works.  The count is raised before the other is read again, so that two
// threads of different kinds starting together cannot both go on.  The wait
// spins: the other kind's end is taken up at once, the processor given up
// meanwhile.
class TExclusiveThreadCount {
public:
    TExclusiveThreadCount(std::atomic<int64_t>& own, const std::atomic<int64_t>& other) : m_own(own)
    {
        for (;;) {
            while (other.load() > 0)
                std::this_thread::yield();
            m_own.fetch_add(1);
            if (other.load() == 0)
                return;
            m_own.fetch_sub(1);
            std::this_thread::yield();
        }
    }
    ~TExclusiveThreadCount() { m_own.fetch_sub(1); }
    TExclusiveThreadCount(const TExclusiveThreadCount&) = delete;
    TExclusiveThreadCount& operator=(const TExclusiveThreadCount&) = delete;

private:
    std::atomic<int64_t>& m_own;
};

std::string Lang(const char* polish, const char* english, const char* ukrainian)
{
    return GetLangText(polish, english, ukrainian);
}

// Runs a thread's work with its session ended on every way out and every
// failure reported; onFailure runs after the session's end, before the
// report.
template <typename TWork, typename TOnFailure>
void RunReported(TChessProblem& problem, TWork&& work, TOnFailure&& onFailure)
{
    TSessionEnd session(problem);
    TFailureText failure;
    try {
        work(session);
        return;
    } catch (...) {
        failure = CurrentFailure();
    }
    session.End();
    onFailure();
    ReportSolveError(problem, failure);
}

template <typename TWork>
void RunReported(TChessProblem& problem, TWork&& work)
{
    RunReported(problem, std::forward<TWork>(work), [] {});
}

// Whether the window (if any) still shows the problem: its status line and
// board then belong to it.
bool IsProblemShown(TSolvingHost& host, const TChessProblem& problem)
{
    return !host.HasWindow() || host.DisplayedProblem() == &problem;
}

// The chosen move goes to the window; for a problem the window no longer
// shows, the problem waits after the move and `reportElsewhere` names it.
template <typename TReport>
void HandOverMove(TChessProblem& problem, TChessboard* pDisplayed, const TMove& move, TReport&& reportElsewhere)
{
    TSolvingHost& host = SolvingHost();
    if (!IsProblemShown(host, problem)) {
        host.MoveFoundElsewhere(problem, pDisplayed, move);
        reportElsewhere();
        return;
    }
    host.PlaySolvingMove(problem, pDisplayed, move, true);
}

// The defence found for a problem the window no longer shows: the replies
// named with the pieces of the board they were found on.
void ReportDefenceElsewhere(const TChessProblem& problem, const TBestDefence& d, const TChessboard& board)
{
    const std::string n = std::to_string(problem.GetNumber());
    std::string moves = MoveToStringOnBoard(board, d.m_move, TCaptureMark::OccupiedTarget);
    if (d.NamesEveryRefutation())
        for (const TMove& m : d.m_Equivalent)
            moves += ", " + MoveToStringOnBoard(board, m, TCaptureMark::OccupiedTarget);
    const std::string polish = "Wątek poszukujący obrony czarnych dla problemu " + n + " zakończył działanie sukcesem.";
    const std::string english = "Thread looking for black's defence in problem " + n + " has completed successfully.";
    const std::string ukrainian = "Потік, який вирішує проблему " + n + " успішно завершено.";
    SolvingHost().ShowMessage(Lang(polish.c_str(), english.c_str(), ukrainian.c_str()),
                              Lang("Znaleziono następujące posunięcia:", "The following moves have been found:",
                                   "Було знайдено такі ходи:") +
                                  moves,
                              TMessageIcon::Information);
}

// The search state of the analysed node starts afresh, with the pass
// without heuristics allowed and the line's first position as the search's
// start, and no earlier search stays on the progress
// display.
void ResetStateForAnalysis(TChessboard& node)
{
    if (node.m_pContext) {
        TSolveState& state = SolveStateOf(node);
        ResetSolvingStatisticsForAnalysis(state);
        // The line the node was reached by starts the search: castling
        // rights and the position tests look back to its first position.
        state.m_pRootBoard = const_cast<TChessboard*>(&FindRootNode(node));
    }
    std::lock_guard<std::mutex> lock(g_mtxDisplayedState);
    g_pDisplayedState.store(nullptr);
}

// The register, safe mode and scheduler this analysis runs with: the
// register sized for the problem's length, whatever an earlier solve left;
// the user's quick mode unless the problem asks for safety; as many
// scheduler levels as the position's length allows, one more than a solve
// asks for.
void PrepareSettingsForAnalysis(TChessProblem& problem, const TChessboard& node)
{
    SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies), true);
    problem.m_bSafeMode = problem.AsksForSafeMode() ? 1 : 0;
    problem.m_bySchedulerLevels =
        SchedulerLevelsForLength(node, static_cast<int16_t>(SchedulerLevels.load() + 1));
}

// The settings a defence search runs with, whatever an earlier solve left:
// the register sized for the problem's length, the user's quick mode unless
// the problem asks for safety, the scheduler levels the position's length
// allows, no subtree sizes of entries the fresh register will not have,
// and no progress of an earlier search on the display.
void PrepareSettingsForDefence(TChessProblem& problem, const TChessboard& node, bool bOneSolution)
{
    ShowEveryThread(problem);
    // The progress shown is this search's own from its start.
    problem.m_nProgressNodes.exchange(0);
    problem.m_nProofNodeCount.exchange(0);
    problem.m_fProgress.store(0.0f);
    problem.m_nFirstMovesTried.store(0);
    {
        std::lock_guard<std::mutex> lock(g_mtxDisplayedState);
        g_pDisplayedState.store(nullptr);
    }
    const TChessboard* pStart = problem.GetStartBoard();
    SetTemporaryRegisterHashTableSize(
        problem.m_TempRegister.get(),
        TemporaryRegisterHashSize(pStart ? static_cast<uint16_t>(pStart->m_shPliesAtRoot) : problem.m_wPlies), true);
    problem.m_bSingleSolution = bOneSolution ? 1 : 0;
    problem.m_bSafeMode = problem.AsksForSafeMode() ? 1 : 0;
    problem.m_bySchedulerLevels =
        SchedulerLevelsForLength(node, static_cast<int16_t>(SchedulerLevels.load()));
    problem.m_wDefencePlies = static_cast<uint16_t>(node.m_shPliesLeft);
    problem.ClearSubtreeSizes();
    // The heuristics dialog is asked afresh, and its time counts from now.
    ForgetHeuristicsChoice();
    g_nHeuristicsDialogMs.store(0);
}

} // namespace

uint64_t AnalysisElapsedMs(uint64_t nStartTick, uint64_t nEndTick, uint64_t nPausedMs)
{
    const uint64_t nTotal = nEndTick - nStartTick;
    // The dialog's clock and the analysis' are read apart: a pause measured
    // a little longer than the whole must not wrap round.
    return nTotal > nPausedMs ? nTotal - nPausedMs : 0;
}

void ResetSolvingStatisticsForAnalysis(TSolveState& state)
{
    const uint16_t wSelectionWord = state.m_wSelectionWord;
    const int16_t nWorkerId = state.m_nWorkerId;
    const uint8_t nLevelThreads = state.m_nLevelThreads;
    const uint8_t bNoLog = state.m_bNoLog;
    const uint8_t bLogEnabled = state.m_bLogEnabled;
    const uint8_t bTestMode = state.m_bTestMode;
    ResetSolvingStatistics(state, true);
    state.m_wSelectionWord = wSelectionWord;
    state.m_nWorkerId = nWorkerId;
    state.m_nLevelThreads = nLevelThreads;
    state.m_bNoLog = bNoLog;
    state.m_bLogEnabled = bLogEnabled;
    state.m_bTestMode = bTestMode;
}

namespace {

// The analysed node was taken as the root of the analysis' search: once the
// search is over, or has failed, its plies at the root are those of every
// node of the problem's line again, so that the moves made, their comments,
// undo and the key's child count from the problem's start.
class TPliesAtRootRestore {
public:
    TPliesAtRootRestore(TChessboard& node, uint16_t plies)
        : m_node(node)
        , m_wPlies(plies)
    {
    }
    TPliesAtRootRestore(const TPliesAtRootRestore&) = delete;
    TPliesAtRootRestore& operator=(const TPliesAtRootRestore&) = delete;
    ~TPliesAtRootRestore() { Restore(); }
    uint16_t Plies() const { return m_wPlies; }
    void Restore()
    {
        if (!m_bDone) {
            m_bDone = true;
            SolvingHost().SetPliesAtRoot(m_node, m_wPlies);
        }
    }

private:
    TChessboard& m_node;
    const uint16_t m_wPlies;
    bool m_bDone = false;
};

} // namespace

void AnalyzePositionThreadProc(TChessProblem& problem, TChessboard* pDisplayed)
{
    // Started until the run has shown its result: a box, of no solution or
    // of a failure, comes after the start has ended.
    TAnalysisStarted started;
    WaitForMoveAnimations(problem);
    const TExclusiveThreadCount counted(g_nWhiteAnalysisThreads, g_nBlackDefenceThreads);
    // A register file being read into the problem's register is waited
    // for: the search would read and write a register half loaded.
    WaitForTemporaryRegisterLoad();
    RunReported(problem, [&](TSessionEnd& session) {
        TSolvingHost& host = SolvingHost();
        TChessboard work = *pDisplayed;
        TPliesAtRootRestore restore(*pDisplayed, OddStipulationPlies(problem));
        // The user asked to choose the heuristics for this analysis: each of
        // its searches asks again.
        const bool bReprompt = host.IsHeuristicsPromptRequested();
        TWhiteAnalysis a;
        bool bSearched = false;
        uint64_t ms = 0;
        const uint16_t plies = static_cast<uint16_t>(pDisplayed->m_shPliesLeft);
        {
            ResetStateForAnalysis(work);
            TPositionAnalysisScope analysis(problem, static_cast<uint16_t>(work.m_shPliesLeft));
            // The progress shown is this analysis' own from its start, of
            // every thread, not of one an earlier solve was peeked at.
            ShowEveryThread(problem);
            problem.m_fProgress.store(0.0f);
            problem.m_nFirstMovesTried.store(0);
            PrepareSettingsForAnalysis(problem, work);
            // The table mark is the node's own, decided before the watched
            // settings change its heuristics; each depth decides again.
            DecideAnalysisTableMark(work);
            // Settings kept from the user's watching of this problem's
            // solve carry over; without them the shorter depths do not count
            // towards the progress shown (the last depth clears the flag).
            problem.m_bWatchedSettingsUsed = problem.RestoreWatchedSettings(work) ? 1 : 0;
            if (!problem.m_bWatchedSettingsUsed)
                problem.m_bSuppressProgress.store(1);
            // The look-ups before the depths' solves (the tables' replies,
            // the register pass, the threat) run as in the pass with
            // heuristics, whatever pass the displayed board was left in.
            work.m_passState = PASS_HEURISTICS;
            // The time the user spends in the heuristics dialog is no time
            // of the analysis: the dialog adds it up, and it is taken off.
            g_nHeuristicsDialogMs.store(0);
            const uint64_t t0 = platform::GetTickCount64();
            // What the tables settle is answered at once: no busy period, no
            // clock.
            if (std::optional<TWhiteAnalysis> tables = AnalyzeWhiteToMoveByTables(work, false)) {
                a = std::move(*tables);
            } else {
                // The progress display divides by White's legal first moves;
                // the root search keeps them to itself in this mode.  Until
                // the analysis knows its passes, so many are expected that
                // the short depths show next to no progress.
                TMove firstMoves[MOVE_LIST_SIZE];
                problem.m_byFirstMoves =
                    FilterLegalWhiteMoves(work, firstMoves, GenerateWhiteMovesBySquare(work, firstMoves));
                problem.m_nExpectedPasses.store(0x8000);
                TBusyPeriod busy(problem.GetNumber());
                a = AnalyzeByIncreasingDepth(problem, work, WindowAnalysisDepthRules(problem, work), false, bReprompt);
                bSearched = true;
            }
            ms = AnalysisElapsedMs(t0, platform::GetTickCount64(), g_nHeuristicsDialogMs.load());
        }
        work.m_shPliesAtRoot = restore.Plies();
        restore.Restore();
        TThreatMap threats;
        if (!a.m_Keys.empty() && problem.m_nType == PROBLEM_DIRECT_MATE) {
            // The threat is looked for as in a pass without heuristics at
            // most, whatever pass the analysis ended in.
            work.m_passState = std::min<uint8_t>(work.m_passState, PASS_FINAL);
            FindThreatsAfterWhiteMove(work, a.m_Keys.front().m_move, threats);
        }
        const std::string text = WhiteAnalysisText(a, work, problem.m_wPlies, ms, threats);
        // The status line is the shown problem's: another's result goes to
        // its report.
        // Only the shown problem's analysis is kept in its register: what
        // the tables answered is theirs to answer again.
        if (IsProblemShown(host, problem)) {
            host.SetStatusText(text);
            if (bSearched)
                StoreWhiteAnalysis(problem, work, plies, a);
        }
        session.End();
        if (!a.m_Keys.empty()) {
            // A problem left meanwhile hears of every key found, not only
            // of the one played.
            std::vector<TMove> keys;
            for (const TTimedMove& k : a.m_Keys)
                keys.push_back(k.m_move);
            HandOverMove(problem, pDisplayed, keys.front(), [&] { ReportThreadSuccess(problem, keys); });
            return;
        }
        // The demonstration mode stays as the user left it: only a played
        // line that reaches its end, or the user, ends it.
        // A problem left meanwhile hears of it as of a solve without solution.
        if (!IsProblemShown(host, problem)) {
            ReportThreadSuccess(problem, {});
            return;
        }
        const bool bPassSwitchedOff = work.m_pContext && !SolveStateOf(work).m_bPassWithoutHeuristicsAllowed;
        started.End();
        if (host.HasWindow())
            host.ShowMessage(Lang("Wynik poszukiwania mata", "Result of analysis", "Результат аналізу"),
                             NoSolutionText(a, work, problem.m_wPlies, bPassSwitchedOff), TMessageIcon::Information);
    }, [&] { started.End(); });
}

namespace {

// The defence list leads with the reply shown, and the replies reported
// are the list's; the tables' verdict and a reply named without a search
// report their own.
void TakeReportedReplies(TChessProblem& problem, TBestDefence& d)
{
    if (d.m_move == TMove{})
        return;
    problem.SetShownDefence(d.m_move);
    if (d.m_bFromTables || d.m_bUnsearched)
        return;
    std::vector<TMove> reported;
    {
        TCriticalSectionGuard guard(&problem.m_cs);
        reported = problem.GetDefenceList();
    }
    if (reported.empty())
        return;
    d.m_move = reported.front();
    if (d.NamesEveryRefutation())
        d.m_Equivalent.assign(reported.begin() + 1, reported.end());
}

} // namespace

void BlackDefenceThreadProc(TChessProblem& problem, TChessboard* pDisplayed)
{
    // The ordinary command keeps the quicker-mate tests to their bounds; its
    // all-solutions form tries every shorter mate.  Read first, before any
    // wait, while it is still this start's choice.
    problem.m_bBoundedQuickerMate = g_bDefencePrecision.load();
    // Started until the run has shown its result; a failure ends the start
    // before its box is shown.  The thread counts among the defence threads
    // until its very end.
    TAnalysisStarted started;
    WaitForMoveAnimations(problem);
    const TExclusiveThreadCount counted(g_nBlackDefenceThreads, g_nWhiteAnalysisThreads);
    // The refutations the search finds are listed as they come; White's
    // mates inside it are no solutions to show.  Both callbacks are the
    // problem's own again on every way out of the thread.
    TRestoreOnExit<TFoundMoveCallback> refutations(problem.m_pfnFoundRefutation, SolvingHost().RefutationSink());
    TRestoreOnExit<TFoundMoveCallback> solutions(problem.m_pfnFoundMove, nullptr);
    WaitForTemporaryRegisterLoad();
    RunReported(problem, [&](TSessionEnd& session) {
        TSolvingHost& host = SolvingHost();
        TChessboard work = *pDisplayed;
        // A position edited on the board may break the rules: it is refused
        // before any verdict is drawn from it.  The check runs on a copy:
        // the verdicts drawn without a search read the board's flags, which
        // the analysis clears only before its search.
        {
            TChessboard checked = work;
            checked.CheckValidity(true);
        }
        // One solution asked: a sole reply is named without a search, and
        // the first refutation is the answer.
        const bool bOneSolution = (problem.m_byMode & MODE_ALL_SOLUTIONS) == 0;
        PrepareSettingsForDefence(problem, work, bOneSolution);
        // The whole run, its report included, counts repetitions within
        // the plies left here.
        struct TSearchPliesOfRun {
            TChessProblem& problem;
            ~TSearchPliesOfRun() { problem.SaveSearchPlies(); }
        } searchPlies{problem};
        problem.m_wSearchPlies = static_cast<uint16_t>(work.m_shPliesLeft);
        TBestDefence d;
        bool bRepetition = false;
        {
            TBusyPeriod busy(problem.GetNumber());
            d = FindBestDefenceOfNode(problem, work, bOneSolution, &bRepetition);
        }
        TakeReportedReplies(problem, d);
        if (bRepetition) {
            session.End();
            g_bShowVariant.store(false);
            // Said even without a window: nothing else tells why no reply
            // was chosen.
            host.ShowMessage(
                Lang("Informacja", "Information", "Інформація"),
                Lang("Program wykrył powtórzenie pozycji.\nDla optymalizacji każde powtórzenie pozycji jest traktowane "
                     "jako uniemożliwiające danie mata w zadanej liczbie posunięć i program kończy w takim przypadku "
                     "analizę.",
                     "Program detected position repetition\nFor optimization reasons every postion repetition is "
                     "treated as preventing mate and, thus, program terminates analysis in such case.",
                     "Виявлене програмою повторення позиції\nЗ міркувань оптимізації кожне повторення позиції "
                     "розглядається як запобігання сполучення, і, таким чином, програма припиняє аналіз у такому "
                     "випадку."),
                TMessageIcon::Information);
            return;
        }
        // A stop under way writes its note first: the verdict is the last
        // thing the status line shows.
        problem.m_bSolveIdle.store(1);
        WaitForStopNote(problem);
        // Black without a reply has no verdict to show: the box below says
        // so, and the status line stays as it was.
        if (IsProblemShown(host, problem) && !d.m_bNoReply)
            host.SetStatusText(DefenceText(d, work));
        if (d.m_bStopped && d.m_move == TMove{} && !d.m_bNoReply) {
            // Stopped before anything was found: the status line says so and
            // nothing else does; the run is over, so whatever command ended
            // it is spent and the problem's command goes back to running,
            // before the session ends and a new one may post its own.
            problem.ResetToRun();
            session.End();
            host.Refresh();
            return;
        }
        session.End();
        if (d.m_bNoReply) {
            // Black has no reply: only the problem still shown hears of it,
            // and the demonstration of the main variant ends.
            if (IsProblemShown(host, problem)) {
                g_bShowVariant.store(false);
                host.ShowMessage(Lang("Informacja", "Information", "Інформація"),
                                 Lang("Nie znaleziono żadnego ruchu", "No valid move found",
                                      "Не знайдено жодного дійсного ходу "),
                                 TMessageIcon::Information);
            }
            return;
        }
        // The reply may bring back a position of the line within the run's
        // plies: the search counts it as preventing mate, so the
        // demonstration of the main variant ends there and the user is told
        // why.  The test runs on a copy of
        // the board after the reply; the window plays the reply itself.
        bool bRepeats = false;
        if (IsProblemShown(host, problem)) {
            TChessboard after = work;
            after.m_pParent = pDisplayed;
            TMove reply = d.m_move;
            bRepeats = after.MakeMoveChecked(reply) && RepeatsEarlierPosition(after);
            if (bRepeats)
                g_bShowVariant.store(false);
        }
        HandOverMove(problem, pDisplayed, d.m_move, [&] { ReportDefenceElsewhere(problem, d, work); });
        if (!bRepeats)
            return;
        host.SetStatusText(Lang("Powtórzenie pozycji", "Position repetition", "Повторення позиції"));
        host.Refresh();
        host.ShowMessage(
            Lang("Informacja", "Information", "Інформація"),
            Lang("Program wykrył powtórzenie pozycji.\nDla optymalizacji każde powtórzenie pozycji jest traktowane jako "
                 "uniemożliwiające danie mata w zadanej liczbie posunięć i program kończy w takim przypadku analizę.",
                 "Program detected position repetition.\nFor performance reasons every position repetition is assumed "
                 "to prevent possibility of mate within the required stipulation and program stops analysis in such "
                 "case.",
                 "Програма виявила повторення позиції.\nЗ міркувань продуктивності передбачається, що кожне "
                 "повторення позиції запобігає можливість сполучення в межах необхідної умови, і в такому випадку "
                 "програма припиняє аналіз."),
            TMessageIcon::Information);
    }, [&] { started.End(); });
    // The run is over for the window before the thread stops counting among
    // the defence threads: its start has ended and the board is repainted
    // while the problem still has the run's callbacks, and the count drops
    // last, once they are the problem's own again.
    started.End();
    SolvingHost().Refresh();
}

namespace {

// A failure of the play thread: said as it stands for the problem shown,
// else as no move found for the problem named.  bRule: the position broke
// a rule of the game.
void ReportPlayFailure(const TChessProblem& problem, const std::string& message, bool bRule)
{
    TSolvingHost& host = SolvingHost();
    if (!host.HasWindow() || host.DisplayedProblem() == &problem) {
        host.ShowMessage(Lang("Wystąpił błąd", "An error has occurred", "Сталася помилка"), message,
                         TMessageIcon::Warning);
        return;
    }
    const std::string n = std::to_string(problem.GetNumber());
    const std::string because = Lang(" z powodu błędu: ", " because of the following error: ", " через таку помилку: ");
    if (bRule)
        host.ShowMessage(Lang("Wątek zakończył pracę z błędem.", "A thread has completed with error.",
                              "Потік завершено з помилкою."),
                         Lang("Nie znaleziono ruchu na szachownicy problemu nr ",
                              "No move found on chessboard of problem no ", "Не знайдено ходу на шаховій дошці завдання ") +
                             n + because + message,
                         TMessageIcon::Warning);
    else
        host.ShowMessage(Lang("Wątek zakończył pracę z błędem.", "The thread completed with error",
                              "Потік завершено з помилкою "),
                         Lang("Nie znaleziono ruchu na szachownicy problemu nr ",
                              "No move found on chessboard of problemm no ", "Ход не знайдено на шаховій дошці задачі ") +
                             n + because + message,
                         TMessageIcon::Warning);
}

} // namespace

void PlayMoveThreadProc(TChessProblem& problem, TChessboard* pDisplayed)
{
    if (g_bPlayThreadRunning.exchange(true))
        return;
    // Whatever escapes below, no later play thread is locked out.
    struct TPlayFlag {
        ~TPlayFlag() { g_bPlayThreadRunning.store(false); }
    } flag;
    MarkProblemSolvingByNumber(true, static_cast<int32_t>(problem.GetNumber()));
    problem.m_bSolveIdle.store(0);
    TSessionEnd session(problem);
    TSolvingHost& host = SolvingHost();
    host.SetStatusText(Lang("...poczekaj...", "...wait...", "...чекай..."));
    host.Refresh();
    std::string text;
    auto failed = [&](const std::string& message, bool bRule) {
        session.End();
        text.clear();
        ReportPlayFailure(problem, message, bRule);
    };
    try {
        TChessboard work = *pDisplayed;
        work.CheckValidity(true);
        TMoveVector chosen(true);
        ChooseMoveByStaticEvaluation(work, chosen);
        session.End();
        const bool bShown = !host.HasWindow() || host.DisplayedProblem() == &problem;
        // The capture sign follows the target square, as in the other
        // reports of a move made on the board.
        if (!chosen.Empty())
            text = MoveToStringOnBoard(work, chosen[0], TCaptureMark::OccupiedTarget);
        if (bShown) {
            if (!chosen.Empty())
                host.PlaySolvingMove(problem, pDisplayed, chosen[0], true);
        } else if (chosen.Empty()) {
            host.ShowMessage(Lang("Wątek zakończył pracę.", "A thread has completed.", "Потік завершено. "),
                             Lang("Nie znaleziono ruchu na szachownicy problemu nr ",
                                  "No move found on chessboard of problemm no ",
                                  "Не знайдено ходу на шаховій дошці задачі ") +
                                 std::to_string(problem.GetNumber()),
                             TMessageIcon::Warning);
        } else {
            // A problem the user left is not played on: the move is only
            // named, with the pieces of the position it was chosen in (the
            // problem's start may be many moves away from it).
            host.ShowMessage(Lang("Wykonany ruch na szachownicy problemu nr ", "Move made on chessboard of problem no ",
                                  "Розроблено хід на шаховій дошці задачі ") +
                                 std::to_string(problem.GetNumber()),
                             text, TMessageIcon::Information);
        }
    } catch (const ChessException& e) {
        failed(e.Message(), true);
    } catch (const std::string& s) {
        failed(s, false);
    } catch (const char* s) {
        failed(s ? s : "", false);
    } catch (const std::wstring& s) {
        failed(WideToAnsi(s), false);
    } catch (const wchar_t* s) {
        failed(WideCStringToAnsi(s), false);
    } catch (const std::exception& e) {
        // Said like a thrown text: a silent end would look like a position
        // without a legal move.
        failed(e.what(), false);
    } catch (...) {
        // Nothing to say of a failure of no known kind; the session ends.
        session.End();
        text.clear();
    }
    g_bPlayThreadRunning.store(false);
    host.SetStatusText(text);
    host.Refresh();
}
