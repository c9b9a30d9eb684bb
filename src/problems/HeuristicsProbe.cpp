#include "problems/HeuristicsProbe.h"

#include "problems/ChessProblem.h"
#include "problems/StartingPositions.h"
#include "search/main/RootSolve.h"

uint32_t ProbeHeuristics(const TChessProblem& problem)
{
    try {
        TChessProblem copy(problem);
        // The copy carries the command in force, but nothing will ever
        // resume it: a pause would hold the caller's thread for good.  A
        // stop in force still ends the probe at once.
        if (copy.m_nCommand.load() != CMD_STOP)
            copy.m_nCommand.store(CMD_RUN);
        TChessboard* pStart = copy.GetStartBoard();
        if (!pStart)
            return 0;
        const uint16_t plies = static_cast<uint16_t>(pStart->m_shPliesAtRoot);
        CheckStartingPosition(*pStart, plies, true, nullptr);
        TMoveVector none(true);
        SolvePosition(false, *pStart, plies, &none, {.m_bClearRegister = false, .m_bPrepareOnly = true});
        return pStart->m_specialHeuristics;
    } catch (...) {
        return 0;
    }
}
