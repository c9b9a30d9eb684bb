#include "search/main/RootSolve.h"

#include <algorithm>
#include <chrono>
#include <thread>
#include <type_traits>

#include "board/ChessException.h"
#include "board/MoveText.h"
#include "board/NodeStack.h"
#include "board/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "platform/Ticks.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/heuristics/common/NodeHeuristics.h"
#include "search/main/RootPreparation.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/main/MainMateSearch.h"
#include "search/main/QuickerMates.h"
#include "search/main/RootDriver.h"
#include "search/main/RootMoveTests.h"
#include "search/main/SingleQueenMate.h"
#include "search/runtime/MovesLogger.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/ShownPlyEntry.h"
#include "settings/Options.h"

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
        g_nRunningRootSolves.fetch_add(1);
        g_nRunningSearchThreads.fetch_add(1);
        state.m_nRelaxationStep = 0;
    }
    ~TRootSolveScope()
    {
        m_state.m_nRelaxationStep = m_nRelaxationStep;
        g_nRunningSearchThreads.fetch_sub(1);
        g_nRunningRootSolves.fetch_sub(1);
    }
    TRootSolveScope(const TRootSolveScope&) = delete;
    TRootSolveScope& operator=(const TRootSolveScope&) = delete;

private:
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
    if (!(board.m_specialHeuristics & SH_SINGLEQUEENMATE) || (board.m_nodeFlags & NF_PRECALCULATED))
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
            problem.OnSolutionFound(move, board);
    return true;
}

} // namespace

