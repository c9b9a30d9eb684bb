#include "search/main/RootWorkers.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <new>
#include <thread>
#include <vector>

#include "board/node/ChessException.h"
#include "board/node/SpecialHeuristics.h"
#include "board/nodetests/EndgameMaterial.h"
#include "platform/Thread.h"
#include "platform/Ticks.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/main/RootDriver.h"
#include "search/main/RootFirstMove.h"
#include "search/main/SingleQueenMate.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "settings/Options.h"
#include "board/nodetests/PrecalculatedTableProbe.h"
#include "board/makers/HeurParams.h"

TSolveThreadParams* CloneRootNodeWithContext(TSolveThreadParams* pRecord, const TChessboard& root,
                                             TFirstMoveTable* pTable)
{
    pRecord->m_FoundMoves.Clear();
    pRecord->m_FoundMoves.m_bUnique = 0;
    // The node part only: the first-move table stays with the root.
    auto pNode = std::make_unique<TChessboard>(root);
    AttachClonedSearchContext(*pNode, root);
    pRecord->m_pNode = pNode.release();
    pRecord->m_pRoot = &root;
    pRecord->m_pTable = pTable;
    pRecord->m_nResult.store(0);
    return pRecord;
}

std::atomic<bool> g_bRefuseWorkerArrays{false};

void DestroySolveThreadParams(TSolveThreadParams* pRecord)
{
    if (!pRecord)
        return;
    if (pRecord->m_pNode) {
        pRecord->m_pNode->ReleaseSearchContext();
        delete pRecord->m_pNode;
    }
    delete pRecord;
}

namespace {

// The commands between two first moves: a stop ends the worker (true), a
// pause holds it, a jump has no meaning between first moves and is taken
// back to the command it interrupted.  A stop that meanwhile replaced the
// jump and is meant for another worker is waited out.
bool ObeyCommands(TSearchProblem& problem, const TSolveState& state, int16_t id)
{
    if (!problem.CommandAppliesTo(id))
        return false;
    if (problem.m_nCommand.load() == CMD_JUMP) {
        // A jump for every worker is left standing a while, so that the
        // workers deep in their searches see it before it is taken back.
        if (problem.m_shSelector.load() == ALL_WORKERS)
            std::this_thread::sleep_for(std::chrono::milliseconds(500));
        for (;;) {
            problem.LockSpin();
            const uint8_t nCommand = problem.m_nCommand.load();
            // Only the jump itself is taken back: a run or a pause standing
            // by now was given after another worker took it back.
            if (nCommand == CMD_JUMP) {
                problem.m_shSelector.store(problem.m_shSavedSelector);
                problem.m_nCommand.store(static_cast<uint8_t>(problem.m_wSavedCommand));
            }
            const bool bGoOn = nCommand < CMD_STOP || problem.StopAppliesTo(id) || state.m_nAbortLevel.Get() >= 2;
            problem.UnlockSpin();
            if (bGoOn)
                break;
            std::this_thread::yield();
        }
        return problem.StopAppliesTo(id);
    }
    WaitWhilePaused(problem, id);
    return problem.StopAppliesTo(id);
}

// A small ending in which both sides have pawns about to promote while the
// black king stands off the edge: once its heuristics are used up the worker
// gives the other workers a second before its pass without heuristics.
bool IsPromotionRaceEnding(const TChessboard& node)
{
    int white = 0, black = 0;
    for (int s = 0; s < 64; ++s) {
        const TPieceCode piece = node.m_squares[s];
        if (piece == WHITE_PAWN && SquareRank(s) >= 6)
            ++white;
        else if (piece == BLACK_PAWN && SquareRank(s) <= 1)
            ++black;
    }
    // Seven men with the kings.
    return endgame_material::AllMen(node) + 2 <= 7 && node.BlackKingEdgeDistance() != 0 && white > 0 && black > 0 &&
           white + black >= 2;
}

// One worker's run over the table, step by step.
class TRootWorker {
public:
    explicit TRootWorker(TSolveThreadParams& record)
        : m_record(record), m_node(*record.m_pNode), m_table(*record.m_pTable), m_problem(*m_node.m_pProblem),
          m_state(SolveStateOf(m_node)), m_nId(m_state.m_nWorkerId),
          m_bLog(LogMoves.load())
    {
    }

