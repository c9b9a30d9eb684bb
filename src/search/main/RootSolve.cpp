#include "search/main/RootSolve.h"

#include <algorithm>
#include <chrono>
#include <optional>
#include <thread>

#include "board/movegen/SideMoves.h"
#include "board/node/ChessException.h"
#include "board/node/SpecialHeuristics.h"
#include "board/predicates/combined/RelaxationPredicates.h"
#include "board/texts/MoveText.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "platform/Ticks.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/main/TriangleQueenMoves.h"
#include "search/main/RootPreparation.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/main/QuickerMates.h"
#include "search/main/RootDriver.h"
#include "search/main/RootFirstMove.h"
#include "search/main/RootMoveTests.h"
#include "search/main/SingleQueenMate.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/ShownPlyEntry.h"
#include "settings/Options.h"
#include "board/checks/CheckingMoves.h"
#include "board/nodetests/PrecalculatedTableProbe.h"
#include "board/predicates/scans/GuardedFigures.h"
#include "board/makers/HeurParams.h"

namespace {

// Status of a root move.
constexpr int8_t MOVE_UNDECIDED = -1;
constexpr int8_t MOVE_REFUSED = -2;

// What every return of the root solve restores: the global counters and the
// relaxation step.
class TRootSolveScope {
public:
    explicit TRootSolveScope(TSolveState& state) : m_state(state), m_nRelaxationStep(state.m_nRelaxationStep)
    {
        state.m_nRelaxationStep = 0;
    }
    ~TRootSolveScope() { m_state.m_nRelaxationStep = m_nRelaxationStep; }
    TRootSolveScope(const TRootSolveScope&) = delete;
    TRootSolveScope& operator=(const TRootSolveScope&) = delete;

private:
    TRunningRootSolve m_running;
    TSolveState& m_state;
    uint8_t m_nRelaxationStep;
};

// The one-colour bishop reduction changes the root's squares; the saved board
// puts them back before the final pass and on every return.
class TBishopReduction {
public:
    explicit TBishopReduction(TChessboard& board) : m_board(board) {}
    ~TBishopReduction() { Undo(); }
    TBishopReduction(const TBishopReduction&) = delete;
    TBishopReduction& operator=(const TBishopReduction&) = delete;

    void Apply()
    {
        m_saved = m_board;
        m_bApplied = ApplyOneColourBishopReduction(m_board);
    }
    void Undo()
    {
        if (!m_bApplied)
            return;
        // Only the position goes back: the passes may have changed the mask.
        const uint32_t mask = m_board.m_specialHeuristics;
        const uint32_t params = m_board.m_heurParams;
        const uint8_t pass = m_board.m_passState;
        const uint16_t plies = m_board.m_shPliesLeft;
        m_board = m_saved;
        m_board.m_specialHeuristics = mask;
        m_board.m_heurParams = params;
        m_board.m_passState = pass;
        m_board.m_shPliesLeft = plies;
        m_bApplied = false;
    }

private:
    TChessboard& m_board;
    TChessboard m_saved;
    bool m_bApplied = false;
};

bool EndsOnFirstSolution(const TSearchProblem& problem)
{
    return (problem.m_byMode & MODE_FIRST_SOLUTION) != 0;
}

// The single-queen-mate trials at the root (SH_SINGLEQUEENMATE).
bool TrySingleQueenMate(TChessboard& board, TMoveVector* pSolutions)
{
    TSolveState& state = SolveStateOf(board);
    TSearchProblem& problem = *board.m_pProblem;
    if (!TakesSingleQueenTrials(board))
        return false;
    if (!RunSingleQueenTrials(board, [&](uint8_t i) { return SearchSingleQueenMateTrial(board, i); }))
        return false;
    for (const TMove& move : state.m_vFoundMoves)
        if (pSolutions)
            pSolutions->AddUnique(move);
    if (!(problem.m_byMode & MODE_ALL_SOLUTIONS))
        return true;
    if (problem.m_bStopRelaxHeuristicsOnFirstSolution)
        problem.SetSolutionFound();
    if (pSolutions)
        for (const TMove& move : *pSolutions)
            problem.OnSolutionFound(move, board, TKeyAnnouncement::WithDescription);
    return true;
}

} // namespace

