#pragma once

#include "board/node/Locks.h"
#include "platform/Ticks.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"

// A stop addressed to this worker (or all), confirmed under the spin flag.
inline bool IsStopForWorker(TSearchProblem& problem, const TSolveState& st)
{
    if (problem.m_nCommand.load() != CMD_STOP)
        return false;
    TSpinFlagGuard guard(problem.m_SpinFlag);
    return problem.StopAppliesTo(st.m_nWorkerId);
}

// Held by the first-move scheduler: the step waits, unless aborted or
// stopped (false: the node must leave).  A held search that looked only at
// its abort level would wait through a stop until the scheduler above let it
// go, and the scheduler may be paused for good by then.
inline bool WaitWhileHeld(TSearchProblem* pProblem, const TSolveState& st)
{
    while (st.m_nAbortLevel.Get() != 0) {
        if (st.m_nAbortLevel.Get() > 1 || (pProblem && IsStopForWorker(*pProblem, st)))
            return false;
        platform::SleepMs(10);
    }
    return true;
}