int ApplyRootJump(TSolvingControl& problem, TMove* moves, int8_t* status, int count, int k)
{
    problem.LockSpin();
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

namespace {

template <bool bLog>
int8_t SearchFirstMove(TChessboard& board, TChessboard& child)
{
    if (board.m_passState == PASS_QUICK && board.m_shPliesLeft >= 2)
        return QuickTestFirstMove(child) == 1 ? 1 : MOVE_UNDECIDED;
    if (const int32_t reason = RejectFirstMoveByHeuristics(child, board)) {
        if constexpr (bLog) {
            if (reason != FIRST_MOVE_OUTSIDE_MOVE_SET) {
                SolveStateOf(child).m_nDoubtReason = reason;
                LogMoveResult(child, -1);
            }
        }
        return MOVE_UNDECIDED - 1; // rejected: undecided, no progress report
    }
    using K = std::conditional_t<bLog, TPlainSearchLog, TPlainSearch>;
    return FindMateForAllReplies<K>(child);
}

} // namespace

int CountFlaggedRootMoves(const TMove* moves, int count)
{
    int n = 0;
    for (int i = 0; i < count; ++i)
        if ((moves[i].m_flags & 0x80) && moves[i].m_score != 0)
            ++n;
    return n;
}

template <bool bLog>
TSearchResult SolvePosition(TChessboard& board, int plies, TMoveVector* pSolutions, const TRootSolveOptions& options)
{
    if (options.m_pbSettled)
        *options.m_pbSettled = false;
    const bool bLaterDepth = options.m_bLaterDepth;
    const bool bRegressionChecks = options.m_bRegressionChecks;
    const uint8_t byStartPass = options.m_byStartPass;
    if (plies < 1)
        throw ChessException("A mate needs at least one move.");
    CheckRootPlies(static_cast<uint32_t>(plies));
    TSearchProblem& problem = *board.m_pProblem;
    TSolveState& state = SolveStateOf(board);
    TRootSolveScope scope(state);
    const int16_t nWorker = 0;

    const bool bAtRoot = board.m_shPliesLeft == board.m_shPliesAtRoot;
    BeginRootSolve(board);
    TAggregatedTemporaryChessboardRegister* pRegister = problem.m_TempRegister.get();
    const bool bClearing = ClearRegisterOnStartSolving.load(std::memory_order_relaxed) && options.m_bClearRegister;
    if (bClearing && pRegister)
        pRegister->Clear(0, true);
    const uint16_t pliesAtRoot = problem.m_pStartBoard ? problem.m_pStartBoard->m_shPliesAtRoot : board.m_shPliesAtRoot;
    if (pRegister)
        SetTemporaryRegisterHashTableSize(pRegister, TemporaryRegisterHashSize(pliesAtRoot), true);
    problem.ClearFoundSolutions();

    state.m_bRelaxationFlag = 0;
    board.m_shPliesLeft = static_cast<uint16_t>(plies);
    board.m_passState = byStartPass;
    problem.LockSpin();
    // A pause given between two root solves of one analysis stays in force;
    // whatever else an earlier solve left starts afresh.
    if (problem.m_nCommand.load() != CMD_PAUSE)
        problem.m_nCommand.store(CMD_RUN);
    problem.UnlockSpin();
    problem.m_nRootTrials.store(0);
    state.m_nWorkerId = nWorker;
    state.m_nLevelThreads = 1;
    // A table of the start position's material answers the searches below.
    board.UpdatePrecalcMark(TPrecalcMarkRule::RootSolve);

    if (bRegressionChecks && plies > 12 && (board.m_nodeFlags & NF_MANY_PIECES) && pSolutions &&
        pSolutions->Size() > 3 && !((*pSolutions)[0].m_flags & 0x40))
        return SR_ENOUGH_SOLUTIONS;

    // The root move list.
    TMove moves[MOVE_LIST_SIZE];
    int count = 0;
    if (plies == 1) {
        count = board.GenerateWhiteCheckingMoves(moves);
    } else if (board.m_whiteKingChecker < 0) {
        for (int s = 0; s < 64 && count < MAX_MOVES - 28; ++s)
            if (IsWhitePiece(board.m_squares[s]))
                count += board.GenerateWhiteMovesFromSquare(s, moves + count);
    } else {
        count = board.GenerateWhiteMovesOutOfCheck(moves);
    }
    if (options.m_bKeysProved && pSolutions)
        count = RemoveFoundMoves(moves, count, *pSolutions);

    TMove proved[MOVE_LIST_SIZE];
    uint8_t nProved = 0;
    if (plies > 3) {
        if (bAtRoot) {
            count = NarrowRootMoves(board, moves, static_cast<uint8_t>(count), proved, nProved);
            CountRootPasses(board, bRegressionChecks);
            if (board.m_specialHeuristics == 0 && !bRegressionChecks)
                problem.m_bFullPass.store(1);
        } else {
            board.m_heurParams = board.ComputeHeurParams();
        }
    }

    TBishopReduction reduction(board);
    if (plies > 3 && bAtRoot) {
        if (nProved > 0) {
            if (!pSolutions) {
                if (EndsOnFirstSolution(problem))
                    return SR_MATE;
            } else {
                if (RecordPreparedKeys(problem, board, proved, nProved, *pSolutions))
                    return SR_MATE;
                count = RemoveFoundMoves(moves, count, *pSolutions);
            }
        }
        if ((problem.m_nRequiredHeuristics & board.m_specialHeuristics) != problem.m_nRequiredHeuristics)
            return SR_REQUIRED_HEURISTICS_MISSING;
        if (options.m_bPrepareOnly)
            return SR_PREPARED_ONLY;
        if (TrySingleQueenMate(board, pSolutions) && EndsOnFirstSolution(problem))
            return SR_MATE;
        const int nFlagged = CountFlaggedRootMoves(moves, count);
        if (plies > 13 && nFlagged > 1 && bRegressionChecks && !state.m_bNoFlaggedMovesReturn &&
            !problem.m_bEarlyCountReturned) {
            problem.m_bEarlyCountReturned = 1;
            return static_cast<TSearchResult>(-std::min(nFlagged, 127));
        }
        problem.m_nSolveStartTick = platform::GetTickCount64();
        state.m_nMaskAtRelaxation = board.m_specialHeuristics;
        SwitchFindForcedMateToExtEdge(board);
        // A pre-check mate whose move is not known leaves the key to the
        // search of the root's moves.
        TMove move = NO_MOVE;
        if (plies >= 21 && PrecheckDeepNode(board, &move) && !move.IsNoMove()) {
            if (pSolutions) {
                if (RecordRootKey(problem, board, move, *pSolutions))
                    return SR_MATE;
                count = RemoveFoundMoves(moves, count, *pSolutions);
            }
        }
    }

    int8_t status[MOVE_LIST_SIZE];
    std::fill(status, status + count, MOVE_UNDECIDED);
    int nUndecided = count;
    uint8_t pass = bClearing ? byStartPass : PASS_QUICK;
    reduction.Apply();
    if (bClearing && pRegister) {
        pRegister->Clear(0, true);
        SetTemporaryRegisterHashTableSize(pRegister, TemporaryRegisterHashSize(pliesAtRoot), true);
    }
    const TShownPlyEntry shownMoves(state, board.m_shPliesLeft);
    state.m_PlyMoveList[board.m_shPliesLeft].store(moves);
    state.m_PlyMoveCount[board.m_shPliesLeft].store(static_cast<uint8_t>(count));
    if (!problem.m_bPrecalcMode.load())
        problem.m_byFirstMoves = static_cast<uint8_t>(count);

    // A new run of passes: the relaxation's tick entries of earlier runs are
    // stale, so that its time rule measures this run.
    problem.m_nPassStartTick = problem.m_nRelaxEpochTick = platform::GetTickCount64();
    TSearchResult result = SR_NO_MATE;
    const bool bStartFinal = pass == PASS_HEURISTICS && board.m_specialHeuristics == 0 && board.m_passState == PASS_FINAL;
    board.m_passState = bStartFinal ? PASS_FINAL : pass;
    bool bStopped = false;
    while (board.m_passState <= PASS_FINAL && !bStopped) {
        if (byStartPass == PASS_FINAL && board.m_passState == PASS_HEURISTICS)
            board.m_passState = PASS_FINAL;
        if (board.m_passState == PASS_FINAL) {
            if (bLaterDepth && !(board.m_specialHeuristics & (SH_KEEPKINGONTHEEDGE | SH_ASSERTBLACKKINGSURROUNDED)))
                break;
            reduction.Undo();
        }
        if (board.m_passState == PASS_FINAL && board.m_specialHeuristics != 0) {
            DropHeuristicsKey(problem, board);
            // A key that stopped the relaxation sends the open moves to the
            // pass without heuristics, whatever the thread count.
            if (plies > 1 && !problem.m_bRelaxationStopped.load() &&
                ((problem.m_byMode & MODE_ALL_SOLUTIONS) || !pSolutions || pSolutions->Empty())) {
                board.m_passState = PASS_HEURISTICS;
                const uint8_t relaxed = RelaxRootHeuristics(board);
                if (relaxed != 0) {
                    // A time-dependent step counts as one more pass.
                    if (relaxed & 0x80)
                        problem.m_nExpectedPasses.fetch_add(1);
                    state.m_nMaskAtRelaxation = board.m_specialHeuristics;
                }
            } else {
                board.m_specialHeuristics = 0;
                board.m_heurParams = 0;
            }
        }
        if (board.m_passState == PASS_FINAL && !state.m_bFinalPass)
            break;
        UseHeuristicsKey(problem, board);
        if (nUndecided == 0)
            break;
        if (board.m_passState != PASS_QUICK)
            nUndecided = 0;
        if (board.m_passState == PASS_FINAL)
            problem.m_bFullPass.store(1);

        for (int k = 0; k < count; ++k) {
            if (problem.CommandAppliesTo(nWorker)) {
                const uint8_t command = problem.m_nCommand.load();
                if (command == CMD_JUMP) {
                    k = ApplyRootJump(problem, moves, status, count, k);
                    if (k >= count)
                        break;
                } else if (command == CMD_STOP || !WaitWhilePaused(problem, nWorker)) {
                    bStopped = true;
                    break;
                }
            }
            TMove& move = moves[k];
            int8_t outcome = status[k];
            bool bSearched = false;
            if (board.m_passState != PASS_QUICK && (board.m_specialHeuristics & SH_FINDFORCEDMATE) &&
                board.m_shPliesLeft > 3) {
                state.m_moveFFMFirst = move;
                state.m_moveRootTried = move;
                state.m_PlyMoveIndex[board.m_shPliesLeft].store(static_cast<uint8_t>(k));
                state.m_PlyMoveIndexShown[board.m_shPliesLeft].store(static_cast<uint8_t>(k));
                const uint32_t mask = board.m_specialHeuristics, params = board.m_heurParams;
                SwitchEdgeToAssertForQueenBishop(board);
                const int8_t ffm = RunFirstFindForcedMate(board, move, bLog);
                board.m_specialHeuristics = mask;
                board.m_heurParams = params;
                if (ffm != 0) {
                    outcome = 1;
                    bSearched = true;
                }
                else
                    ++nUndecided;
            } else if (board.m_passState != PASS_QUICK && (board.m_specialHeuristics & SH_ZUGZWANG)) {
                // Zugzwang positions are searched only from the moves the
                // problem singles out; the per-first-move map is not read here yet.
                ++nUndecided;
            } else if (outcome < 0) {
                TChessboard& child = CopyToChildSlot(board);
                if (!child.MakeWhiteMove(move)) {
                    outcome = MOVE_REFUSED;
                } else {
                    state.m_moveRootTried = move;
                    state.m_PlyMoveIndex[board.m_shPliesLeft].store(static_cast<uint8_t>(k));
                    state.m_PlyMoveIndexShown[board.m_shPliesLeft].store(static_cast<uint8_t>(k));
                    if constexpr (bLog)
                        LogMoveTried(child, move, true);
                    const bool bQuick = board.m_passState == PASS_QUICK && board.m_shPliesLeft >= 2;
                    const int8_t answer = SearchFirstMove<bLog>(board, child);
                    if (answer == MOVE_UNDECIDED - 1) {
                        ++nUndecided;
                    } else if (bQuick && answer != 1) {
                        if (problem.StopAppliesTo(nWorker)) {
                            bStopped = true;
                            break;
                        }
                    } else {
                        outcome = answer;
                        bSearched = true;
                    }
                }
            }
            const bool bProvedNow = outcome == 1 && status[k] != 1;
            status[k] = outcome;
            if (bProvedNow) {
                const bool bNew = !pSolutions || !pSolutions->Contains(move.m_from, move.m_to, move.PromotionKind());
                result = SR_MATE;
                if (board.m_passState != PASS_QUICK && bAtRoot)
                    problem.StoreWatchedPosition(board);
                if (pSolutions && bNew && RecordRootKey(problem, board, move, *pSolutions))
                    return SR_MATE;
            }
            if (bSearched) {
                if (outcome < 0)
                    ++nUndecided;
                if (pSolutions && g_pProgressCallback.load())
                    ReportProgress(board);
            }
            if (board.m_passState != PASS_QUICK)
                problem.CountFirstMoveTried();
            if (problem.StopAppliesTo(nWorker)) {
                bStopped = true;
                break;
            }
        }
        if (problem.m_nCommand.load() == CMD_JUMP && problem.CommandAppliesTo(nWorker))
            problem.ClearJumpCommand();
        ++board.m_passState;
    }
    if (board.m_passState > PASS_FINAL)
        board.m_passState = PASS_FINAL;
    if (options.m_pbSettled)
        *options.m_pbSettled =
            !bStopped && std::none_of(status, status + count, [](int8_t s) { return s == MOVE_UNDECIDED; });
    if (options.m_bFinalCallback && count > 0)
        problem.OnSolveEnd(moves[0]);
    return result;
}

template TSearchResult SolvePosition<false>(TChessboard&, int, TMoveVector*, const TRootSolveOptions&);
template TSearchResult SolvePosition<true>(TChessboard&, int, TMoveVector*, const TRootSolveOptions&);
