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

#include "board/node/ChessException.h"
#include "board/node/NodeStack.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/OnlineTablebase.h"
#include "endgame/TablebaseCacheFiles.h"
#include "platform/SafeFile.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"
#include "problems/FileUtilities.h"
#include "search/runtime/FoundMovesBuffer.h"
#include "problems/SearchSortIndications.h"
#include "problems/SolutionTexts.h"
#include "problems/StartNode.h"
#include "problems/StartingPositions.h"
#include "problems/VariantLines.h"
#include "problems/VariantOperations.h"
#include "problems/SolveSettingsOverride.h"
#include "platform/SystemInfo.h"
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
#include "board/makers/HeurParams.h"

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


// A watchdog for one attempt: no solve runs without its time limit, so a
// thread that cannot be created is tried again until it starts.
std::unique_ptr<TSolveWatchdog> StartWatchdog(TChessProblem& problem, std::atomic<bool>* pbTimedOut)
{
    for (;;) {
        try {
            return std::make_unique<TSolveWatchdog>(problem, pbTimedOut);
        } catch (const std::system_error&) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
    }
}

// The memory the precalculated tables may take in this solve: none when the
// problem forbids them, its own amount when it names one, else the setting's
// share of the machine's memory.
int64_t PrecalcMemoryBudget(const TChessProblem& problem)
{
    if (problem.m_nOptions & OPT_NOGLOBREG)
        return 0;
    if (problem.m_nGlobRegMB < 0)
        return static_cast<int64_t>(ComputePrecalcMemoryLimitBytes(platform::GetTotalPhysicalMemory(),
                                                                   MaxMemRatioForPrecalculatedData.load()));
    return static_cast<int64_t>(problem.m_nGlobRegMB) * 1048576;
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
    // What earlier runs learnt of this problem's positions is asked first.
    ReadLichessCacheFile(startBoard.m_squares, true);
    const uint64_t t0 = platform::GetTickCount64();
    QueueProbeProblem(&problem);
    const int16_t saved = problem.m_shPendingTasks.load();
    problem.m_shPendingTasks.fetch_add(1);
    // The waiting solve is released however the probe ended.
    const TTablebaseProbeCallback release = [](const std::string& key, uint8_t) { OnTablebaseProbeDone(key); };
    if (StartDetachedThread(startBoard, release) == 1)
        problem.WaitForPendingTasks(1500, saved);
    DropProbeProblem(&problem);
    problem.m_shPendingTasks.store(saved);
    start += platform::GetTickCount64() - t0;
}

// The facts the position analysis before solving found at the root: a
// solve repeated after a refused thread-count proposal starts without them.
void ClearRootAnalysisFacts(TChessboard& startBoard)
{
    if (!startBoard.m_pContext)
        return;
    TSolveState& st = SolveStateOf(startBoard);
    st.m_bRootPromotionSafe = 0;
    st.m_nBlackHeavyFigures = 0;
    st.m_nWhiteHeavyFigures = 0;
    st.m_nWhiteMinorFigures = 0;
    st.m_bWhiteQueenLost = 0;
}