    void Run()
    {
        const TRunningRootSolve running;
        if (m_node.m_shPliesLeft == m_node.m_shPliesAtRoot)
            m_state.m_pRootBoard = &m_node;
        m_nStartMask = m_node.m_specialHeuristics;
        m_record.m_nResult.store(0);
        UpdatePrecalcMark(m_node, TPrecalcMarkRule::Worker);
        m_state.m_nMaskAtRelaxation = m_node.m_specialHeuristics;
        if (!TakesSingleQueenTrials(m_node) || !RunSingleQueenPhase()) {
            UseHeuristicsKey(m_problem, m_node);
            if (m_node.m_passState == PASS_FINAL)
                m_problem.m_bPassWithoutHeuristics.store(1);
            RunMoves();
            if (m_record.m_nResult.load() != 1)
                m_record.m_nResult.store(m_bMate ? 1 : 2);
        }
        m_state.CloseLogFile();
        // The worker's per-ply tables go back to their start values and the
        // driver's per-move vectors are no longer its own.
        m_state.ResetPerPlyTables();
        m_problem.m_byFinishedThreads.fetch_add(1);
        // A stop the worker's search claimed for itself is given back as
        // the worker ends, so that the other workers are not held by it.
        ReleaseStopClaim(m_state, m_problem);
    }

private:
    // Under SH_SINGLEQUEENMATE the worker first tries its share of the
    // queen's moves against each candidate square.  The proved first moves
    // are added to the worker's found moves; true when the worker ends with
    // them (the node's mask then stays as it was).  In the all-solutions mode
    // they are closed in the table and the main loop goes on for the rest:
    // the queen's search proves only mates on its candidate squares, so
    // other keys may remain.  Otherwise, and when nothing is proved, the
    // switch is dropped for the main loop.
    bool RunSingleQueenPhase()
    {
        UseHeuristicsKey(m_problem, m_node);
        const uint32_t maskOnEntry = m_node.m_specialHeuristics;
        const bool bProved = RunSingleQueenTrials(m_node, [&](uint8_t i) {
            m_state.m_vFoundMoves.Clear();
            const int8_t r = FindSingleQueenMateRoot(m_node, i != 0);
            DropHeuristicsKey(m_problem, m_node);
            // An answer of 1 that names no move (the mate in one read at the
            // node itself) proves no key: ending on it would claim a mate
            // and hand the driver nothing to report.
            return r == 1 && !m_state.m_vFoundMoves.Empty();
        });
        if (!bProved)
            return false;
        for (const TMove& move : m_state.m_vFoundMoves.m_Moves)
            m_record.m_FoundMoves.AddUnique(move);
        m_record.m_nResult.store(1);
        if (!(m_problem.m_byMode & MODE_ALL_SOLUTIONS)) {
            m_node.m_specialHeuristics = maskOnEntry;
            m_node.m_heurParams = ComputeHeurParams(m_node);
            return true;
        }
        if (m_problem.m_bStopRelaxHeuristicsOnFirstSolution)
            m_problem.SetSolutionFound();
        for (const TMove& move : m_state.m_vFoundMoves.m_Moves)
            if (m_table.CloseProved(move))
                m_problem.OnSolutionFound(move, m_node, TKeyAnnouncement::WithDescription);
        m_node.m_specialHeuristics = maskOnEntry & ~SH_SINGLEQUEENMATE;
        m_node.m_heurParams = ComputeHeurParams(m_node);
        return false;
    }

