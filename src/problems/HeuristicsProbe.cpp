#include "problems/HeuristicsProbe.h"

#include "problems/ChessProblem.h"
#include "problems/StartingPositions.h"
#include "board/node/SpecialHeuristics.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchContext.h"

namespace {

// The copy follows the problem's stops while the probe runs.
class TStopFollowing {
public:
    TStopFollowing(TSolvingControl& source, TSolvingControl& copy)
        : m_source(source), m_pPrevious(source.SetStopFollower(&copy))
    {
    }
    ~TStopFollowing() { m_source.SetStopFollower(m_pPrevious); }
    TStopFollowing(const TStopFollowing&) = delete;
    TStopFollowing& operator=(const TStopFollowing&) = delete;

private:
    TSolvingControl& m_source;
    TSolvingControl* m_pPrevious;
};

} // namespace

uint32_t ProbeHeuristics(TChessProblem& problem, TSolveState* pTarget)
{
    try {
        TChessProblem copy(problem);
        // The copy carries the command in force, but nothing will ever
        // resume it: a pause would hold the caller's thread for good.  A
        // stop, in force or given while the probe runs, ends it at once.
        if (copy.m_nCommand.load() != CMD_STOP)
            copy.m_nCommand.store(CMD_RUN);
        const TStopFollowing following(problem, copy);
        TChessboard* pStart = copy.GetStartBoard();
        if (!pStart)
            return 0;
        const uint16_t plies = static_cast<uint16_t>(pStart->m_shPliesAtRoot);
        CheckStartingPosition(*pStart, plies, true, nullptr);
        TMoveVector none(true);
        SolvePosition(false, *pStart, plies, &none, {.m_bClearRegister = false, .m_bPrepareOnly = true});
        const uint32_t mask = pStart->m_specialHeuristics;
        if (pTarget && (mask & SH_KEYWHITEFIGURE) && pTarget->m_keyFigure.m_sqKey == 255 && pStart->m_pContext)
            pTarget->m_keyFigure = SolveStateOf(*pStart).m_keyFigure;
        return mask;
    } catch (...) {
        return 0;
    }
}
