// The workers' first forced-mate run under SH_FINDFORCEDMATE: a move it does
// not prove is left to the passes without the switch, so the switch costs
// no key.
#include <gtest/gtest.h>

#include "SolvingFixtures.h"
#include "board/node/SpecialHeuristics.h"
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
    const TTwoThreadSolve solve = SolveOnTwoThreads(collection, mask);
    EXPECT_GE(solve.threads, 2);
    EXPECT_EQ(solve.result, SR_MATE);
    return solve.keys;
}

} // namespace

TEST(WorkerForcedMateRun, AMoveTheRunDoesNotProveIsStillSearched)
{
    const std::string text = "UTF-8\n1 #2 AllSolutions\n{\n  FEN: 7k/8/6K1/8/8/8/8/1Q6\n}\n";
    const std::vector<std::string> keys = SolveKeys(text, 0);
    ASSERT_FALSE(keys.empty());
    EXPECT_EQ(SolveKeys(text, SH_FINDFORCEDMATE), keys);
}
