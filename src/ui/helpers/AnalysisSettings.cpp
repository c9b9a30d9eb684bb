#include "ui/helpers/AnalysisSettings.h"

#include "problems/ChessProblem.h"

namespace ui {

std::string AnalysisSettingsText(const TChessProblem& p)
{
    std::string t;
    if (p.m_byHybridPhase != 0) {
        t += "* Hybrid brute force - first heuristical search for single solution, then brute force search for dual(s)\n";
        t += p.m_byHybridPhase == 1
                 ? "  - now running the first (heuristical) phase of hybrid brute force (no solution found yet)\n"
                 : "  - now running the second (brute force) phase of hybrid brute force (at least one solution already found)\n";
    } else if (p.m_bSingleSolution & 1) {
        t += "* Search for single solution\n";
    } else if (p.m_nOptions & OPT_STOPONDUAL) {
        t += "* Search for no more than 2 solutions\n";
    } else if (p.m_nOptions & OPT_STOPON3SOL) {
        t += "* Search for no more than 3 solutions\n";
    } else if (p.m_nOptions & OPT_STOPON4SOL) {
        t += "* Search for no more than 4 solutions\n";
    } else {
        t += "* Search for all solutions\n";
    }
    t += p.m_bSafeMode ? "* Safe mode is on (implicit quick mode heuristics is off)\n"
                       : "* Quick mode implicit heuristics is on, but it does not affect second pass (without "
                         "heuristics), which is/will be run is safe mode\n";
    if (p.m_shShortMateDepth > 0)
        t += "* Custom depth of search for short mate: #" + std::to_string(p.m_shShortMateDepth / 2 + 1) + "\n";
    else
        t += "* Default depth of search for short mate (typically #7, sometimes #6 or #8)\n";
    // The threads asked for, and those the engine took.
    const unsigned forced = p.m_byThreads;
    const unsigned asked = p.m_byThreadsOption != 255 ? p.m_byThreadsOption
                                                     : (p.m_byRequestedThreads != 0 ? p.m_byRequestedThreads : forced);
    t += "* Threads = " + std::to_string(asked);
    if (asked < forced)
        t += " (but forced by engine to " + std::to_string(forced) + ")";
    t += "\n";
    const unsigned levels = p.m_byLevels;
    t += "* Multithreading levels = " + std::to_string(levels) + "\n";
    if (levels >= 2) {
        // A brute-force run gives every level below the first two threads.
        const unsigned width = p.m_bBruteForce != 0 ? 2 : asked;
        unsigned long long effective = forced;
        for (unsigned i = 1; i < levels; ++i)
            effective *= width;
        t += "* Effective number of main threads = " + std::to_string(effective) + "\n";
    }
    const unsigned scheduler = p.m_bySchedulerLevels;
    if (scheduler == 0) {
        t += "* Scheduler is off\n";
    } else {
        t += "* Scheduler is on: moves from " + std::to_string(levels + 1) + " to " + std::to_string(levels + scheduler) +
             " are 'juggled' by scheduler\n";
        t += p.m_bCustomScheduler ? "* Custom scheduler is on\n" : "* Custom scheduler is off\n";
    }
    std::string initial;
    {
        // A running solve writes the text.
        TCriticalSectionGuard guard(&p.m_cs);
        initial = p.m_sInitialHeuristics;
    }
    t += "* Initial set of heuristics: " + (initial.empty() ? std::string("none") : initial);
    return t;
}

} // namespace ui