    // The main loop: take a move, reach its level, search it.
    void RunMoves()
    {
        bool bSameMoveAllowed = LetAnalyzeTheSameMoveInTwoThreads.load();
        for (;;) {
            TTakenFirstMove taken;
            if (!m_table.Take(m_nLevel, bSameMoveAllowed, taken))
                break;
            if (taken.m_bLast && m_problem.m_bPassWithoutHeuristics.load())
                m_problem.m_bLastFirstMove.store(1);
            bSameMoveAllowed = LetAnalyzeTheSameMoveInTwoThreads.load();
            if (!CatchUpWithLevel(taken)) {
                m_table.GiveBack(taken.m_nIndex);
                bSameMoveAllowed = false;
                continue;
            }
            if (m_node.m_passState == PASS_FINAL && !m_state.m_bFinalPass)
                break;
            if (ObeyCommands(m_problem, m_state, m_nId))
                break;
            if (!WaitWhileAhead(taken.m_nIndex))
                break;
            if (SearchTakenMove(taken.m_nIndex, taken.m_move))
                break;
        }
    }

    // Relaxes the worker's heuristics up to the pass level the move has
    // reached; false when the heuristics are used up and another worker is
    // on the move, which the worker then gives back.
    bool CatchUpWithLevel(const TTakenFirstMove& taken)
    {
        while (m_nLevel < taken.m_nAttempts) {
            DropHeuristicsKey(m_problem, m_node);
            ++m_nLevel;
            if (m_state.m_bLetRelaxHeuristics && (m_nStartMask & SH_SEASNAKE))
                WaitForFirstSearchesOfOthers();
            // Once a key has stopped the relaxation, the next level is the
            // pass without heuristics: searching the move again under the
            // same mask would leave it open for ever.
            TRootRelaxation step;
            const bool bRelaxationStopped = m_problem.m_bRelaxationStopped.load();
            if (bRelaxationStopped) {
                m_node.m_specialHeuristics = 0;
                m_node.m_heurParams = ComputeHeurParams(m_node);
                m_node.m_passState = PASS_FINAL;
            } else {
                step = RelaxRootHeuristics(m_node);
                if (step.m_bTimeDependent)
                    CountTimeDependentPass(m_problem, m_node, true);
            }
            if (step.m_bRelaxed) {
                m_state.m_nMaskAtRelaxation = m_node.m_specialHeuristics;
                UseHeuristicsKey(m_problem, m_node);
            } else {
                if (!bRelaxationStopped && IsPromotionRaceEnding(m_node))
                    std::this_thread::sleep_for(std::chrono::milliseconds(1000));
                m_problem.m_bPassWithoutHeuristics.store(1);
                if (taken.m_nOthers > 0)
                    return false;
            }
        }
        return true;
    }

