#include "search/runtime/CommandControl.h"

#include <algorithm>
#include <chrono>
#include <thread>

#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/WorkerNumbers.h"
#include "search/runtime/WorkerHold.h"

bool TryRestoreSavedCommand(TSearchProblem& problem)
{
    problem.LockSpin();
    const uint8_t saved = static_cast<uint8_t>(problem.m_wSavedCommand);
    const int16_t selector = problem.m_shSavedSelector;
    problem.UnlockSpin();
    return problem.SetCommand(saved, selector);
}

bool RestoreCommandAfterJump(TChessboard& node)
{
    TSearchProblem& problem = *node.m_pProblem;
    const TSolveState& state = SolveStateOf(node);
    for (;;) {
        if (TryRestoreSavedCommand(problem))
            return true;
        // The command can only be put back once no stop stands.  A stop for
        // another worker stays until that worker gives it back, and for good
        // when that worker has already ended: waiting for it could hang this
        // search, so any stop ends the wait (the jump's search answers 0).
        if (problem.m_nCommand.load() == CMD_STOP || state.m_nAbortLevel.Get() > 1)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
}

bool WithdrawAnsweredJump(TChessboard& node)
{
    if (!node.m_pProblem)
        return false;
    TSearchProblem& problem = *node.m_pProblem;
    if (problem.m_nCommand.load() != CMD_JUMP)
        return false;
    const int16_t selector = problem.m_shSelector.load();
    const int16_t worker = SolveStateOf(node).m_nWorkerId;
    if (!(selector == ALL_WORKERS || selector == worker || IsChildWorkerNumber(node, selector)))
        return false;
    problem.LockSpin();
    const bool done = problem.m_nCommand.load() == CMD_JUMP && problem.m_wJumpLevel < node.m_shPliesLeft;
    if (done) {
        problem.m_shSelector.store(problem.m_shSavedSelector);
        problem.m_nCommand.store(static_cast<uint8_t>(problem.m_wSavedCommand));
    }
    problem.UnlockSpin();
    if (done)
        ++SolveStateOf(node).m_nAnsweredJumps;
    return done;
}

TJumpWatch::TJumpWatch(const TChessboard& node) : m_node(node), m_nAnswered(SolveStateOf(node).m_nAnsweredJumps) {}

bool TJumpWatch::SawJump() const
{
    return (m_node.m_pProblem && m_node.m_pProblem->m_nCommand.load() == CMD_JUMP) ||
           SolveStateOf(m_node).m_nAnsweredJumps != m_nAnswered;
}

static void WritePlyTables(TSolveState& state, uint16_t ply, uint8_t count, TMove* moves)
{
    state.m_PlyMoveCount[ply].Set(count);
    state.m_PlyMoveList[ply].Set(moves);
}

// A jump addressed to this worker (or all), confirmed under the spin flag.
static bool IsJumpForWorker(TSearchProblem& problem, int16_t worker)
{
    TSpinFlagGuard guard(problem.m_SpinFlag);
    return problem.m_nCommand.load() == CMD_JUMP && problem.CommandAppliesTo(worker);
}

TMovePoll PollBeforeWhiteMove(TChessboard& node, TMove* moves, uint8_t count, int& g)
{
    if (!node.m_pProblem)
        return TMovePoll::Go;
    TSearchProblem& problem = *node.m_pProblem;
    TSolveState& state = SolveStateOf(node);
    const int16_t worker = state.m_nWorkerId;
    const uint16_t p = node.m_shPliesLeft;
    while (problem.CommandAppliesTo(worker) || state.m_nAbortLevel.Get() >= 1) {
        const uint8_t command = problem.m_nCommand.load();
        if (state.m_nAbortLevel.Get() >= 2 || IsStopForWorker(problem, state))
            return TMovePoll::NoMate;
        if (command == CMD_JUMP && IsJumpForWorker(problem, worker)) {
            problem.LockSpin();
            const uint16_t level = problem.m_wJumpLevel;
            const uint8_t manner = problem.m_byJumpManner;
            problem.UnlockSpin();
            if (p < level)
                return level - p == 1 ? TMovePoll::Mate : TMovePoll::NoMate;
            if (manner != 0 && g > 0) {
                const TMove interrupted = moves[g - 1];
                if (manner == 1 && g < count) {
                    moves[g - 1] = moves[g];
                    moves[g] = interrupted;
                } else if (manner != 1) {
                    std::copy(moves + g, moves + count, moves + g - 1);
                    moves[count - 1] = interrupted;
                }
                --g;
                WritePlyTables(state, p, count, moves);
            }
            return RestoreCommandAfterJump(node) ? TMovePoll::Go : TMovePoll::NoMate;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return TMovePoll::Go;
}
