#include "solving/MultithreadedSolve.h"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <memory>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include "board/ChessException.h"
#include "board/NodeStack.h"
#include "board/SideMoves.h"
#include "board/SpecialHeuristics.h"
#include "platform/Thread.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"
#include "problems/SolveSettingsOverride.h"
#include "problems/StartNode.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/heuristics/common/NodeHeuristics.h"
#include "search/main/RootPreparation.h"
#include "search/main/MainMateSearch.h"
#include "search/main/QuickerMates.h"
#include "search/main/RootDriver.h"
#include "search/main/RootMoveTests.h"
#include "search/main/RootSolve.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/short/RegisterProbes.h"
#include "settings/Options.h"
#include "solving/SolvingWorker.h"
#include "solving/ThreadCountProposal.h"

namespace {

constexpr int kMaxWorkers = 64;

void RemoveFound(TMove* moves, uint8_t& count, const TMoveVector& found)
{
    count = static_cast<uint8_t>(RemoveFoundMoves(moves, count, found));
}

// The workers, their records and the driver's wait: everything is given back
// on every way out.
class TWorkerSet {
public:
    explicit TWorkerSet(TMultithreadedChessboard& root) : m_root(root) {}
    ~TWorkerSet()
    {
        if (!m_Threads.empty()) {
            m_root.m_pProblem->Cancel();
            for (platform::TThread& t : m_Threads)
                if (t.IsStarted())
                    t.Join();
        }
        for (TSolveThreadParams* p : m_root.m_ThreadParams)
            DestroySolveThreadParams(p);
        m_root.m_ThreadParams.clear();
    }
    TWorkerSet(const TWorkerSet&) = delete;
    TWorkerSet& operator=(const TWorkerSet&) = delete;

    // False when a thread could not be made; the ones started are stopped.
    bool Start(int nWorkers, size_t nStackSize, int nPriority, TMove* pRootMoves, uint8_t nRootMoves)
    {
        m_root.m_ThreadParams.assign(static_cast<size_t>(nWorkers), nullptr);
        m_Threads.resize(static_cast<size_t>(nWorkers));
        for (int i = 0; i < nWorkers; ++i) {
            auto* pRecord = CloneRootNodeWithContext(new TSolveThreadParams, &m_root);
            m_root.m_ThreadParams[static_cast<size_t>(i)] = pRecord;
            pRecord->m_nThread = static_cast<uint64_t>(i);
            pRecord->m_pNode->m_pProblem = m_root.m_pProblem;
            TSolveState& state = SolveStateOf(*pRecord->m_pNode);
            state.m_nWorkerId = static_cast<int16_t>(i);
            state.m_nLevelThreads = 1;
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
                        RunSolvingWorker(*pRecord);
                        {
                            std::lock_guard<std::mutex> lock(m_mutex);
                            ++m_nEnded;
                        }
                        m_cv.notify_all();
                    },
                    nStackSize);
                if (!bStarted)
                    std::this_thread::sleep_for(std::chrono::milliseconds(1));
            }
            if (!bStarted)
                return false;
            m_Threads[static_cast<size_t>(i)].SetPriority(nPriority);
        }
        return true;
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

private:
    TMultithreadedChessboard& m_root;
    std::vector<platform::TThread> m_Threads;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    size_t m_nEnded = 0; // under m_mutex
};

bool AnyMoveOpen(TMultithreadedChessboard& root)
{
    TCriticalSectionGuard guard(&root.m_cs);
    return std::any_of(root.m_MoveStates.begin(), root.m_MoveStates.end(), [](int8_t s) { return s < 0; });
}

} // namespace