int ApplyRootJump(TSolvingControl& problem, TMove* moves, int8_t* status, int count, int k)
{
    problem.LockSpin();
    // A stop posted after the jump was seen stands: the jump is not made and
    // the stop is left for the caller to see.
    if (problem.m_nCommand.load() != CMD_JUMP) {
        problem.UnlockSpin();
        return k;
    }
    const uint8_t manner = problem.m_byJumpManner;
    const uint8_t kind = problem.m_byJumpCount;
    const TMove target = problem.m_JumpMove;
    problem.m_shSelector.store(ALL_WORKERS);
    problem.m_nCommand.store(CMD_RUN);
    problem.UnlockSpin();
    if (manner != 0 && k > 0) {
        if (manner == 1 && k < count) {
            std::swap(moves[k - 1], moves[k]);
            std::swap(status[k - 1], status[k]);
        } else if (manner != 1) {
            std::rotate(moves + k - 1, moves + k, moves + count);
            std::rotate(status + k - 1, status + k, status + count);
        }
        --k;
    }
    if (kind == 0) {
        for (int i = k + 1; i < count; ++i)
            if (moves[i] == target)
                return i;
        return k;
    }
    if (kind == 1)
        return k;
    return std::min(k + kind - 1, count - 1);
}

int CountFlaggedRootMoves(const TMove* moves, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        if ((moves[i].m_flags & 0x80) && moves[i].m_score != 0)
            ++n;
    return n;
}

namespace {

// One root solve, step by step: the preparation of the register and the
// root, the root move list, the proofs before the passes, then the passes
// over the first moves and the end.  A step that ends the solve early
// answers its result; none lets the solve go on.

template <bool bLog>
class TRootSolver {
public:
    TRootSolver(TChessboard& board, int plies, TMoveVector* pSolutions, const TRootSolveOptions& options)
        : m_board(board), m_nPlies(plies), m_pSolutions(pSolutions), m_options(options), m_problem(*board.m_pProblem),
          m_state(SolveStateOf(board)), m_scope(m_state), m_reduction(board)
    {
    }

    TSearchResult Run()
    {
        PrepareRoot();
        if (m_options.m_bRegressionChecks && m_nPlies > 12 && (m_board.m_nodeFlags & NF_MANY_PIECES) && m_pSolutions &&
            m_pSolutions->Size() > 3 && !((*m_pSolutions)[0].m_flags & 0x40))
            return SR_ENOUGH_SOLUTIONS;
        GenerateRootMoves();
        if (const std::optional<TSearchResult> early = ProveBeforePasses())
            return *early;
        const TShownPlyEntry shownMoves(m_state, m_board.m_shPliesLeft);
        SetUpPasses();
        if (const std::optional<TSearchResult> early = RunPasses())
            return *early;
        return Finish();
    }

private:
    // The counters, the statistics, the register and the problem's control for
    // a new solve.
    void PrepareRoot()
    {
        m_bAtRoot = m_board.m_shPliesLeft == m_board.m_shPliesAtRoot;
        BeginRootSolve(m_board);
        m_pRegister = m_problem.m_TempRegister.get();
        m_bClearing = ClearRegisterOnStartSolving.load(std::memory_order_relaxed) && m_options.m_bClearRegister;
        if (m_bClearing && m_pRegister && !m_problem.KeepsRegisterAtStart())
            m_pRegister->Clear(0, true);
        m_wPliesAtRoot = m_problem.m_pStartBoard ? m_problem.m_pStartBoard->m_shPliesAtRoot : m_board.m_shPliesAtRoot;
        if (m_pRegister)
            SetTemporaryRegisterHashTableSize(m_pRegister, TemporaryRegisterHashSize(m_wPliesAtRoot), true);
        m_problem.ClearFoundSolutions();

        m_state.m_bRelaxationFlag = 0;
        m_board.m_shPliesLeft = static_cast<uint16_t>(m_nPlies);
        m_board.m_passState = m_options.m_byStartPass;
        m_problem.LockSpin();
        // A pause in force stays, whoever gave it and for whichever worker
        // (one given between two root solves of one analysis must not be
        // lost); whatever else an earlier solve left starts afresh.
        if (m_problem.m_nCommand.load() != CMD_PAUSE)
            m_problem.m_nCommand.store(CMD_RUN);
        m_problem.UnlockSpin();
        m_problem.m_nRootTrials.store(0);
        m_state.m_nWorkerId = kWorker;
        m_state.m_nLevelThreads = 1;
        // A table of the start position's material answers the searches below.
        UpdatePrecalcMark(m_board, TPrecalcMarkRule::RootSolve);
    }

