#include "solving/SolveProblem.h"
#include "problems/PredefinedIndications.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <exception>
#include <mutex>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <system_error>
#include <thread>

#include "board/ChessException.h"
#include "board/NodeStack.h"
#include "endgame/GlobalRegisterManager.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"
#include "problems/FileUtilities.h"
#include "search/runtime/FoundMovesBuffer.h"
#include "problems/SearchSortIndications.h"
#include "problems/SolutionTexts.h"
#include "problems/StartNode.h"
#include "problems/StartingPositions.h"
#include "problems/VariantLines.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/main/RootSolve.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "settings/LangText.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "solving/ConsoleProgress.h"
#include "solving/MultithreadedSolve.h"
#include "solving/RegressionTest.h"
#include "solving/ResultReports.h"
#include "solving/ScopedRestore.h"
#include "solving/SolveWatchdog.h"
#include "solving/SolvedProblemRecord.h"
#include "solving/SolvingHost.h"
#include "solving/TablebaseProbeStart.h"

std::atomic<bool> g_bEchoRegressionLog{false};
TProblemSlotPool g_ProblemSlotPool;

void ResetProblemSlotPool()
{
    for (TFoundMovesBuffer& slot : g_ProblemSlotPool.m_Slots) {
        slot.m_nWritten.store(0);
        slot.m_nPublished.store(0);
        slot.m_bTaken.store(0);
        slot.m_bySpare = 0;
    }
    g_ProblemSlotPool.m_nInUse.store(0);
}

