#include "solving/SolvingWorker.h"

#include <chrono>
#include <thread>

#include "board/NodeStack.h"
#include "board/SpecialHeuristics.h"
#include "board/predicates/reach/CapturePredicates.h"
#include "problems/ChessProblem.h"
#include "problems/StartNode.h"
#include "registers/TemporaryRegister.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/main/RootPreparation.h"
#include "search/forcedmate/ForcedMateSearch.h"
#include "search/main/FirstMovePretest.h"
#include "search/main/MainMateSearch.h"
#include "search/main/RootDriver.h"
#include "search/main/RootSolve.h"
#include "search/main/SingleQueenMate.h"
#include "search/runtime/MovesLogger.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/short/RelocationProbes.h"
#include "settings/Options.h"

namespace {

// The commands between two first moves: a stop ends the worker (true), a
// pause holds it, a jump has no meaning between first moves and is taken
// back to the command it interrupted.
bool ObeyCommands(TChessProblem& problem, int16_t id)
{
    if (!problem.CommandAppliesTo(id))
        return false;
    if (problem.m_nCommand.load() == CMD_JUMP) {
        problem.LockSpin();
        if (problem.m_nCommand.load() == CMD_JUMP) {
            problem.m_shSelector.store(problem.m_shSavedSelector);
            problem.m_nCommand.store(static_cast<uint8_t>(problem.m_wSavedCommand));
        }
        problem.UnlockSpin();
        return problem.StopAppliesTo(id);
    }
    WaitWhilePaused(problem, id);
    return problem.StopAppliesTo(id);
}

// Closes move k with the search's answer, unless another worker closed it.
void CloseMove(TMultithreadedChessboard& root, size_t k, int8_t state)
{
    TCriticalSectionGuard guard(&root.m_cs);
    if (root.m_MoveStates[k] < 0)
        root.m_MoveStates[k] = state;
    if (root.m_MoveWorkers[k] > 0)
        --root.m_MoveWorkers[k];
}

// Closes a first move the single-queen phase proved, unless another worker
// closed it already; false then, the key being that worker's to report.  A
// move not in the table is reported as the phase found it.
bool CloseProvedMove(TMultithreadedChessboard& root, const TMove& move)
{
    TCriticalSectionGuard guard(&root.m_cs);
    for (size_t k = 0; k < root.m_MoveStates.size(); ++k) {
        if (!(root.m_FirstMoves[k] == move))
            continue;
        if (root.m_MoveStates[k] >= 0)
            return false;
        root.m_MoveStates[k] = FIRST_MOVE_MATE;
        return true;
    }
    return true;
}

// Under SH_SINGLEQUEENMATE the worker first tries its share of the queen's
// moves against each candidate square.  The proved first moves are added to
// the worker's found moves; true when the worker ends with them (the node's
// mask then stays as it was).  In the all-solutions mode they are closed in
// the table and the main loop goes on for the rest: the queen's search proves
// only mates on its candidate squares, so other keys may remain.  Otherwise,
// and when nothing is proved, the switch is dropped for the main loop.
bool RunSingleQueenPhase(TSolveThreadParams& params, TChessboard& node, TChessProblem& problem)
{
    TSolveState& state = SolveStateOf(node);
    UseHeuristicsKey(problem, node);
    const uint32_t maskOnEntry = node.m_specialHeuristics;
    const bool bProved = RunSingleQueenTrials(node, [&](uint8_t i) {
        state.m_vFoundMoves.Clear();
        const int8_t r = FindSingleQueenMateRoot(node, i != 0);
        DropHeuristicsKey(problem, node);
        return r == 1 && !state.m_vFoundMoves.Empty();
    });
    if (!bProved)
        return false;
    for (const TMove& move : state.m_vFoundMoves.m_Moves)
        params.m_FoundMoves.AddUnique(move);
    params.m_nResult.store(1);
    if (!(problem.m_byMode & MODE_ALL_SOLUTIONS)) {
        node.m_specialHeuristics = maskOnEntry;
        node.m_heurParams = node.ComputeHeurParams();
        return true;
    }
    if (problem.m_bStopRelaxHeuristicsOnFirstSolution)
        problem.SetSolutionFound();
    for (const TMove& move : state.m_vFoundMoves.m_Moves)
        if (CloseProvedMove(*params.m_pRoot, move))
            problem.OnSolutionFound(move, node);
    node.m_specialHeuristics = maskOnEntry & ~SH_SINGLEQUEENMATE;
    node.m_heurParams = node.ComputeHeurParams();
    return false;
}

} // namespace