// The watchdog runs beside every solve: the multithreaded driver keeps the
// time limit itself too while its workers run, but not while it prepares
// the root.
TSearchResult RunSolve(TChessProblem& problem, TChessboard& start, TMoveVector& result, bool bMayAdjust, bool bWithWindow,
                       std::atomic<bool>* pbTimedOut)
{
    const std::unique_ptr<TSolveWatchdog> watchdog = StartWatchdog(problem, pbTimedOut);
    if (problem.m_byThreads > 1) {
        const TSearchResult r = SolveMultithreaded(start, problem.m_wPlies, result, bMayAdjust, bWithWindow, pbTimedOut);
        if (r != SR_NO_WORKER_THREADS)
            return r;
        // No worker could be started: the search runs on this thread.
    }
    return SolvePosition(LogMoves.load(), start, problem.m_wPlies, &result,
                         {.m_bRegressionChecks = bMayAdjust,
                          .m_bClearRegister = ClearRegisterOnStartSolving.load() && !problem.m_bKeepRegisterOnStart.load(),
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
    if (g_bEchoRegressionLog.load())
        WriteProblemOutput(line);
    // The log is appended to where the run started; a link at its name is
    // not written through, and every failed write is remembered for the run.
    const int fd = platform::OpenFileForWriting("RegressionTest.log", platform::EWriteOpen::Append, 0644);
    if (fd < 0) {
        NoteRegressionLogFailure("cannot open it: " + platform::WriteOpenErrorText(errno));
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

namespace {

// One call of SolveProblem, step by step: the problem's flags for a new
// solve, the attempts (each prepares the start node, may answer from the
// solved-problems record, and solves, taking a proposed thread count), then
// the record of the result, the key move's node and the result line.
class TProblemSolve {
public:
    TProblemSolve(TChessProblem& problem, const TSolveProblemArgs& args)
        : m_problem(problem), m_args(args), m_pMain(FindMainVariant(problem))
    {
    }

    TMoveVector Run()
    {
        ResetForNewSolve();
        TRetireOwnAutoSave retireAutoSave;
        m_problem.m_PredefinedSortIndications.Clear();
        // A problem marked MirrorOnly is solved in its mirrored run only: any
        // other solve of it is refused with the reason, never answered as
        // one that found nothing.
        if (!m_args.m_bRegressionRunning && (m_problem.m_nOptions & OPT_MIRRORONLY) && !m_problem.m_bMirroredRun)
            throw ChessException(MIRROR_ONLY_TEXT);
        std::unique_ptr<TFoundMovesBufferLease> lease = TakeFoundMovesBuffer();
        StartPass();
        for (bool bAttempt = true; bAttempt;) {
            const TAttempt attempt = RunAttempt();
            if (attempt == TAttempt::Refused)
                return m_result;
            bAttempt = attempt == TAttempt::Again;
        }
        if (!m_args.m_bWithWindow)
            FinishConsoleProgressLine();
        return Conclude();
    }

private:
    enum class TAttempt { Done, Again, Refused };

    // The problem's flags for a new solve.
    void ResetForNewSolve()
    {
        TChessProblem& problem = m_problem;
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
        // The emptying of a full register starts again from the shallow
        // depths: the depth an earlier solve reached says nothing of this one.
        g_shLastRemovalDepth.exchange(0);
        problem.m_bLastFirstMove.store(0);
        problem.m_bPassWithoutHeuristics.store(0);
        problem.m_nDatabaseHits.store(0);
        // Every worker of an earlier solve of the problem ended, and gave its
        // number back, before that solve returned; a number still in the set
        // belongs to no live worker, and this solve's workers start from the
        // first one again.
        problem.m_ThreadSlots.Clear();
        const uint32_t startTick = problem.MarkStartTick();
        if (!g_bResumingAutoSave.exchange(false))
            DetectPendingAutoSave(true);
        problem.ClearSubtreeSizes();
        problem.ResetFoundSolutions();
        if (TChessboard* pStart = problem.GetStartBoard(); pStart && pStart->m_pContext)
            SolveStateOf(*pStart).m_tReset = startTick;
        SetTemporaryRegisterHashTableSize(problem.m_TempRegister.get(), TemporaryRegisterHashSize(problem.m_wPlies), true);
        g_nPrecalcMemoryBudget.store(PrecalcMemoryBudget(problem));
    }

    // An all-solutions solve publishes its keys in a buffer of the pool, when
    // one is free.
    std::unique_ptr<TFoundMovesBufferLease> TakeFoundMovesBuffer()
    {
        if (!(m_problem.m_byMode & MODE_ALL_SOLUTIONS))
            return nullptr;
        auto lease = std::make_unique<TFoundMovesBufferLease>(m_problem);
        if (!lease->Taken() && m_args.m_bWithWindow)
            SolvingHost().ShowMessage(GetLangText("Ostrzeżenie", "Warning", "Увага"),
                                      "Too many problems being solved at the same time.", TMessageIcon::Information);
        return lease;
    }

    // The start of a pass: its phase's safe mode, the problem's flags cleared,
    // the expected key, the mirror tag and the start time.
    void StartPass()
    {
        TChessProblem& problem = m_problem;
        // A phase that asks for safe mode (the brute-force phases) gets it
        // whatever the problem's own setting.
        const TSolveSettingsOverride* pOverride = problem.GetRunSettingsOverride();
        problem.m_bSafeMode = (problem.AsksForSafeMode() || (pOverride && pOverride->m_bySafeMode > 0)) ? 1 : 0;
        problem.m_bStopRequested.store(0);
        problem.m_bThreadProposalMade = 0;
        problem.m_bRelaxationStopped.store(0);
        problem.m_bPreselectionMark.store(0);
        m_bExpectedKey = m_pMain && !m_pMain->m_Moves.empty();
        m_expectedKey = m_bExpectedKey ? m_pMain->m_Moves[0].m_move : TMove{};
        m_byMirrorTag = problem.m_bMirroredPass;
        problem.m_bMirroredPass = 0;
        m_nStart = platform::GetTickCount64();
    }

    // One attempt.  Again when an accepted proposal needs a new start node;
    // Refused when the user declined a position with too many queens.
    TAttempt RunAttempt()
    {
        PrepareStartNode();
        TChessboard& startBoard = *m_problem.GetStartBoard();
        TRestoreAtomicOnExit<uint8_t> solveIdle(m_problem.m_bSolveIdle, 0);
        m_problem.m_byFinishedThreads.store(0);
        m_problem.m_bSearchFailed.store(0);
        // The search starts at the start node, whatever node an analysis of
        // another position of the line left as its start.
        SolveStateOf(startBoard).m_pRootBoard = &startBoard;
        CheckStartingPosition(startBoard, m_problem.m_wPlies, true, nullptr);
        PrefetchTablebaseAnswer(m_problem, startBoard, m_nStart);
        SetSchedulerLevels(startBoard);

        m_result.Clear();
        if (!m_args.m_bRegressionRunning && !m_problem.WarnTooManyQueens(SolvingHost().HasWindow()))
            return TAttempt::Refused;
        SetWorkingSortIndications();
        if (AnswerFromRecord(startBoard))
            return TAttempt::Done;
        return SolveWithProposals(startBoard);
    }

    // With a window, the host rebuilds the node (a forced thread count
    // replaces it) where the window cannot draw the old one, and shows the new
    // one.
    void PrepareStartNode()
    {
        if (m_args.m_bWithWindow && m_byForcedThreads == 0 && !m_args.m_bRegressionRunning)
            return;
        if (m_args.m_bWithWindow) {
            SolvingHost().PrepareStartNode(m_problem, m_byForcedThreads);
        } else {
            m_problem.PrepareForSolving(m_byForcedThreads);
            SetProgressCallback(ConsoleProgressCallback);
        }
    }

    // The scheduler juggles only the levels the start node's depth leaves
    // room for; a phase's override fixes its own.
    void SetSchedulerLevels(const TChessboard& startBoard)
    {
        TChessProblem& problem = m_problem;
        problem.m_bySchedulerLevels = problem.SchedulerLevelsInForce(&startBoard);
        if (problem.m_bySchedulerLevels == 0)
            problem.m_bCustomScheduler = 0;
    }

    // The working sort indications, the problem's own or the moves of its main
    // variant (or of every variant) followed by its own, and the known lines
    // of the position.
    void SetWorkingSortIndications()
    {
        TChessProblem& problem = m_problem;
        const uint8_t bySetting = UseMainVariantAsSortIndications.load();
        problem.m_byUseMainVariantAsSortIndications =
            bySetting == 2 ? 2 : ((bySetting == 1 || (problem.m_nOptions & OPT_USEMAINVARIANTASSORTINDICATIONS)) ? 1 : 0);
        const uint8_t byUse = problem.m_byUseMainVariantAsSortIndications;
        if (byUse == 0 || (byUse == 1 && !m_pMain)) {
            problem.m_PredefinedSortIndications.Assign(problem.m_SortIndications);
        } else {
            problem.m_PredefinedSortIndications.Clear();
            if (byUse == 1)
                AddSortIndicationsFromVariant(problem.m_PredefinedSortIndications, *m_pMain);
            else
                for (const auto& entry : problem.m_Variants)
                    AddSortIndicationsFromVariant(problem.m_PredefinedSortIndications, entry.second);
            for (const auto& [number, entries] : problem.m_SortIndications.m_Entries)
                for (const TSortIndicationEntry& e : entries)
                    problem.m_PredefinedSortIndications.AddEntry(e);
        }
        if (UsePredefinedIndications.load() != 0 || (problem.m_nOptions & OPT_STOPON4SOL))
            problem.ApplyPredefinedIndications();
        HandSortIndicationsToSearch(problem);
    }

    // True when the solved-problems record answers the start board's plies.
    bool AnswerFromRecord(const TChessboard& startBoard)
    {
        if (!m_args.m_bUseSolvedProblemsDB || !m_problem.m_Register)
            return false;
        const TChessboardRegister& reg = *m_problem.m_Register;
        const uint16_t p = static_cast<uint16_t>(startBoard.m_shPliesAtRoot);
        const TSolvedProblemRecord& r = reg.m_rootRecord;
        if (AllSolutionsAnswer(r, p)) {
            if (m_args.m_pStoredResult)
                *m_args.m_pStoredResult = {r.m_mateResult[0], r.m_mateResult[1], static_cast<uint32_t>(r.m_mateResult[3]),
                                           static_cast<uint32_t>(r.m_mateResult[2])};
            for (const TMove& m : reg.m_rootMoves)
                m_result.AddUnique(m);
        } else if (SingleSolutionAnswers(r, p)) {
            if (m_args.m_pStoredResult)
                *m_args.m_pStoredResult = {r.m_noMateResult[0], r.m_noMateResult[1],
                                           static_cast<uint32_t>(r.m_noMateResult[3]),
                                           static_cast<uint32_t>(r.m_noMateResult[2])};
            if (r.m_nMoveFlag)
                m_result.AddUnique(r.m_move);
        } else {
            return false;
        }
        m_bFromRecord = true;
        return true;
    }

    // The analysis settings show this until the root has chosen its
    // heuristics.
    void ShowInitialHeuristicsPending()
    {
        m_problem.SetInitialHeuristics("initial position check pending...");
    }

    // The solve under a watchdog, repeated for an accepted proposal of another
    // thread count (in the same start node when it is made for several
    // threads, else in a new attempt) or once more without proposals for a
    // refused one.
    TAttempt SolveWithProposals(TChessboard& startBoard)
    {
        // A thread count the problem fixes is not renegotiated, nor is the
        // brute-force phase of a hybrid run; a run's bound caps what an
        // accepted proposal gets (below).
        bool bMayAdjust = m_problem.m_byThreadsOption == 255 && m_problem.m_byHybridPhase < 2;
        for (;;) {
            const bool bPromptRequested = SolveUnderWatchdog(startBoard, bMayAdjust);
            if (m_answer >= 0 || m_problem.StopsAll())
                return TAttempt::Done;
            // A proposal to solve with -answer threads.  The heuristics
            // prompt the user asked for belongs to the solve that follows.
            if (bPromptRequested)
                SolvingHost().RequestHeuristicsPrompt();
            bool bAccepted;
            {
                // The time limit runs on while the proposal is weighed.
                const std::unique_ptr<TSolveWatchdog> watchdog = StartWatchdog(m_problem, m_args.m_pbTimedOut);
                bAccepted = AcceptProposal();
            }
            if (!bAccepted) {
                ClearRootAnalysisFacts(startBoard);
                m_nStart = platform::GetTickCount64();
                if (m_args.m_pNotCountedMs)
                    *m_args.m_pNotCountedMs = 0;
                SolveUnderWatchdog(startBoard, false);
                return TAttempt::Done;
            }
            // A resumed analysis answers one proposal itself: the first
            // taken.
            g_bAcceptThreadProposal.store(false);
            // The run's thread bound holds for a proposed count too.
            m_byForcedThreads = static_cast<uint8_t>(-m_answer);
            if (m_problem.m_byThreadBound != 0)
                m_byForcedThreads = std::min(m_byForcedThreads, m_problem.m_byThreadBound);
            if (m_problem.m_byThreads < 2) {
                if (m_args.m_pNotCountedMs)
                    *m_args.m_pNotCountedMs = 0;
                return TAttempt::Again;
            }
            bMayAdjust = false;
            static_cast<TMultithreadedChessboard&>(startBoard).SetThreadCount(m_byForcedThreads);
            m_problem.m_byBoardThreads = m_byForcedThreads;
        }
    }

    // One solve of the start node under the time limit, which counts from
    // the attempt's start on this thread and from the end of the root's
    // preparation with workers.  Returns whether the user had asked to
    // choose the heuristics before it.
    bool SolveUnderWatchdog(TChessboard& startBoard, bool bMayAdjust)
    {
        const bool bPromptRequested = SolvingHost().IsHeuristicsPromptRequested();
        m_problem.m_nSolveStartTick = m_problem.m_nPassStartTick = m_nStart;
        ShowInitialHeuristicsPending();
        m_answer = RunSolve(m_problem, startBoard, m_result, bMayAdjust, m_args.m_bWithWindow, m_args.m_pbTimedOut);
        return bPromptRequested;
    }

    // Whether a proposal is accepted: a window without a regression run asks
    // the user (a brute-force solve refuses silently); every other run
    // accepts.  The question's time does not count.
    bool AcceptProposal()
    {
        bool bAccept = true;
        const uint64_t askStart = platform::GetTickCount64();
        if (m_args.m_bWithWindow && !m_args.m_bRegressionRunning && !g_bAcceptThreadProposal.load()) {
            if (m_problem.m_bBruteForce)
                bAccept = false;
            else
                bAccept = SolvingHost().AskYesNo(
                    CaptionQuestionText(),
                    std::string(GetLangText("Silnik chce wymusić inną liczbę wątków (",
                                            "Engine wants to force a different number of threads (",
                                            "Двигун хоче форсувати різну кількість потоків ("))
                        + std::to_string(-m_answer)
                        + std::string(GetLangText("). Czy akceptujesz?", "). Do you accept it?", "). Ви приймаєте? ")));
        }
        if (m_args.m_pNotCountedMs)
            *m_args.m_pNotCountedMs += platform::GetTickCount64() - askStart;
        return bAccept;
    }

    // After the attempts: a failed search refused, else the result kept,
    // stored in the solved-problems record, set up for display and written
    // out.
    TMoveVector Conclude()
    {
        // A search that failed leaves no verdict: what it found or did not find
        // is neither shown nor stored.
        if (m_problem.m_bSearchFailed.load())
            throw ChessException(GetLangText("Poszukiwanie nie powiodło się: brak wyniku.",
                                             "The search failed: there is no result.",
                                             "Пошук не вдався: результату немає."));
        uint64_t tEnd = platform::GetTickCount64();
        m_problem.m_FoundSolutions.Assign(m_result);
        if (m_args.m_pNotCountedMs)
            tEnd -= std::min(tEnd, m_args.m_pNotCountedMs->load());
        if (m_answer == SR_REQUIRED_HEURISTICS_MISSING) {
            // Nothing is recorded of a solve that could not run, but a
            // console run still gives its memory back.
            if (!m_args.m_bWithWindow)
                ReleaseConsoleMemory();
            return TMoveVector(true);
        }
        const uint64_t ms = tEnd > m_nStart ? tEnd - m_nStart : 0;
        StoreSolvedProblemRecord(ms);
        MakeKeyMoveNode();
        if (m_args.m_pElapsedMs)
            *m_args.m_pElapsedMs = ms;
        if ((m_args.m_bWithWindow && !m_args.m_bRegressionRunning) || m_problem.m_byHybridPhase == 1)
            return m_result;
        // The answers belong to this problem's positions: the next problem
        // starts from its own file.
        ClearTablebaseCache();
        WriteResultLine(ms);
        if (!m_args.m_bWithWindow)
            ReleaseConsoleMemory();
        return m_result;
    }

    // A console run gives back what the solve held, so that the
    // next problem of a collection starts with the memory free.
    void ReleaseConsoleMemory()
    {
        if (m_problem.m_TempRegister)
            m_problem.m_TempRegister->Clear(0, false);
        TGlobalRegisterManager::Instance().ReleaseAll(false);
    }

    // The solved-problems record of a searched answer, unless a stop cut it
    // short (a multithreaded first-solution solve that found its key is stored
    // even then).
    void StoreSolvedProblemRecord(uint64_t ms)
    {
        const TChessboard& startBoard = *m_problem.GetStartBoard();
        if (m_bFromRecord || !m_problem.m_Register || startBoard.m_shPliesAtRoot < 13 || m_problem.m_bLineSkipped.load())
            return;
        const bool bStopped = m_problem.m_nCommand.load() == CMD_STOP;
        if (bStopped && !(m_problem.m_byThreads > 1 && !m_result.Empty() && (m_problem.m_byMode & MODE_FIRST_SOLUTION)))
            return;
        const int16_t plies = startBoard.m_shPliesAtRoot;
        if (m_problem.m_byMode & MODE_FIRST_SOLUTION)
            StoreSingleSolution(*m_problem.m_Register, m_result.Empty() ? nullptr : &m_result[0], plies,
                                static_cast<uint32_t>(ms));
        else
            StoreAllSolutions(*m_problem.m_Register, m_result.m_Moves, plies, static_cast<uint32_t>(ms));
    }

    // The node after the first key, for the solution display.
    void MakeKeyMoveNode()
    {
        if (m_result.Empty())
            return;
        if (m_args.m_bUseSolvedProblemsDB) {
            TChessboard& startBoard = *m_problem.GetStartBoard();
            startBoard.m_heurParams = ComputeHeurParams(startBoard);
        }
        TChessboard& keyNode = CopyToChildSlot(*m_problem.GetStartBoard());
        TMove key = m_result[0];
        if (keyNode.MakeWhiteMoveChecked(key))
            m_problem.m_pKeyMoveNode = &keyNode;
    }

    // The result line, to the regression log or standard output.
    void WriteResultLine(uint64_t ms)
    {
        TChessProblem& problem = m_problem;
        TResultLineInput in;
        in.m_sThreadsText = GetThreadsText(problem.m_byMode, problem.m_byBoardThreads, problem.m_byLevels);
        in.m_nNumber = problem.GetNumber();
        in.m_sTag = " M" + std::to_string(m_args.m_bRegressionRunning || m_problem.m_bMirroredRun ? m_byMirrorTag : 0);
        in.m_nMs = ms;
        in.m_nOptions = problem.m_nOptions;
        if (problem.m_nOptions & OPT_EXPECTEDSORTWHITEMOVES)
            in.m_sExpectedSortFailure = problem.CheckExpectedSortWhiteMoves();
        in.m_bHasMainVariant = m_pMain != nullptr;
        in.m_bHasExpectedKey = m_bExpectedKey;
        in.m_ExpectedKey = m_expectedKey;
        in.m_Found = m_result.m_Moves;
        in.m_Answer = problem.m_Answer.m_Moves;
        // A time limit that ran out is reported on its own line; only the user's
        // stop leaves the result without a verdict.
        in.m_bStopped = problem.m_bStopRequested.load() != 0 && !(m_args.m_pbTimedOut && m_args.m_pbTimedOut->load());
        in.m_bLineSkipped = problem.m_bLineSkipped.load() != 0;
        const std::string line = FormatResultLine(in, *problem.GetStartBoard());
        const bool bAsExpected =
            !m_result.Empty() && !in.m_bLineSkipped && ResultMatches(in) && in.m_sExpectedSortFailure.empty();
        if (m_args.m_pbAsExpected)
            *m_args.m_pbAsExpected = bAsExpected;
        if (m_args.m_bRegressionRunning && !bAsExpected)
            g_nRegressionFailures.fetch_add(1);
        if (m_args.m_pResultLine)
            *m_args.m_pResultLine = line;
        if (m_args.m_bRegressionRunning) {
            if (!m_args.m_fnResultReady || m_args.m_fnResultReady(problem.GetNumber()))
                AppendRegressionTestLog(line);
        } else {
            WriteProblemOutput(line);
        }
    }

    TChessProblem& m_problem;
    const TSolveProblemArgs& m_args;
    const TVariant* m_pMain;
    TMoveVector m_result{true};
    bool m_bExpectedKey = false;
    TMove m_expectedKey{};
    uint8_t m_byMirrorTag = 0;
    uint8_t m_byForcedThreads = 0;
    uint64_t m_nStart = 0;
    bool m_bFromRecord = false;
    TSearchResult m_answer = SR_NO_MATE;
};

} // namespace

TMoveVector SolveProblem(TChessProblem& problem, const TSolveProblemArgs& args)
{
    if (const std::string refusal = problem.UnsupportedStipulationText(); !refusal.empty())
        throw ChessException(refusal);
    TRestoreOnExit<uint32_t> requiredHeuristics(problem.m_nRequiredHeuristics, args.m_nRequiredHeuristics);
    TRestoreAtomicOnExit<uint8_t> solveRunning(problem.m_bSolveRunning, 1);
    return TProblemSolve(problem, args).Run();
}