namespace {


// A watchdog for one attempt; a thread that cannot be created is tried a few
// times, then the solve goes on without a time limit rather than hang.
std::unique_ptr<TSolveWatchdog> StartWatchdog(TChessProblem& problem, std::atomic<bool>* pbTimedOut)
{
    for (int attempt = 0; attempt < 100; ++attempt) {
        try {
            return std::make_unique<TSolveWatchdog>(problem, pbTimedOut);
        } catch (const std::system_error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
    return nullptr;
}

const TVariant* MainVariant(const TChessProblem& problem)
{
    for (const auto& [name, variant] : problem.m_Variants)
        if (IsMainVariantName(name))
            return &variant;
    return nullptr;
}

// A short endgame is asked of the online tablebase in the background; the
// solve waits for the answer at most 1.5 s, and the wait does not count in
// its time.  A problem the answer has not released by then leaves the probe
// queue, so that a late answer never reaches a problem that may be gone.
void PrefetchTablebaseAnswer(TChessProblem& problem, const TChessboard& startBoard, uint64_t& start)
{
    if (problem.m_wPlies <= 14 || CountMen(startBoard) > 7)
        return;
    {
        const TGlobalRegisterUse use = TGlobalRegister::GetForPositionType(startBoard);
        if (use && use->IsLoaded())
            return;
    }
    const uint64_t t0 = platform::GetTickCount64();
    QueueProbeProblem(&problem);
    const int16_t saved = problem.m_shPendingTasks.load();
    problem.m_shPendingTasks.fetch_add(1);
    if (StartDetachedThread(startBoard, OnTablebaseProbeDone) == 1)
        for (int waited = 0; problem.m_shPendingTasks.load() > saved && waited < 1500; ++waited)
            platform::SleepMs(1);
    DropProbeProblem(&problem);
    problem.m_shPendingTasks.store(saved);
    start += platform::GetTickCount64() - t0;
}

TSearchResult RunSolve(TChessProblem& problem, TChessboard& start, TMoveVector& result, bool bMayAdjust, bool bWithWindow)
{
    if (problem.m_byThreads > 1) {
        const TSearchResult r = SolveMultithreaded(start, problem.m_wPlies, result, bMayAdjust, bWithWindow);
        if (r != SR_NO_WORKER_THREADS)
            return r;
        // No worker could be started: the search runs on this thread.
    }
    return SolvePosition(LogMoves.load(), start, problem.m_wPlies, &result,
                         {.m_bRegressionChecks = bMayAdjust,
                          .m_bClearRegister = ClearRegisterOnStartSolving.load(),
                          .m_bFinalCallback = true});
}

} // namespace

TFoundMovesBufferLease::TFoundMovesBufferLease(TChessProblem& problem) : m_problem(problem)
{
    TProblemSlotPool& pool = g_ProblemSlotPool;
    while (pool.m_nInUse.load() < TProblemSlotPool::kSlots) {
        for (int i = 0; i < TProblemSlotPool::kSlots; ++i) {
            TFoundMovesBuffer& slot = pool.m_Slots[i];
            if (slot.m_bTaken.exchange(1) == 0) {
                slot.m_nWritten.store(0);
                slot.m_nPublished.store(0);
                pool.m_nInUse.fetch_add(1);
                m_nIndex = i;
                problem.m_pFoundMovesBuffer = &slot;
                return;
            }
        }
    }
}

TFoundMovesBufferLease::~TFoundMovesBufferLease()
{
    if (m_nIndex < 0)
        return;
    m_problem.m_pFoundMovesBuffer = nullptr;
    g_ProblemSlotPool.m_Slots[m_nIndex].m_bTaken.store(0);
    g_ProblemSlotPool.m_nInUse.fetch_sub(1);
}

namespace {

std::mutex g_mtxRegressionLogFailure;
std::string g_sRegressionLogFailure; // the first failure since the last take

void NoteRegressionLogFailure(const std::string& what)
{
    std::lock_guard<std::mutex> lock(g_mtxRegressionLogFailure);
    if (g_sRegressionLogFailure.empty())
        g_sRegressionLogFailure = "RegressionTest.log: " + what;
}

} // namespace

void AppendRegressionTestLog(const std::string& line)
{
    if (g_bEchoRegressionLog.load()) {
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    // The log is appended to where the run started; a link at its name is
    // not written through, and every failed write is remembered for the run.
    const int fd = ::open("RegressionTest.log", O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0644);
    if (fd < 0) {
        NoteRegressionLogFailure(std::string("cannot open it: ") + std::strerror(errno));
        return;
    }
    size_t done = 0;
    while (done < line.size()) {
        const ssize_t n = ::write(fd, line.data() + done, line.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0) {
            NoteRegressionLogFailure(std::string("a write failed: ") + std::strerror(n < 0 ? errno : ENOSPC));
            break;
        }
        done += static_cast<size_t>(n);
    }
    if (::close(fd) != 0 && done == line.size())
        NoteRegressionLogFailure(std::string("closing it failed: ") + std::strerror(errno));
}

std::string TakeRegressionLogFailure()
{
    std::lock_guard<std::mutex> lock(g_mtxRegressionLogFailure);
    std::string out;
    out.swap(g_sRegressionLogFailure);
    return out;
}

std::atomic<bool> g_bResumingAutoSave{false};
std::atomic<bool> g_bAcceptThreadProposal{false};

namespace {

// This process's autosave is retired when a solve ends normally; after a
// failure it stays, to be offered for a resume.
struct TRetireOwnAutoSave {
    int m_nUncaught = std::uncaught_exceptions();
    ~TRetireOwnAutoSave()
    {
        if (std::uncaught_exceptions() == m_nUncaught)
            DetectPendingAutoSave(true);
    }
};

} // namespace

TMoveVector SolveProblem(TChessProblem& problem, const TSolveProblemArgs& args)
{
    if (const std::string refusal = problem.UnsupportedStipulationText(); !refusal.empty())
        throw ChessException(refusal);
    TRestoreOnExit<uint32_t> requiredHeuristics(problem.m_nRequiredHeuristics, args.m_nRequiredHeuristics);
    TRestoreAtomicOnExit<uint8_t> solveRunning(problem.m_bSolveRunning, 1);

    problem.m_bStopRequested.store(0);
    problem.m_bLineSkipped.store(0);
    problem.m_bThreadProposalMade = 0;
    problem.m_bRelaxationStopped.store(0);
    problem.m_bPreselectionMark.store(0);
    problem.m_nFirstMovesTried.store(0);
    problem.m_nExpectedPasses.store(1);
    {
        TCriticalSectionGuard guard(&problem.m_cs);
        problem.m_TriedHeuristicsKeys.clear();
    }
    g_nHeuristicsDialogMs.store(0);
    problem.m_bLastFirstMove.store(0);
    problem.m_bPassWithoutHeuristics.store(0);
    problem.m_nDatabaseHits.store(0);
    problem.m_BruteForceSlots.m_SpinFlag.Acquire();
    problem.m_BruteForceSlots.m_Slots.clear();
    problem.m_BruteForceSlots.m_SpinFlag.Release();
    problem.m_nLastCleanupTick.store(platform::GetTickCount());
    if (!g_bResumingAutoSave.exchange(false))
        DetectPendingAutoSave(true);
    TRetireOwnAutoSave retireAutoSave;
    // A resumed analysis answers its proposal itself, in this solve only.
    bool bAcceptProposal = g_bAcceptThreadProposal.exchange(false);
    problem.ClearSubtreeSizes();
    problem.ResetFoundSolutions();
    problem.EnsureSearchContext();
    SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies), true);

    TMoveVector result(true);
    problem.m_PredefinedSortIndications.Clear();
    if (!args.m_bRegressionRunning && (problem.m_nOptions & OPT_MIRRORONLY))
        return result;

    std::unique_ptr<TFoundMovesBufferLease> lease;
    if (problem.m_byMode & MODE_ALL_SOLUTIONS) {
        lease = std::make_unique<TFoundMovesBufferLease>(problem);
        if (!lease->Taken() && args.m_bWithWindow)
            SolvingHost().ShowMessage(GetLangText("Ostrzeżenie", "Warning", "Увага"),
                                      "Too many problems being solved at the same time.", TMessageIcon::Information);
    }
    const TSolveSettingsOverride* pOverride = problem.m_pSettingsOverride;
    problem.m_bSafeMode = (!QuickMode.load() || (problem.m_nOptions & OPT_SAFEMODE)) ? 1 : 0;
    (void)pOverride;
    problem.m_bStopRequested.store(0);
    problem.m_bThreadProposalMade = 0;
    problem.m_bRelaxationStopped.store(0);
    problem.m_bPreselectionMark.store(0);
    uint8_t byForcedThreads = 0;

    const TVariant* pMain = MainVariant(problem);
    const bool bExpectedKey = pMain && !pMain->m_Moves.empty();
    const TMove expectedKey = bExpectedKey ? pMain->m_Moves[0].m_move : TMove{};
    const uint8_t byMirrorTag = problem.m_bMirroredPass;
    problem.m_bMirroredPass = 0;

    uint64_t start = platform::GetTickCount64();
    bool bFromRecord = false;
    TSearchResult answer = SR_NO_MATE;
    for (bool bAttempt = true; bAttempt;) {
        bAttempt = false;
        if (!args.m_bWithWindow || byForcedThreads != 0 || args.m_bRegressionRunning) {
            // With a window, the host rebuilds the node (a forced thread
            // count replaces it) where the window cannot draw the old one,
            // and shows the new one.
            if (args.m_bWithWindow) {
                SolvingHost().PrepareStartNode(problem, byForcedThreads);
            } else {
                problem.PrepareForSolving(byForcedThreads);
                SetProgressCallback(ConsoleProgressCallback);
            }
        }
        TChessboard& startBoard = *problem.GetStartBoard();
        TRestoreAtomicOnExit<uint8_t> solveIdle(problem.m_bSolveIdle, 0);
        problem.m_byFinishedThreads.store(0);
        problem.m_bSearchFailed.store(0);
        CheckStartingPosition(startBoard, problem.m_wPlies, true, nullptr);
        PrefetchTablebaseAnswer(problem, startBoard, start);

        result.Clear();
        if (!args.m_bRegressionRunning && !problem.WarnTooManyQueens(SolvingHost().HasWindow()))
            return result;
        // The working sort indications: the problem's own, or the moves of
        // its main variant (or of every variant) followed by its own.
        const uint8_t bySetting = UseMainVariantAsSortIndications.load();
        problem.m_byUseMainVariantAsSortIndications =
            bySetting == 2 ? 2 : ((bySetting == 1 || (problem.m_nOptions & OPT_USEMAINVARIANTASSORTINDICATIONS)) ? 1 : 0);
        const uint8_t byUse = problem.m_byUseMainVariantAsSortIndications;
        if (byUse == 0 || (byUse == 1 && !pMain)) {
            problem.m_PredefinedSortIndications.Assign(problem.m_SortIndications);
        } else {
            problem.m_PredefinedSortIndications.Clear();
            if (byUse == 1)
                AddSortIndicationsFromVariant(problem.m_PredefinedSortIndications, *pMain);
            else
                for (const auto& entry : problem.m_Variants)
                    AddSortIndicationsFromVariant(problem.m_PredefinedSortIndications, entry.second);
            for (const auto& [number, entries] : problem.m_SortIndications.m_Entries)
                for (const TSortIndicationEntry& e : entries)
                    problem.m_PredefinedSortIndications.AddEntry(e);
        }
        // Known lines of the position join them; a line that cannot be read
        // orders nothing more, which changes no result.
        if (UsePredefinedIndications.load() != 0 || (problem.m_nOptions & OPT_STOPON4SOL)) {
            try {
                ApplyPredefinedIndications(problem);
            } catch (const ChessException&) {
                if (args.m_bWithWindow)
                    SolvingHost().ShowMessage(GetLangText("Błąd", "Error", "Помилка"),
                                              "Error in predefined sort indications.", TMessageIcon::Information);
            }
        }
        HandSortIndicationsToSearch(problem);

        if (args.m_bUseSolvedProblemsDB && problem.m_Register) {
            const TChessboardRegister& reg = *problem.m_Register;
            const uint16_t p = static_cast<uint16_t>(startBoard.m_shPliesAtRoot);
            const TSolvedProblemRecord& r = reg.m_rootRecord;
            if (AllSolutionsAnswer(r, p)) {
                if (args.m_pStoredResult)
                    *args.m_pStoredResult = {r.m_mateResult[0], r.m_mateResult[1], static_cast<uint32_t>(r.m_mateResult[3]),
                                             static_cast<uint32_t>(r.m_mateResult[2])};
                for (const TMove& m : reg.m_rootMoves)
                    result.AddUnique(m);
                bFromRecord = true;
            } else if (SingleSolutionAnswers(r, p)) {
                if (args.m_pStoredResult)
                    *args.m_pStoredResult = {r.m_noMateResult[0], r.m_noMateResult[1],
                                             static_cast<uint32_t>(r.m_noMateResult[3]),
                                             static_cast<uint32_t>(r.m_noMateResult[2])};
                if (r.m_nMoveFlag)
                    result.AddUnique(r.m_move);
                bFromRecord = true;
            }
            if (bFromRecord)
                break;
        }

        bool bMayAdjust = problem.m_byThreadsOption == 255 && problem.m_byHybridPhase < 2;
        problem.m_nSolveStartTick = problem.m_nPassStartTick = start;
        for (bool bSolve = true; bSolve;) {
            bSolve = false;
            std::unique_ptr<TSolveWatchdog> watchdog = StartWatchdog(problem, args.m_pbTimedOut);
            answer = RunSolve(problem, startBoard, result, bMayAdjust, args.m_bWithWindow);
            watchdog.reset();
            if (answer >= 0 || problem.StopsAll())
                break;
            // A proposal to solve with -answer threads.
            bool bAccept = true;
            const uint64_t askStart = platform::GetTickCount64();
            if (args.m_bWithWindow && !args.m_bRegressionRunning && !bAcceptProposal) {
                if (problem.m_bBruteForce)
                    bAccept = false;
                else
                    bAccept = SolvingHost().AskYesNo(
                        GetLangText("Pytanie", "Question", "Питання"),
                        std::string(GetLangText("Silnik chce wymusić inną liczbę wątków (",
                                                "Engine wants to force a different number of threads (",
                                                "Двигун хоче форсувати різну кількість потоків ("))
                            + std::to_string(-answer)
                            + std::string(GetLangText("). Czy akceptujesz?", "). Do you accept it?", "). Ви приймаєте? ")));
            }
            if (args.m_pNotCountedMs)
                *args.m_pNotCountedMs += platform::GetTickCount64() - askStart;
            if (bAccept) {
                bAcceptProposal = false;
                byForcedThreads = static_cast<uint8_t>(-answer);
                if (problem.m_byThreads < 2) {
                    if (args.m_pNotCountedMs)
                        *args.m_pNotCountedMs = 0;
                    bAttempt = true;
                    break;
                }
                bMayAdjust = false;
                static_cast<TMultithreadedChessboard&>(startBoard).SetThreadCount(byForcedThreads);
                problem.m_byBoardThreads = byForcedThreads;
                bSolve = true;
            } else {
                start = platform::GetTickCount64();
                if (args.m_pNotCountedMs)
                    *args.m_pNotCountedMs = 0;
                watchdog = StartWatchdog(problem, args.m_pbTimedOut);
                answer = RunSolve(problem, startBoard, result, false, args.m_bWithWindow);
            }
        }
    }
    if (!args.m_bWithWindow)
        FinishConsoleProgressLine();

    // A search that failed leaves no verdict: what it found or did not find
    // is neither shown nor stored.
    if (problem.m_bSearchFailed.load())
        throw ChessException(GetLangText("Poszukiwanie nie powiodło się: brak wyniku.",
                                         "The search failed: there is no result.",
                                         "Пошук не вдався: результату немає."));
    uint64_t tEnd = platform::GetTickCount64();
    problem.m_FoundSolutions.Assign(result);
    if (args.m_pNotCountedMs)
        tEnd -= std::min(tEnd, args.m_pNotCountedMs->load());
    if (answer == SR_REQUIRED_HEURISTICS_MISSING)
        return TMoveVector(true);

    TChessboard& startBoard = *problem.GetStartBoard();
    const uint64_t ms = tEnd > start ? tEnd - start : 0;
    if (!bFromRecord && problem.m_Register && startBoard.m_shPliesAtRoot >= 13 && !problem.m_bLineSkipped.load()) {
        const bool bStopped = problem.m_nCommand.load() == CMD_STOP;
        if (!bStopped || (problem.m_byThreads > 1 && !result.Empty() && (problem.m_byMode & MODE_FIRST_SOLUTION))) {
            const int16_t plies = startBoard.m_shPliesAtRoot;
            if (problem.m_byMode & MODE_FIRST_SOLUTION)
                StoreSingleSolution(*problem.m_Register, result.Empty() ? nullptr : &result[0], plies,
                                    static_cast<uint32_t>(ms));
            else
                StoreAllSolutions(*problem.m_Register, result.m_Moves, plies, static_cast<uint32_t>(ms));
        }
    }
    if (!result.Empty()) {
        TChessboard& keyNode = CopyToChildSlot(startBoard);
        TMove key = result[0];
        if (keyNode.MakeWhiteMoveChecked(key))
            problem.m_pKeyMoveNode = &keyNode;
    }
    if (args.m_pElapsedMs)
        *args.m_pElapsedMs = ms;
    if ((args.m_bWithWindow && !args.m_bRegressionRunning) || problem.m_byHybridPhase == 1)
        return result;

    TResultLineInput in;
    in.m_sThreadsText = GetThreadsText(problem.m_byMode, problem.m_byBoardThreads, problem.m_byLevels);
    in.m_nNumber = problem.GetNumber();
    in.m_sTag = " M" + std::to_string(args.m_bRegressionRunning ? byMirrorTag : 0);
    in.m_nMs = ms;
    in.m_nOptions = problem.m_nOptions;
    if (problem.m_nOptions & OPT_EXPECTEDSORTWHITEMOVES)
        in.m_sExpectedSortFailure = problem.CheckExpectedSortWhiteMoves();
    in.m_bHasMainVariant = pMain != nullptr;
    in.m_bHasExpectedKey = bExpectedKey;
    in.m_ExpectedKey = expectedKey;
    in.m_Found = result.m_Moves;
    in.m_Answer = problem.m_Answer.m_Moves;
    // A time limit that ran out is reported on its own line; only the user's
    // stop leaves the result without a verdict.
    in.m_bStopped = problem.m_bStopRequested.load() != 0 && !(args.m_pbTimedOut && args.m_pbTimedOut->load());
    in.m_bLineSkipped = problem.m_bLineSkipped.load() != 0;
    const std::string line = FormatResultLine(in, startBoard);
    const bool bAsExpected =
        !result.Empty() && !in.m_bLineSkipped && ResultMatches(in) && in.m_sExpectedSortFailure.empty();
    if (args.m_pbAsExpected)
        *args.m_pbAsExpected = bAsExpected;
    if (args.m_bRegressionRunning && !bAsExpected)
        g_nRegressionFailures.fetch_add(1);
    if (args.m_pResultLine)
        *args.m_pResultLine = line;
    if (args.m_bRegressionRunning) {
        if (!args.m_fnResultReady || args.m_fnResultReady(problem.GetNumber()))
            AppendRegressionTestLog(line);
    } else {
        std::fputs(line.c_str(), stdout);
        std::fflush(stdout);
    }
    return result;
}