void RunSolvingWorker(TSolveThreadParams& params)
{
    TChessboard& node = *params.m_pNode;
    TMultithreadedChessboard& root = *params.m_pRoot;
    TChessProblem& problem = *ProblemOf(node);
    TSolveState& state = SolveStateOf(node);
    const int16_t id = state.m_nWorkerId;
    const int16_t plies = node.m_shPliesLeft;
    // With the moves log on, each worker writes its own log.
    const bool bLog = LogMoves.load();
    params.m_nResult.store(0);
    bool bMate = false;
    // A proved first move goes into the table and the worker's moves; true
    // when the worker ends with it.
    const auto recordMate = [&](size_t k, const TMove& move) {
        bMate = true;
        params.m_FoundMoves.AddUnique(move);
        CloseMove(root, k, FIRST_MOVE_MATE);
        problem.StoreWatchedPosition(node);
        if (problem.m_byMode & MODE_FIRST_SOLUTION) {
            params.m_nResult.store(1);
            return true;
        }
        if (problem.m_bStopRelaxHeuristicsOnFirstSolution)
            problem.SetSolutionFound();
        problem.OnSolutionFound(move, node);
        return false;
    };
    node.UpdatePrecalcMark(TPrecalcMarkRule::Worker);
    if ((node.m_specialHeuristics & SH_SINGLEQUEENMATE) && RunSingleQueenPhase(params, node, problem)) {
        state.CloseLogFile();
        problem.m_byFinishedThreads.fetch_add(1);
        return;
    }
    state.m_nMaskAtRelaxation = node.m_specialHeuristics;
    UseHeuristicsKey(problem, node);
    if (node.m_passState == PASS_FINAL)
        problem.m_bPassWithoutHeuristics.store(1);

    uint8_t level = 0;
    bool bSameMoveAllowed = LetAnalyzeTheSameMoveInTwoThreads.load();
    for (;;) {
        // Pick the open move tried least often at or above this level.
        size_t k = SIZE_MAX;
        uint8_t attempts = 0, others = 0;
        {
            TCriticalSectionGuard guard(&root.m_cs);
            for (size_t i = 0; i < root.m_MoveStates.size(); ++i) {
                if (root.m_MoveStates[i] >= 0 || root.m_MoveAttempts[i] < level)
                    continue;
                if (!bSameMoveAllowed && root.m_MoveWorkers[i] != 0)
                    continue;
                if (k == SIZE_MAX || root.m_MoveAttempts[i] < root.m_MoveAttempts[k])
                    k = i;
                if (root.m_MoveAttempts[i] == 0)
                    break;
            }
            if (k == SIZE_MAX)
                break;
            if (k + 1 == root.m_MoveStates.size() && problem.m_bPassWithoutHeuristics.load())
                problem.m_bLastFirstMove.store(1);
            attempts = root.m_MoveAttempts[k]++;
            others = root.m_MoveWorkers[k]++;
            if (root.m_MoveStates[k] == FIRST_MOVE_NOT_STARTED)
                root.m_MoveStates[k] = FIRST_MOVE_OPEN;
        }
        bSameMoveAllowed = LetAnalyzeTheSameMoveInTwoThreads.load();
        const TMove move = root.m_FirstMoves[k];

        // Catch up with the pass level the move has reached.
        bool bGiveBack = false;
        while (level < attempts) {
            DropHeuristicsKey(problem, node);
            ++level;
            // Once a key has stopped the relaxation, the next level is the
            // pass without heuristics: searching the move again under the
            // same mask would leave it open for ever.
            bool bRelaxed = false;
            if (problem.m_bRelaxationStopped.load()) {
                node.m_specialHeuristics = 0;
                node.m_heurParams = node.ComputeHeurParams();
                node.m_passState = PASS_FINAL;
            } else {
                const uint8_t relaxed = RelaxRootHeuristics(node);
                bRelaxed = relaxed != 0;
                // A time-dependent step counts as one more pass, once for
                // all the workers that make it.
                if (relaxed & 0x80)
                    problem.AddHeuristicsCombination(node.m_specialHeuristics, node.m_heurParams);
            }
            if (bRelaxed) {
                state.m_nMaskAtRelaxation = node.m_specialHeuristics;
                UseHeuristicsKey(problem, node);
            } else {
                problem.m_bPassWithoutHeuristics.store(1);
                if (others > 0) {
                    bGiveBack = true;
                    break;
                }
            }
        }
        if (bGiveBack) {
            TCriticalSectionGuard guard(&root.m_cs);
            --root.m_MoveAttempts[k];
            --root.m_MoveWorkers[k];
            bSameMoveAllowed = false;
            continue;
        }
        if (node.m_passState == PASS_FINAL && !state.m_bFinalPass)
            break;
        if (ObeyCommands(problem, id))
            break;

        const int8_t failed = node.m_passState == PASS_FINAL ? FIRST_MOVE_NO_MATE : FIRST_MOVE_OPEN;
        if ((node.m_specialHeuristics & SH_FINDFORCEDMATE) && plies > 1) {
            // The first forced-mate run of the move; when it proves nothing
            // the move waits for a pass without the switch.
            state.m_moveRootTried = move;
            state.m_PlyMoveIndex[plies].store(static_cast<uint8_t>(k));
            state.m_PlyMoveIndexShown[plies].store(static_cast<uint8_t>(k));
            const uint32_t mask = node.m_specialHeuristics, heurParams = node.m_heurParams;
            SwitchEdgeToAssertForQueenBishop(node);
            const int8_t ffm = RunFirstFindForcedMate(node, move, bLog);
            node.m_specialHeuristics = mask;
            node.m_heurParams = heurParams;
            if (ffm == 0) {
                CloseMove(root, k, failed);
                continue;
            }
            if (recordMate(k, move))
                break;
            ReportProgress(node);
            problem.CountFirstMoveTried();
            continue;
        }
        if ((node.m_specialHeuristics & SH_ZUGZWANG) && !problem.HasMoveEntry(move) && !problem.HasPassMoveEntry()) {
            CloseMove(root, k, failed);
            continue;
        }
        TChessboard& child = CopyToChildSlot(node);
        TMove made = move;
        if (!child.MakeWhiteMove(made)) {
            CloseMove(root, k, FIRST_MOVE_NO_MATE);
            continue;
        }
        state.m_moveRootTried = move;
        if (bLog)
            LogMoveTried(child, move, true);
        if (node.m_passState == PASS_HEURISTICS && PretestFirstMove(child)) {
            CloseMove(root, k, FIRST_MOVE_OPEN);
            problem.CountFirstMoveTried();
            continue;
        }
        // The sea snake plays on without the key figure and the forced-mate
        // run, from the moves the problem allows.
        if (child.m_specialHeuristics & SH_SEASNAKE) {
            child.m_specialHeuristics &= ~(SH_KEYWHITEFIGURE | SH_FINDFORCEDMATE);
            child.m_heurParams = child.ComputeHeurParams();
            if (!IsMoveInProblemMoveSet(child, move)) {
                CloseMove(root, k, failed);
                continue;
            }
        }
        const TSearchResult r = bLog ? FindMateForAllReplies<TPlainSearchLog>(child) : FindMateForAllReplies<TPlainSearch>(child);
        if (r == SR_MATE) {
            if (recordMate(k, move))
                break;
        } else if (!problem.StopAppliesTo(id)) {
            CloseMove(root, k, r < 0 && node.m_passState != PASS_FINAL ? static_cast<int8_t>(r) : static_cast<int8_t>(FIRST_MOVE_NO_MATE));
        } else {
            // A stopped search proves nothing: the move stays open.
            CloseMove(root, k, FIRST_MOVE_OPEN);
        }
        ReportProgress(node);
        problem.CountFirstMoveTried();
    }
    state.CloseLogFile();
    if (params.m_nResult.load() != 1)
        params.m_nResult.store(bMate ? 1 : 2);
    problem.m_byFinishedThreads.fetch_add(1);
}
