#pragma once
#include <cstdint>

class TChessProblem;

// The special heuristics the solver would choose for a problem, for a search
// of the collection by heuristics.
struct TProblemHeuristics {
    uint32_t m_nMask = 0;
    // The forced-mate heuristic's company: 0 without other heuristics, 1 with
    // them, 255 partially with them.
    uint8_t m_byForcedMateMode = 0;
    // "Don't let the king move": 0 not, 1 strictly, 2 with exceptions.
    uint8_t m_byKingMoveMode = 0;
    bool m_bSafeModeForced = false;
};

// Prepares the idle problem's start position as a solve does (its root moves
// and heuristics chosen, no dialog asked) and answers what was chosen.  A
// start position with the black king in check gives nothing.  With
// bFreeMemory the problem's temporary register is emptied and the loaded
// tables released afterwards.
TProblemHeuristics ComputeProblemHeuristics(TChessProblem& problem, bool bFreeMemory);

// One relaxation of the prepared start position's heuristics: the mask
// after it (0: none was left) and whether it was a time-dependent one; the
// modes follow the relaxed position.
struct TRelaxedHeuristics {
    TProblemHeuristics m_Heuristics;
    bool m_bTimeDependent = false;
};
TRelaxedHeuristics GetRelaxedProblemHeuristics(TChessProblem& problem);
