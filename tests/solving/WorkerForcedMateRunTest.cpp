// The workers' first forced-mate run under SH_FINDFORCEDMATE: a move it does
// not prove is left to the passes without the switch, so the switch costs
// no key.
#include <gtest/gtest.h>

#include "SolvingFixtures.h"
#include "board/SpecialHeuristics.h"
#include "problems/StartNode.h"
#include "problems/StartingPositions.h"
#include "solving/MultithreadedSolve.h"

using namespace solving_test;

namespace {

// The keys of the two-thread solve of problem 1 of the text, with the
// special-heuristics mask given.
std::vector<std::string> SolveKeys(const std::string& text, uint32_t mask)
{
    TProblemCollection collection;
    LoadText(collection, text);
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 2;
    TChessboard& start = *problem.PrepareForSolving(2);
    EXPECT_GE(static_cast<TMultithreadedChessboard&>(start).m_shThreads, 2);
    CheckStartingPosition(start, problem.m_wPlies, true, nullptr);
    start.m_specialHeuristics = mask;
    start.m_heurParams = start.ComputeHeurParams();
    TMoveVector solutions(true);
    const TSearchResult r = SolveMultithreaded(start, problem.m_wPlies, solutions, false, true);
    EXPECT_EQ(r, SR_MATE);
    return KeyTexts(std::vector<TMove>(solutions.begin(), solutions.end()));
}

} // namespace

TEST(WorkerForcedMateRun, AMoveTheRunDoesNotProveIsStillSearched)
{
    const std::string text = "UTF-8\n1 #2 AllSolutions\n{\n  FEN: 7k/8/6K1/8/8/8/8/1Q6\n}\n";
    const std::vector<std::string> keys = SolveKeys(text, 0);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(SolveKeys(text, SH_FINDFORCEDMATE), keys);
}