TSearchResult SolveMultithreaded(TChessboard& start, uint16_t plies, TMoveVector& solutions, bool bMayAdjust,
                                 bool bWithWindow)
{
    TMultithreadedChessboard& root = static_cast<TMultithreadedChessboard&>(start);
    TChessProblem& problem = *ProblemOf(root);
    TSolveState& state = SolveStateOf(root);

    problem.LockSpin();
    problem.m_nCommand.store(CMD_RUN);
    problem.UnlockSpin();
    BeginRootSolve(root);
    const TSolveSettingsOverride* pOverride = problem.m_pSettingsOverride;
    TAggregatedTemporaryChessboardRegister* pRegister = problem.m_TempRegister.get();
    if (ClearRegisterOnStartSolving.load() && (!pOverride || pOverride->m_byClearRegister != 0) && pRegister)
        pRegister->Clear(0, false);
    SetTemporaryRegisterHashTableSize(pRegister, TemporaryRegisterHashSize(problem.GetStartBoard()->m_shPliesAtRoot), true);
    problem.ClearFoundSolutions();
    problem.StoreProvenPositions(root);
    root.m_shPliesLeft = static_cast<int16_t>(plies);

    // The first moves.
    TMove moves[MOVE_LIST_SIZE];
    uint8_t count = GenerateWhiteMovesBySquare(root, moves);
    root.m_passState = PASS_HEURISTICS;
    if (plies >= 4) {
        uint8_t nProved = 0;
        TMove proved[MOVE_LIST_SIZE];
        count = NarrowRootMoves(root, moves, count, proved, nProved);
        if (pOverride && pOverride->m_shShortMateDepth != 0)
            problem.m_shShortMateDepth = pOverride->m_shShortMateDepth < 0 ? -1 : static_cast<int16_t>(2 * pOverride->m_shShortMateDepth - 1);
        CountRootPasses(root, bMayAdjust);
        if (nProved) {
            if (RecordPreparedKeys(problem, root, proved, nProved, solutions))
                return SR_MATE;
            RemoveFound(moves, count, solutions);
        }
    }
    if ((problem.m_nRequiredHeuristics & root.m_specialHeuristics) != problem.m_nRequiredHeuristics)
        return SR_REQUIRED_HEURISTICS_MISSING;
    if (plies >= 14 && bMayAdjust && !state.m_bNoFlaggedMovesReturn && !problem.m_bThreadProposalMade) {
        const int proposal = ProposeThreadCount(GatherThreadProposalInput(root, root.m_shThreads, moves, count));
        if (proposal < 0) {
            problem.m_bThreadProposalMade = 1;
            return static_cast<TSearchResult>(proposal);
        }
    }
    problem.m_nSolveStartTick = platform::GetTickCount64();
    SwitchFindForcedMateToExtEdge(root);

    // A first move proved before the workers start: recorded, reported and
    // taken off the list.  True when the solve ends with it.
    const auto recordEarlyKey = [&](const TMove& key) {
        if (RecordRootKey(problem, root, key, solutions))
            return true;
        RemoveFound(moves, count, solutions);
        return false;
    };

    // One-colour play: with Black's bishop traded for a pass the root solve
    // runs once on its own; the root is put back afterwards.
    {
        const TChessboard saved = root;
        if (ApplyOneColourBishopReduction(root)) {
            const TSearchResult reduced =
                SolvePosition(LogMoves.load(), root, plies, &solutions, {.m_bFinalCallback = true});
            static_cast<TChessboard&>(root) = saved;
            if (reduced == SR_MATE) {
                if ((problem.m_byMode & MODE_FIRST_SOLUTION) || problem.StopsAfterSolutions(solutions.Size()))
                    return SR_MATE;
                RemoveFound(moves, count, solutions);
            }
        }
    }

    // A first move whose position the register already knows as a mate.
    if (!(ClearRegisterOnStartSolving.load() && !problem.m_bPrecalcMode.load())) {
        for (uint8_t i = 0; i < count;) {
            TChessboard& child = CopyToChildSlot(root);
            TMove move = moves[i];
            if (child.MakeWhiteMove(move) && ProbeRegistersAtNode(child) >= 1) {
                if (recordEarlyKey(moves[i]))
                    return SR_MATE;
                continue;
            }
            ++i;
        }
    }
    // The deep-node precheck of a long problem.
    if (plies > 20) {
        TMove key = NO_MOVE;
        if (PrecheckDeepNode(root, &key)) {
            if (!key.IsNoMove() && recordEarlyKey(key))
                return SR_MATE;
        }
    }
    TSearchResult result = solutions.Empty() ? SR_NO_MATE : SR_MATE;
    problem.m_fProgress.store(0.0f);
    ReportProgress(root);
    if (count == 0 || problem.m_nCommand.load() >= CMD_STOP)
        return result;

    // The work table.
    const int nWorkers = std::clamp<int>(root.m_shThreads, 1, kMaxWorkers);
    if (nWorkers <= 1)
        problem.m_byLevels = 1;
    {
        TCriticalSectionGuard guard(&root.m_cs);
        root.m_FirstMoves.Clear();
        root.m_MoveStates.assign(count, FIRST_MOVE_NOT_STARTED);
        root.m_MoveWorkers.assign(count, 0);
        root.m_MoveAttempts.assign(count, 0);
        for (uint8_t i = 0; i < count; ++i)
            root.m_FirstMoves.m_Moves.push_back(moves[i]);
        root.m_nFirstMoves = count;
        root.m_nNextMove = 0;
        root.m_bFirstMovesPublished = true;
    }
    // Withdrawn once the workers are gone, on every way out.
    struct TWithdrawFirstMoves {
        TMultithreadedChessboard& root;
        ~TWithdrawFirstMoves()
        {
            TCriticalSectionGuard guard(&root.m_cs);
            root.m_bFirstMovesPublished = false;
        }
    } withdraw{root};
    problem.m_byFinishedThreads.store(0);
    problem.m_byFirstMoves = count;

    TWorkerSet workers(root);
    const size_t nStack = std::max<size_t>(1 << 20, static_cast<size_t>(root.m_shPliesAtRoot) * 2048);
    if (!workers.Start(nWorkers, nStack, problem.m_nThreadPriority, moves, count))
        return SR_NO_WORKER_THREADS;

    const bool bAllSolutions = (problem.m_byMode & MODE_ALL_SOLUTIONS) != 0;
    int nSeconds = 0;
    for (size_t nEnded = 0;;) {
        const bool bAllEnded = workers.WaitAWhile(nEnded);
        const size_t nNow = workers.Ended();
        if (nNow == nEnded && !bAllEnded && !bWithWindow) {
            ++nSeconds;
            std::fprintf(stderr, "%u%s... %d sec(s)...     \r", problem.GetNumber(), problem.m_bMirroredRun ? "(m)" : "",
                         nSeconds);
        }
        nEnded = nNow;
        if (bAllEnded)
            break;
        bool bDone = false;
        if (!bAllSolutions) {
            for (TSolveThreadParams* p : root.m_ThreadParams)
                bDone = bDone || p->m_nResult.load() == 1;
        } else {
            bDone = !AnyMoveOpen(root);
        }
        if (bDone)
            break;
    }
    problem.Cancel();
    workers.JoinAll();
    if (!bAllSolutions) {
        for (TSolveThreadParams* p : root.m_ThreadParams)
            if (p->m_nResult.load() == 1 && !p->m_FoundMoves.Empty()) {
                solutions.AddUnique(p->m_FoundMoves[0]);
                result = SR_MATE;
                break;
            }
    } else {
        for (TSolveThreadParams* p : root.m_ThreadParams)
            for (const TMove& m : p->m_FoundMoves.m_Moves) {
                solutions.AddUnique(m);
                result = SR_MATE;
            }
    }
    if (problem.m_pfnFoundMove)
        problem.m_pfnFoundMove(moves[0].AsWord(), nullptr, static_cast<int32_t>(problem.GetNumber()), nullptr, 0);
    return result;
}