    // White's checking moves for a mate in one, else every move square by
    // square (or out of check), then narrowed at the root.
    void GenerateRootMoves()
    {
        m_nCount = m_nPlies == 1 ? GenerateWhiteCheckingMoves(m_board, m_moves) : GenerateWhiteMovesBySquare(m_board, m_moves);
        if (m_options.m_bKeysProved && m_pSolutions)
            m_nCount = RemoveMovesFoundInList(m_moves, static_cast<uint8_t>(m_nCount), m_pSolutions->m_Moves);
        if (m_nPlies <= 3)
            return;
        if (m_bAtRoot) {
            m_nCount = NarrowRootMoves(m_board, m_moves, static_cast<uint8_t>(m_nCount), m_proved, m_nProved);
            CountRootPasses(m_board, m_options.m_bRegressionChecks);
            if (m_board.m_specialHeuristics == 0 && !m_options.m_bRegressionChecks)
                m_problem.m_bFullPass.store(1);
        } else {
            m_board.m_heurParams = ComputeHeurParams(m_board);
        }
    }

    // At the root with more than three plies: the keys the preparation proved,
    // the required heuristics, the single-queen trials, the flagged-move count
    // and the deep-node precheck.
    std::optional<TSearchResult> ProveBeforePasses()
    {
        if (m_nPlies <= 3 || !m_bAtRoot)
            return std::nullopt;
        if (m_nProved > 0) {
            if (!m_pSolutions) {
                if (EndsOnFirstSolution(m_problem))
                    return SR_MATE;
            } else {
                if (RecordPreparedKeys(m_problem, m_board, m_proved, m_nProved, *m_pSolutions))
                    return SR_MATE;
                m_nCount = RemoveMovesFoundInList(m_moves, static_cast<uint8_t>(m_nCount), m_pSolutions->m_Moves);
            }
        }
        if ((m_problem.m_nRequiredHeuristics & m_board.m_specialHeuristics) != m_problem.m_nRequiredHeuristics)
            return SR_REQUIRED_HEURISTICS_MISSING;
        if (m_options.m_bPrepareOnly)
            return SR_PREPARED_ONLY;
        if (TrySingleQueenMate(m_board, m_pSolutions) && EndsOnFirstSolution(m_problem))
            return SR_MATE;
        const int nFlagged = CountFlaggedRootMoves(m_moves, m_nCount);
        if (m_nPlies > 13 && nFlagged > 1 && m_options.m_bRegressionChecks && !m_state.m_bNoFlaggedMovesReturn &&
            !m_problem.m_bEarlyCountReturned) {
            m_problem.m_bEarlyCountReturned = 1;
            return static_cast<TSearchResult>(-std::min(nFlagged, 127));
        }
        m_problem.m_nSolveStartTick = platform::GetTickCount64();
        // A zugzwang triangle recorded by an earlier solve of this position
        // puts its queen moves first.
        if (m_state.m_bTriangleSet && IsZugzwangTriangleMatch(m_board, m_state.m_zugzwangTriangle))
            PutTriangleQueenMovesFirst(m_board, static_cast<uint8_t>(m_nCount), m_moves);
        m_state.m_nMaskAtRelaxation = m_board.m_specialHeuristics;
        SwitchFindForcedMateToExtEdge(m_board);
        // The pre-check's first move of an earlier solve is no answer here.
        m_state.m_movePrecheck.m_from = m_state.m_movePrecheck.m_to = 0;
        // A pre-check mate whose move is not known leaves the key to the
        // search of the root's moves.
        TMove move = NO_MOVE;
        if (m_nPlies >= 21 && PrecheckDeepNode(m_board, &move) && !move.IsNoMove() && m_pSolutions) {
            if (RecordRootKey(m_problem, m_board, move, *m_pSolutions))
                return SR_MATE;
            m_nCount = RemoveMovesFoundInList(m_moves, static_cast<uint8_t>(m_nCount), m_pSolutions->m_Moves);
        }
        return std::nullopt;
    }

