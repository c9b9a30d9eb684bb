#include "search/runtime/CommandControl.h"

#include <chrono>
#include <thread>

#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/WorkerNumbers.h"

bool RestoreCommandAfterJump(TChessboard& node)
{
    TSearchProblem& problem = *node.m_pProblem;
    const TSolveState& state = SolveStateOf(node);
    for (;;) {
        problem.LockSpin();
        const uint8_t saved = static_cast<uint8_t>(problem.m_wSavedCommand);
        const int16_t selector = problem.m_shSavedSelector;
        problem.UnlockSpin();
        if (problem.SetCommand(saved, selector))
            return true;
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
    return done;
}