    // Under the sea-snake switch the workers relax their heuristics level by
    // level together: a worker waits while an open move is still in its
    // first searches, unless a stop, or a jump above the whole solve,
    // reaches it meanwhile.
    void WaitForFirstSearchesOfOthers()
    {
        while (GetMinimumThreadDepth(m_table) == 0) {
            m_problem.LockSpin();
            const bool bLeave = m_problem.JumpOrStopAppliesTo(m_nId) &&
                                (m_problem.m_nCommand.load() == CMD_STOP || m_problem.m_wJumpLevel > m_problem.m_wPlies);
            m_problem.UnlockSpin();
            if (bLeave)
                return;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    // Under the run's thread bound a worker about to search move k ahead of
    // the others (more than one pass ahead, or behind the window of moves
    // listed before k that other workers search at its pass or an earlier
    // one) waits while a level of those searches could take its thread, and
    // its thread goes to that level meanwhile; it takes the thread back once
    // the bound has room again.  With no such level it goes on: a search
    // that runs in the first-move scheduler's slots, one at a time, has no
    // use for the thread, which would stand idle.  False when a stop reaches
    // it.
    bool WaitWhileAhead(size_t k)
    {
        const auto levelWantsThread = [&] { return m_problem.MayLevelTakeAThread(platform::GetTickCount64()); };
        if (m_problem.m_byThreadBound == 0 || !levelWantsThread() || !m_table.BeginWait(m_nLevel, k))
            return true;
        m_problem.m_nWaitingRootThreads.fetch_add(1);
        bool bStopped = false;
        while (!(bStopped = m_problem.StopAppliesTo(m_nId)) && m_table.KeepsWaiting(m_nLevel, k) && levelWantsThread())
            std::this_thread::sleep_for(std::chrono::milliseconds(2));
        m_table.EndWait();
        while (!bStopped && !m_problem.ResumeWaitingRootThread()) {
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
            bStopped = m_problem.StopAppliesTo(m_nId);
        }
        if (bStopped)
            m_problem.m_nWaitingRootThreads.fetch_sub(1);
        return !bStopped;
    }

    // Searches move k at the worker's level and closes it; true when the
    // worker ends with the mate it proved.
    bool SearchTakenMove(size_t k, const TMove& move)
    {
        const int8_t failed = m_node.m_passState == PASS_FINAL ? FIRST_MOVE_NO_MATE : FIRST_MOVE_OPEN;
        TMove made = move;
        const int index = static_cast<int>(k);
        const TRootMoveOutcome outcome = m_bLog ? TryRootFirstMove<true>(m_node, made, index, false, kRootWorkerMoveRules)
                                                : TryRootFirstMove<false>(m_node, made, index, false, kRootWorkerMoveRules);
        // Whether a stop cut the search short is read before a claim the
        // search made for this worker is given back: a stop from outside
        // stays.
        const bool bStopped = m_problem.StopAppliesTo(m_nId);
        if (outcome.m_step == TRootMoveStep::PROVED || outcome.m_step == TRootMoveStep::SEARCHED)
            ReleaseStopClaim(m_state, m_problem);
        switch (outcome.m_step) {
        case TRootMoveStep::PROVED:
            if (RecordMate(k, move))
                return true;
            ReportProgress(m_node);
            break;
        case TRootMoveStep::SEARCHED:
            if (!bStopped) {
                const TSearchResult r = outcome.m_nResult;
                m_table.Close(k, r < 0 && m_node.m_passState != PASS_FINAL ? static_cast<int8_t>(r)
                                                                           : static_cast<int8_t>(FIRST_MOVE_NO_MATE));
            } else {
                // A stopped search proves nothing: the move stays open.
                m_table.Close(k, FIRST_MOVE_OPEN);
            }
            ReportProgress(m_node);
            break;
        case TRootMoveStep::REFUSED:
            m_table.Close(k, FIRST_MOVE_NO_MATE);
            break;
        case TRootMoveStep::REJECTED:
            // The pre-tests' heuristics are relaxed before the move is
            // searched again.
        case TRootMoveStep::FORCED_MATE_OPEN:
            // The move waits for a pass without the switch.
        case TRootMoveStep::SKIPPED:
        case TRootMoveStep::OUTSIDE_MOVE_SET:
        case TRootMoveStep::DECIDED:
        case TRootMoveStep::QUICK_OPEN:
            // (A worker's moves are open, and it has no quick pass.)
            m_table.Close(k, failed);
            break;
        }
        // Every move the loop took counts towards the progress, searched or not.
        m_problem.CountFirstMoveTried();
        return false;
    }

    // A proved first move goes into the table and the worker's moves; true
    // when the worker ends with it.
    bool RecordMate(size_t k, const TMove& move)
    {
        m_bMate = true;
        m_record.m_FoundMoves.AddUnique(move);
        m_table.Close(k, FIRST_MOVE_MATE);
        m_problem.StoreWatchedPosition(m_node);
        if (m_problem.m_byMode & MODE_FIRST_SOLUTION) {
            m_record.m_nResult.store(1);
            return true;
        }
        if (m_problem.m_bStopRelaxHeuristicsOnFirstSolution)
            m_problem.SetSolutionFound();
        m_problem.OnSolutionFound(move, m_node, TKeyAnnouncement::WithDescription);
        return false;
    }

    TSolveThreadParams& m_record;
    TChessboard& m_node;
    TFirstMoveTable& m_table;
    TSearchProblem& m_problem;
    TSolveState& m_state;
    const int16_t m_nId;
    // With the moves log on, each worker writes its own log.
    const bool m_bLog;
    uint8_t m_nLevel = 0;
    uint32_t m_nStartMask = 0;
    bool m_bMate = false;
};

// The workers' threads and records, and the driver's wait: everything is
// given back on every way out.
class TWorkerThreads {
public:
    TWorkerThreads(TChessboard& root, TFirstMoveTable& table) : m_root(root), m_table(table) {}
    ~TWorkerThreads()
    {
        if (!m_Threads.empty()) {
            m_root.m_pProblem->Cancel();
            JoinAll();
        }
        for (TSolveThreadParams* pRecord : m_Records)
            DestroySolveThreadParams(pRecord);
    }
    TWorkerThreads(const TWorkerThreads&) = delete;
    TWorkerThreads& operator=(const TWorkerThreads&) = delete;

    // False when a thread could not be made; the ones started are stopped.
    // Throws ChessException "Out of memory." when the workers' arrays cannot
    // be made: no thread has started then.
    bool Start(const TRootWorkersOptions& options, TMove* pRootMoves, uint8_t nRootMoves)
    {
        const int nWorkers = options.m_nWorkers;
        AllocateArrays(static_cast<size_t>(nWorkers));
        for (int i = 0; i < nWorkers; ++i) {
            auto pFresh = std::make_unique<TSolveThreadParams>();
            TSolveThreadParams* pRecord = CloneRootNodeWithContext(pFresh.get(), m_root, &m_table);
            m_Records.push_back(pFresh.release());
            pRecord->m_nThread = static_cast<uint64_t>(i);
            pRecord->m_pNode->m_pProblem = m_root.m_pProblem;
            TSolveState& state = SolveStateOf(*pRecord->m_pNode);
            state.m_nWorkerId = static_cast<int16_t>(i);
            state.m_nLevelThreads = static_cast<uint8_t>(nWorkers);
            state.m_nSolveThreads = static_cast<uint8_t>(nWorkers);
            // The copied moves log is the root's: each worker opens its own.
            state.SetLogFile(nullptr, -1);
            const int16_t plies = pRecord->m_pNode->m_shPliesLeft;
            state.m_PlyMoveCount[plies].store(nRootMoves);
            state.m_PlyMoveList[plies].store(pRootMoves);
            bool bStarted = false;
            for (int attempt = 0; attempt < 10 && !bStarted; ++attempt) {
                bStarted = m_Threads[static_cast<size_t>(i)].Start(
                    [this, pRecord] {
                        // A failure of one worker's search fails the solve:
                        // it is kept for the driver's thread, and the others
                        // are stopped.  Escaping the thread it would end the
                        // program.
                        try {
                            RunRootWorker(*pRecord);
                        } catch (...) {
                            KeepFailure(std::current_exception());
                        }
                        {
                            std::lock_guard<std::mutex> lock(m_mutex);
                            ++m_nEnded;
                        }
                        m_cv.notify_all();
                    },
                    options.m_nStackSize);
                if (!bStarted)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!bStarted)
                return false;
            m_Threads[static_cast<size_t>(i)].SetPriority(options.m_nPriority);
        }
        return true;
    }

    // Waits until a mate ends the search (all solutions: until no move is
    // open) or every worker has ended, then stops and joins them all.
    void Wait(const TRootWorkersOptions& options)
    {
        const bool bAllSolutions = (m_root.m_pProblem->m_byMode & MODE_ALL_SOLUTIONS) != 0;
        for (size_t nEnded = 0;;) {
            const bool bAllEnded = WaitAWhile(nEnded);
            const size_t nNow = Ended();
            if (nNow == nEnded && !bAllEnded && options.m_fnQuietSecond)
                options.m_fnQuietSecond();
            nEnded = nNow;
            if (bAllEnded || (options.m_fnTimeUp && options.m_fnTimeUp()))
                break;
            const bool bDone = bAllSolutions ? !m_table.AnyOpen()
                                             : std::any_of(m_Records.begin(), m_Records.end(),
                                                           [](const auto& p) { return p->m_nResult.load() == 1; });
            if (bDone)
                break;
        }
        m_root.m_pProblem->Cancel();
        JoinAll();
    }

    // The first failure a worker's search threw, thrown again here, on the
    // driver's thread, once every worker has ended.
    void ThrowKeptFailure()
    {
        std::exception_ptr failure;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            failure = m_failure;
        }
        if (failure)
            std::rethrow_exception(failure);
    }

    // The first worker's first key, or in the all-solutions mode every
    // worker's keys; SR_MATE when there is one.
    TSearchResult CollectKeys(TMoveVector& solutions) const
    {
        TSearchResult result = SR_NO_MATE;
        if (!(m_root.m_pProblem->m_byMode & MODE_ALL_SOLUTIONS)) {
            for (const auto& p : m_Records)
                if (p->m_nResult.load() == 1 && !p->m_FoundMoves.Empty()) {
                    solutions.AddUnique(p->m_FoundMoves[0]);
                    return SR_MATE;
                }
            return result;
        }
        for (const auto& p : m_Records)
            for (const TMove& m : p->m_FoundMoves.m_Moves) {
                solutions.AddUnique(m);
                result = SR_MATE;
            }
        return result;
    }

private:
    void AllocateArrays(size_t nWorkers)
    {
        try {
            if (g_bRefuseWorkerArrays.load())
                throw std::bad_alloc();
            m_Threads.resize(nWorkers);
            m_Records.reserve(nWorkers);
        } catch (const std::bad_alloc&) {
            // Threads that were never started need no stop on the way out.
            m_Threads.clear();
            throw ChessException("Out of memory.");
        }
    }

    // Waits up to a second for a worker to end; true when all have ended.
    bool WaitAWhile(size_t nEndedBefore)
    {
        std::unique_lock<std::mutex> lock(m_mutex);
        m_cv.wait_for(lock, std::chrono::seconds(1), [&] { return m_nEnded != nEndedBefore; });
        return m_nEnded == m_Threads.size();
    }
    size_t Ended()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_nEnded;
    }
    void JoinAll()
    {
        for (platform::TThread& t : m_Threads)
            if (t.IsStarted())
                t.Join();
    }