    // Every move undecided, the bishop reduction, the register once more, the
    // list published for the progress display.
    void SetUpPasses()
    {
        std::fill(m_status, m_status + m_nCount, MOVE_UNDECIDED);
        m_nUndecided = m_nCount;
        m_reduction.Apply();
        if (m_bClearing && m_pRegister) {
            m_pRegister->Clear(0, true);
            SetTemporaryRegisterHashTableSize(m_pRegister, TemporaryRegisterHashSize(m_wPliesAtRoot), true);
            // The positions proved before this clear (the selection stored
            // them) are proved still.
            m_problem.StoreSolvedNodesInRegister(m_board);
        }
        m_state.m_PlyMoveList[m_board.m_shPliesLeft].store(m_moves);
        m_state.m_PlyMoveCount[m_board.m_shPliesLeft].store(static_cast<uint8_t>(m_nCount));
        if (!m_problem.m_bPrecalcMode.load())
            m_problem.m_byFirstMoves = static_cast<uint8_t>(m_nCount);
        // The relaxation's time rule measures from here; which of its tick
        // entries are stale is the business of the callers that want timed
        // steps at all (a plain solve keeps them off, and so stays the same
        // from run to run).
        m_problem.m_nPassStartTick = platform::GetTickCount64();
    }

    // The passes, each over every first move.
    std::optional<TSearchResult> RunPasses()
    {
        const uint8_t pass = m_bClearing ? m_options.m_byStartPass : PASS_QUICK;
        const bool bStartFinal =
            pass == PASS_HEURISTICS && m_board.m_specialHeuristics == 0 && m_board.m_passState == PASS_FINAL;
        m_board.m_passState = bStartFinal ? PASS_FINAL : pass;
        while (m_board.m_passState <= PASS_FINAL && !m_bStopped) {
            const int nUndecided = m_nUndecided;
            if (!EnterPass())
                break;
            if (m_bRepeatPass) {
                // The moves stay as the last pass left them.
                m_bRepeatPass = false;
                m_nUndecided = nUndecided;
                ++m_board.m_passState;
                continue;
            }
            m_nGuardedFlagReadsAtPass = m_state.m_nGuardedFiguresEffReads;
            if (const std::optional<TSearchResult> early = RunFirstMoveLoop())
                return *early;
            if (m_problem.m_nCommand.load() == CMD_JUMP && m_problem.CommandAppliesTo(kWorker))
                m_problem.ClearJumpCommand();
            ++m_board.m_passState;
        }
        return std::nullopt;
    }

