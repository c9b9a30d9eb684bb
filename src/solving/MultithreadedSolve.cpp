#include "solving/MultithreadedSolve.h"

#include <algorithm>
#include <cstdio>
#include <optional>

#include "board/movegen/SideMoves.h"
#include "board/node/ChessException.h"
#include "board/node/NodeStack.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "platform/Thread.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"
#include "problems/SolveSettingsOverride.h"
#include "problems/StartNode.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/main/RootPreparation.h"
#include "search/main/QuickerMates.h"
#include "search/main/RootDriver.h"
#include "search/main/RootMoveTests.h"
#include "search/main/RootSolve.h"
#include "search/main/RootWorkers.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/ShownPlyEntry.h"
#include "search/short/RegisterProbes.h"
#include "settings/Options.h"
#include "solving/SolveWatchdog.h"
#include "solving/ThreadCountProposal.h"

namespace {

constexpr int kMaxWorkers = 64;

// The session around the workers of a multithreaded solve: the root is
// prepared once (register, root list, proved keys, proposal, one-colour
// play, the register's and the precheck's keys), then the search's workers
// share the first moves that are left.
class TMultithreadedSession {
public:
    TMultithreadedSession(TChessboard& start, uint16_t plies, TMoveVector& solutions, bool bMayAdjust, bool bWithWindow,
                          std::atomic<bool>* pbTimedOut)
        : m_root(static_cast<TMultithreadedChessboard&>(start)), m_problem(*ProblemOf(m_root)),
          m_state(SolveStateOf(m_root)), m_wPlies(plies), m_solutions(solutions), m_bMayAdjust(bMayAdjust),
          m_bWithWindow(bWithWindow), m_pbTimedOut(pbTimedOut)
    {
    }

    TSearchResult Run()
    {
        PrepareRoot();
        m_nStartTick = platform::GetTickCount64();
        if (const std::optional<TSearchResult> early = PrepareRootMoves())
            return *early;
        m_problem.m_nSolveStartTick = platform::GetTickCount64();
        KeepOneLevelForQueenAgainstRook();
        SwitchFindForcedMateToExtEdge(m_root);
        // The root's entry shows the first moves left while the session runs.
        const TShownPlyEntry shownRoot(m_state, m_wPlies);
        m_bRootShown = true;
        ShowRootList();
        if (const std::optional<TSearchResult> early = ProveBeforeWorkers())
            return *early;
        TSearchResult result = m_solutions.Empty() ? SR_NO_MATE : SR_MATE;
        m_problem.m_fProgress.store(0.0f);
        // The workers start from a root on which no move has been made.
        m_root.m_kingFlags |= KF_FRESH;
        ReportProgress(m_root);
        if (m_nCount == 0 || m_problem.m_nCommand.load() >= CMD_STOP)
            return result;
        const TSearchResult searched = RunWorkers();
        if (searched == SR_NO_WORKER_THREADS)
            return searched;
        if (searched == SR_MATE)
            result = SR_MATE;
        m_problem.OnSolveEnd(m_moves[0]);
        return result;
    }

private:
    // The control, the statistics, the register.
    void PrepareRoot()
    {
        m_problem.LockSpin();
        m_problem.m_nCommand.store(CMD_RUN);
        m_problem.UnlockSpin();
        BeginRootSolve(m_root);
        TAggregatedTemporaryChessboardRegister* pRegister = m_problem.m_TempRegister.get();
        if (ClearRegisterOnStartSolving.load() && !m_problem.KeepsRegisterAtStart() && pRegister)
            pRegister->Clear(0, false);
        SetTemporaryRegisterHashTableSize(pRegister, TemporaryRegisterHashSize(m_problem.GetStartBoard()->m_shPliesAtRoot),
                                          true);
        m_problem.ClearFoundSolutions();
        m_problem.StoreProvenPositions(m_root);
        m_root.m_shPliesLeft = static_cast<int16_t>(m_wPlies);
    }

