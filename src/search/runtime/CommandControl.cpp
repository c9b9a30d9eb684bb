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

bool FollowJumpAtNode(TChessboard& node, TMove* moves, int count, int& i)
{
    TSearchProblem& problem = *node.m_pProblem;
    TSolveState& st = SolveStateOf(node);
    const uint16_t plies = node.m_shPliesLeft;
    if (plies < problem.m_wJumpLevel)
        return false;
    if (problem.m_byJumpManner != 0 && i > 0) {
        PostponeMove(moves, count, i - 1, problem.m_byJumpManner);
        --i;
        PublishPlyList(st, plies, moves, count);
    }
    return ConsumeJump(node, problem, st);
}

bool IsJumpAboveOrderingRoot(const TChessboard& node)
{
    const TSearchProblem* pProblem = node.m_pProblem;
    if (!pProblem || pProblem->m_nCommand.load() != CMD_JUMP)
        return false;
    const TSolveState& st = SolveStateOf(node);
    return pProblem->JumpOrStopAppliesTo(st.m_nWorkerId) && st.m_pOrderingRoot &&
           st.m_pOrderingRoot->m_shPliesLeft < pProblem->m_wJumpLevel;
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
    // Under the flag the jump must still be the one this node answers: a
    // jump re-addressed meanwhile (another selector) is someone else's and
    // is left to them.
    const bool done = problem.m_nCommand.load() == CMD_JUMP && problem.m_shSelector.load() == selector &&
                      problem.m_wJumpLevel < node.m_shPliesLeft;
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

bool ConsumeJump(TChessboard& node, TSearchProblem& problem, const TSolveState& st)
{
    return RestoreCommandAfterJump(node) || !(st.m_nAbortLevel.Get() > 1 || IsStopForWorker(problem, st));
}

void PostponeMove(TMove* moves, int count, int last, uint8_t mode)
{
    if (last + 1 >= count)
        return;
    if (mode == 1) {
        std::swap(moves[last], moves[last + 1]);
        return;
    }
    const TMove postponed = moves[last];
    std::copy(moves + last + 1, moves + count, moves + last);
    moves[count - 1] = postponed;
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
                PostponeMove(moves, count, g - 1, manner);
                --g;
                PublishPlyList(state, p, moves, count);
            }
            return RestoreCommandAfterJump(node) ? TMovePoll::Go : TMovePoll::NoMate;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    return TMovePoll::Go;
}