    // The pass's mask (relaxed before the final pass while a relaxation is
    // left); false when the passes end here.
    bool EnterPass()
    {
        if (m_options.m_byStartPass == PASS_FINAL && m_board.m_passState == PASS_HEURISTICS)
            m_board.m_passState = PASS_FINAL;
        if (m_board.m_passState == PASS_FINAL) {
            if (m_options.m_bLaterDepth &&
                !(m_board.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)))
                return false;
            m_reduction.Undo();
        }
        if (m_board.m_passState == PASS_FINAL && m_board.m_specialHeuristics != 0)
            RelaxBeforeFinalPass();
        if (m_board.m_passState == PASS_FINAL && !m_state.m_bFinalPass)
            return false;
        UseHeuristicsKey(m_problem, m_board);
        if (m_nUndecided == 0)
            return false;
        if (m_board.m_passState != PASS_QUICK)
            m_nUndecided = 0;
        if (m_board.m_passState == PASS_FINAL)
            m_problem.m_bFullPass.store(1);
        return true;
    }

    // One more pass under relaxed heuristics, or the final pass without them.
    void RelaxBeforeFinalPass()
    {
        DropHeuristicsKey(m_problem, m_board);
        // A key that stopped the relaxation sends the open moves to the
        // pass without heuristics, whatever the thread count.
        if (m_nPlies > 1 && !m_problem.m_bRelaxationStopped.load() &&
            ((m_problem.m_byMode & MODE_ALL_SOLUTIONS) || !m_pSolutions || m_pSolutions->Empty())) {
            m_board.m_passState = PASS_HEURISTICS;
            const bool bFlagUnread = m_state.m_nGuardedFiguresEffReads == m_nGuardedFlagReadsAtPass;
            const TRootRelaxation step = RelaxRootHeuristics(m_board, bFlagUnread);
            if (step.m_bRelaxed) {
                // The step counts as made; only its pass is left out.
                m_bRepeatPass = step.m_bPassAsIs;
                if (step.m_bTimeDependent)
                    CountTimeDependentPass(m_problem, m_board, false);
                m_state.m_nMaskAtRelaxation = m_board.m_specialHeuristics;
            }
        } else {
            m_board.m_specialHeuristics = 0;
            m_board.m_heurParams = 0;
        }
    }

    // The first moves in list order, with the commands between them.
    std::optional<TSearchResult> RunFirstMoveLoop()
    {
        for (int k = 0; k < m_nCount; ++k) {
            if (m_problem.CommandAppliesTo(kWorker)) {
                const uint8_t command = m_problem.m_nCommand.load();
                if (command == CMD_JUMP) {
                    k = ApplyRootJump(m_problem, m_moves, m_status, m_nCount, k);
                    if (m_problem.StopAppliesTo(kWorker)) {
                        m_bStopped = true;
                        break;
                    }
                    if (k >= m_nCount)
                        break;
                } else if (command == CMD_STOP || !WaitWhilePaused(m_problem, kWorker)) {
                    m_bStopped = true;
                    break;
                }
            }
            bool bSearched = false;
            const int8_t outcome = TryFirstMove(k, bSearched);
            if (m_bStopped)
                break;
            if (RecordOutcome(k, outcome, bSearched))
                return SR_MATE;
            if (m_board.m_passState != PASS_QUICK)
                m_problem.CountFirstMoveTried();
            if (m_problem.StopAppliesTo(kWorker)) {
                m_bStopped = true;
                break;
            }
        }
        return std::nullopt;
    }

    // The tests and the search of first move k: the move's new status;
    // bSearched when a search decided it.
    int8_t TryFirstMove(int k, bool& bSearched)
    {
        const TRootMoveOutcome outcome =
            TryRootFirstMove<bLog>(m_board, m_moves[k], k, m_status[k] >= 0, kRootSolveMoveRules);
        switch (outcome.m_step) {
        case TRootMoveStep::PROVED:
            bSearched = true;
            return 1;
        case TRootMoveStep::SEARCHED:
            bSearched = true;
            return static_cast<int8_t>(outcome.m_nResult);
        case TRootMoveStep::REFUSED:
            return MOVE_REFUSED;
        case TRootMoveStep::QUICK_OPEN:
            if (m_problem.StopAppliesTo(kWorker))
                m_bStopped = true;
            return m_status[k];
        case TRootMoveStep::DECIDED:
            return m_status[k];
        case TRootMoveStep::FORCED_MATE_OPEN:
        case TRootMoveStep::SKIPPED:
        case TRootMoveStep::REJECTED:
        case TRootMoveStep::OUTSIDE_MOVE_SET:
            break;
        }
        ++m_nUndecided;
        return m_status[k];
    }

