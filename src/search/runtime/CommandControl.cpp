#include "search/runtime/CommandControl.h"

#include <chrono>
#include <thread>

#include "board/node/Chessboard.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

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
