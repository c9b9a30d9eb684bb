#include "ui/solvinghost/SolvingSessions.h"

#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingCommands.h"

#include <QApplication>
#include <QThread>

#include <atomic>
#include <thread>

namespace ui {

std::atomic<bool> PromptHeuristicsOnce{false};
namespace {

uint8_t SolvingMode(TSolveKind kind)
{
    switch (kind) {
    case TSolveKind::BruteForce: return SOLVING_BRUTE_FORCE;
    case TSolveKind::HybridBruteForce: return SOLVING_HYBRID_BRUTE_FORCE;
    default: return SOLVING_NORMAL;
    }
}

} // namespace

TSolvingEntryPoints DefaultSolvingEntryPoints()
{
    TSolvingEntryPoints e;
    e.start = [](TChessProblem& problem, TChessboard* pNode, bool bAllSolutions, TSolveKind kind) {
        // Only the demonstration command turns the demonstration on; any other
        // start leaves it as it stands.
        if (kind == TSolveKind::MainVariant)
            g_bShowVariant.store(true);
        return StartSolving(problem, pNode, bAllSolutions, SolvingMode(kind)) == TStartResult::Started;
    };
    e.stop = [](TChessProblem& problem) {
        // The stop waits for the search on a thread of its own, so that the
        // window goes on answering the solving thread meanwhile.
        std::atomic<bool> bDone{false};
        std::thread stopper([&] {
            StopSolving(problem);
            bDone.store(true);
        });
        while (!bDone.load()) {
            QApplication::processEvents(QEventLoop::AllEvents, 10);
            QThread::msleep(1);
        }
        stopper.join();
    };
    e.liveThreads = [] {
        int n = static_cast<int>(GetRunningSessionsCount());
        // Only a problem made whole can be solving.
        for (const auto& [number, entry] : GetProgramCollection().m_Collection)
            if (const TChessProblem* problem = entry.IfMade(); problem != nullptr && HasSolvingThread(*problem))
                ++n;
        return n;
    };
    return e;
}

TSolvingEntryPoints& SolvingEntryPoints()
{
    static TSolvingEntryPoints entries = DefaultSolvingEntryPoints();
    return entries;
}

bool IsProblemSolving(uint32_t nProblem)
{
    return FindSolvingSession(static_cast<int32_t>(nProblem), false);
}

bool AnySolvingSession()
{
    EnterSolvingSetSection();
    const bool bAny = GetRunningSessionsCount() > 0;
    LeaveSolvingSetSection();
    return bAny;
}

} // namespace ui