    // The first moves, narrowed and with the keys the preparation proved taken
    // off; the required heuristics; the proposal of another thread count.
    std::optional<TSearchResult> PrepareRootMoves()
    {
        m_nCount = GenerateWhiteMovesBySquare(m_root, m_moves);
        m_root.m_passState = PASS_HEURISTICS;
        if (m_wPlies >= 4) {
            uint8_t nProved = 0;
            TMove proved[MOVE_LIST_SIZE];
            m_nCount = NarrowRootMoves(m_root, m_moves, m_nCount, proved, nProved);
            const TSolveSettingsOverride* pOverride = m_problem.m_pSettingsOverride;
            if (pOverride && pOverride->m_shShortMateDepth != 0)
                m_problem.m_shShortMateDepth = pOverride->m_shShortMateDepth < 0
                                                   ? -1
                                                   : static_cast<int16_t>(2 * pOverride->m_shShortMateDepth - 1);
            CountRootPasses(m_root, m_bMayAdjust);
            if (nProved) {
                if (RecordPreparedKeys(m_problem, m_root, proved, nProved, m_solutions))
                    return SR_MATE;
                RemoveFound();
            }
        }
        if ((m_problem.m_nRequiredHeuristics & m_root.m_specialHeuristics) != m_problem.m_nRequiredHeuristics)
            return SR_REQUIRED_HEURISTICS_MISSING;
        if (m_wPlies >= 14 && m_bMayAdjust && !m_state.m_bNoFlaggedMovesReturn && !m_problem.m_bThreadProposalMade) {
            const int proposal = ProposeThreadCount(GatherThreadProposalInput(m_root, m_root.m_shThreads, m_moves, m_nCount));
            if (proposal < 0) {
                m_problem.m_bThreadProposalMade = 1;
                return static_cast<TSearchResult>(proposal);
            }
        }
        return std::nullopt;
    }

    // A lone queen against one free rook: the workers are not split into
    // levels under heuristics in quick mode.
    void KeepOneLevelForQueenAgainstRook()
    {
        const TChessboard& b = m_root;
        if (m_problem.m_byLevels < 2 || b.m_passState >= PASS_FINAL || m_problem.m_bSafeMode || !b.m_pContext)
            return;
        if (b.m_nWhiteQueens != 1 || b.m_nWhiteRooks != 0 || b.m_nWhiteBishops != 0 || b.m_nWhiteKnights != 0)
            return;
        // The black officers the root analysis found shut in do not count.
        const uint8_t* aside = b.m_pContext->Fields().m_rootConfinedGuardedCounts;
        const int free[4] = {b.m_nBlackQueens - aside[0], b.m_nBlackRooks - aside[1], b.m_nBlackBishops - aside[2],
                             b.m_nBlackKnights - aside[3]};
        if (free[0] == 0 && free[1] == 1 && free[2] == 0 && free[3] == 0)
            m_problem.m_byLevels = 1;
    }

    // One-colour play solved on its own, the first moves whose positions the
    // register knows as mates, the deep-node precheck.
    std::optional<TSearchResult> ProveBeforeWorkers()
    {
        if (SolveOneColourPlay())
            return SR_MATE;
        // A first move whose position the register already knows as a mate.
        if (!(ClearRegisterOnStartSolving.load() && !m_problem.m_bPrecalcMode.load())) {
            for (uint8_t i = 0; i < m_nCount;) {
                TChessboard& child = CopyToChildSlot(m_root);
                TMove move = m_moves[i];
                if (child.MakeWhiteMove(move) && ProbeRegistersAtNode(child) >= 1) {
                    if (RecordEarlyKey(m_moves[i]))
                        return SR_MATE;
                    continue;
                }
                ++i;
            }
        }
        if (m_wPlies > 20) {
            TMove key = NO_MOVE;
            if (PrecheckDeepNode(m_root, &key) && !key.IsNoMove() && RecordEarlyKey(key))
                return SR_MATE;
            // The precheck's search line in the root's context is over.
            ReportSearchLineEnded(m_root);
        }
        return std::nullopt;
    }