    TChessboard& m_root;
    TFirstMoveTable& m_table;
    std::vector<TSolveThreadParams*> m_Records; // owned, freed by DestroySolveThreadParams
    std::vector<platform::TThread> m_Threads;
    void KeepFailure(std::exception_ptr failure)
    {
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            if (!m_failure)
                m_failure = failure;
        }
        m_root.m_pProblem->Cancel();
    }

    std::mutex m_mutex;
    std::condition_variable m_cv;
    size_t m_nEnded = 0;            // under m_mutex
    std::exception_ptr m_failure;   // under m_mutex
};

} // namespace

void RunRootWorker(TSolveThreadParams& worker)
{
    TRootWorker(worker).Run();
}

TSearchResult RunRootWorkers(TChessboard& root, TFirstMoveTable& table, TMove* moves, uint8_t count,
                             TMoveVector& solutions, const TRootWorkersOptions& options)
{
    table.Publish(moves, count);
    // Withdrawn once the workers are gone, on every way out.
    struct TWithdraw {
        TFirstMoveTable& table;
        ~TWithdraw() { table.Withdraw(); }
    } withdraw{table};
    TWorkerThreads workers(root, table);
    if (!workers.Start(options, moves, count))
        return SR_NO_WORKER_THREADS;
    workers.Wait(options);
    workers.ThrowKeptFailure();
    return workers.CollectKeys(solutions);
}