    // After first move k: the status kept, a proved key recorded; true when
    // the solve ends with it.
    bool RecordOutcome(int k, int8_t outcome, bool bSearched)
    {
        const TMove& move = m_moves[k];
        const bool bProvedNow = outcome == 1 && m_status[k] != 1;
        m_status[k] = outcome;
        if (bProvedNow) {
            const bool bNew = !m_pSolutions || !m_pSolutions->Contains(move.m_from, move.m_to, move.PromotionKind());
            m_result = SR_MATE;
            if (m_board.m_passState != PASS_QUICK && m_bAtRoot)
                m_problem.StoreWatchedPosition(m_board);
            if (m_pSolutions && bNew && RecordRootKey(m_problem, m_board, move, *m_pSolutions))
                return true;
        }
        if (bSearched) {
            if (outcome < 0)
                ++m_nUndecided;
            if (m_pSolutions && g_pProgressCallback.load())
                ReportProgress(m_board);
        }
        return false;
    }

    // The end of the solve: the pass state brought within bounds, whether
    // every move was decided, and the final callback.
    TSearchResult Finish()
    {
        if (m_board.m_passState > PASS_FINAL)
            m_board.m_passState = PASS_FINAL;
        if (m_options.m_pbSettled)
            *m_options.m_pbSettled = !m_bStopped && std::none_of(m_status, m_status + m_nCount,
                                                                 [](int8_t s) { return s == MOVE_UNDECIDED; });
        if (m_options.m_bFinalCallback && m_nCount > 0)
            m_problem.OnSolveEnd(m_moves[0]);
        return m_result;
    }

    static constexpr int16_t kWorker = 0;

    TChessboard& m_board;
    const int m_nPlies;
    TMoveVector* m_pSolutions;
    const TRootSolveOptions& m_options;
    TSearchProblem& m_problem;
    TSolveState& m_state;
    TRootSolveScope m_scope;
    TBishopReduction m_reduction;
    bool m_bAtRoot = false;
    bool m_bClearing = false;
    bool m_bStopped = false;
    bool m_bRepeatPass = false; // the relaxation left the next pass a repeat of the last
    uint32_t m_nGuardedFlagReadsAtPass = 0; // the state's count of guarded-flag reads when the last pass began
    uint16_t m_wPliesAtRoot = 0;
    TAggregatedTemporaryChessboardRegister* m_pRegister = nullptr;
    TSearchResult m_result = SR_NO_MATE;
    TMove m_moves[MOVE_LIST_SIZE];
    int m_nCount = 0;
    int8_t m_status[MOVE_LIST_SIZE];
    int m_nUndecided = 0;
    TMove m_proved[MOVE_LIST_SIZE];
    uint8_t m_nProved = 0;
};

} // namespace

template <bool bLog>
TSearchResult SolvePosition(TChessboard& board, int plies, TMoveVector* pSolutions, const TRootSolveOptions& options)
{
    if (options.m_pbSettled)
        *options.m_pbSettled = false;
    if (plies < 1)
        throw ChessException("A mate needs at least one move.");
    CheckRootPlies(static_cast<uint32_t>(plies));
    return TRootSolver<bLog>(board, plies, pSolutions, options).Run();
}

template TSearchResult SolvePosition<false>(TChessboard&, int, TMoveVector*, const TRootSolveOptions&);
template TSearchResult SolvePosition<true>(TChessboard&, int, TMoveVector*, const TRootSolveOptions&);