    // One-colour play: with Black's bishop traded for a pass the root solve
    // runs once on its own; the root is put back afterwards.  True when the
    // solve ends with its keys.
    bool SolveOneColourPlay()
    {
        const TChessboard saved = m_root;
        if (!ApplyOneColourBishopReduction(m_root))
            return false;
        const TSearchResult reduced =
            SolvePosition(LogMoves.load(), m_root, m_wPlies, &m_solutions, {.m_bFinalCallback = true});
        static_cast<TChessboard&>(m_root) = saved;
        if (reduced != SR_MATE)
            return false;
        if ((m_problem.m_byMode & MODE_FIRST_SOLUTION) || m_problem.StopsAfterSolutions(m_solutions.Size()))
            return true;
        RemoveFound();
        return false;
    }

    // A first move proved before the workers start: recorded, reported and
    // taken off the list.  True when the solve ends with it.
    bool RecordEarlyKey(const TMove& key)
    {
        if (RecordRootKey(m_problem, m_root, key, m_solutions))
            return true;
        RemoveFound();
        return false;
    }

    void RemoveFound()
    {
        m_nCount = RemoveMovesFoundInList(m_moves, m_nCount, m_solutions.m_Moves);
        if (m_bRootShown)
            ShowRootList();
    }

    void ShowRootList()
    {
        m_state.m_PlyMoveCount[m_wPlies].Set(m_nCount);
        m_state.m_PlyMoveList[m_wPlies].Set(m_moves);
    }

    // The workers over the first moves left, with the console's seconds
    // line while none ends.
    TSearchResult RunWorkers()
    {
        const int nWorkers = std::clamp<int>(m_root.m_shThreads, 1, kMaxWorkers);
        if (nWorkers <= 1)
            m_problem.m_byLevels = 1;
        m_problem.m_byFinishedThreads.store(0);
        m_problem.m_byFirstMoves = m_nCount;
        TRootWorkersOptions options;
        options.m_nWorkers = nWorkers;
        options.m_nStackSize = std::max<size_t>(1 << 20, static_cast<size_t>(m_root.m_shPliesAtRoot) * 2048);
        options.m_nPriority = m_problem.m_nThreadPriority;
        // With a window the seconds are written only while a time limit runs.
        if (!m_bWithWindow || g_nSolveTimeLimitSec.load() != NO_SOLVE_TIME_LIMIT)
            options.m_fnQuietSecond = [this] {
                ++m_nSeconds;
                std::fprintf(stderr, "%u%s... %d sec(s)...     \r", m_problem.GetNumber(),
                             m_problem.m_bMirroredRun ? "(m)" : "", m_nSeconds);
            };
        options.m_fnTimeUp = [this] {
            if (!IsSolveTimeLimitPassed(m_problem, platform::GetTickCount64() - m_nStartTick))
                return false;
            m_problem.m_bStopRequested.store(1);
            if (m_pbTimedOut)
                m_pbTimedOut->store(true);
            return true;
        };
        return RunRootWorkers(m_root, m_root, m_moves, m_nCount, m_solutions, options);
    }

    TMultithreadedChessboard& m_root;
    TChessProblem& m_problem;
    TSolveState& m_state;
    const uint16_t m_wPlies;
    TMoveVector& m_solutions;
    const bool m_bMayAdjust;
    const bool m_bWithWindow;
    std::atomic<bool>* const m_pbTimedOut;
    uint64_t m_nStartTick = 0; // the time limit counts from here
    TMove m_moves[MOVE_LIST_SIZE];
    uint8_t m_nCount = 0;
    bool m_bRootShown = false;
    int m_nSeconds = 0;
};

} // namespace

TSearchResult SolveMultithreaded(TChessboard& start, uint16_t plies, TMoveVector& solutions, bool bMayAdjust,
                                 bool bWithWindow, std::atomic<bool>* pbTimedOut)
{
    return TMultithreadedSession(start, plies, solutions, bMayAdjust, bWithWindow, pbTimedOut).Run();
}
