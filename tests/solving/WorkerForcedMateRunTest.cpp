// The workers' first forced-mate run goes through the service the
// forced-mate layer installs.
#include <gtest/gtest.h>

#include "SolvingFixtures.h"
#include "board/SpecialHeuristics.h"
#include "problems/StartNode.h"
#include "problems/StartingPositions.h"
#include "search/main/RootSolve.h"
#include "solving/MultithreadedSolve.h"

using namespace solving_test;

namespace {

TMove g_Proved{};

// Proves one chosen move, whatever the position.
int8_t ProveChosenMove(TChessboard&, const TMove& move, bool)
{
    return move.m_from == g_Proved.m_from && move.m_to == g_Proved.m_to ? 1 : 0;
}

} // namespace

TEST(WorkerForcedMateRun, AMoveTheRunProvesIsAKey)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2\n{\n  FEN: 7k/8/6K1/8/8/8/8/1Q6\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 2;
    TChessboard& start = *problem.PrepareForSolving(2);
    ASSERT_GE(static_cast<TMultithreadedChessboard&>(start).m_shThreads, 2);
    CheckStartingPosition(start, problem.m_wPlies, true, nullptr);
    start.m_specialHeuristics = SH_FINDFORCEDMATE;
    start.m_heurParams = start.ComputeHeurParams();
    // Qb1-b2 mates nothing: only the installed run can make it a key.
    g_Proved = MakeMove(1, 9);
    const TRootSolveServices saved = GetRootSolveServices();
    TRootSolveServices services = saved;
    services.m_pfnRunFirstFindForcedMate = &ProveChosenMove;
    InstallRootSolveServices(services);
    TMoveVector solutions(true);
    const TSearchResult r = SolveMultithreaded(start, problem.m_wPlies, solutions, false, true);
    InstallRootSolveServices(saved);
    EXPECT_EQ(r, SR_MATE);
    ASSERT_EQ(solutions.Size(), 1u);
    EXPECT_EQ(solutions[0].m_from, 1);
    EXPECT_EQ(solutions[0].m_to, 9);
}
