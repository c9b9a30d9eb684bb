// The workers' single-queen phase under SH_SINGLEQUEENMATE: in the
// all-solutions mode the queen's keys it proves are only part of the answer,
// so the other keys must still be found.
#include <gtest/gtest.h>

#include "SolvingFixtures.h"
#include "board/node/SpecialHeuristics.h"
#include "problems/StartNode.h"
#include "problems/StartingPositions.h"
#include "search/runtime/SearchRoot.h"
#include "solving/MultithreadedSolve.h"

using namespace solving_test;

namespace {

std::vector<std::string> WorkerSolveKeys(const std::string& text, int threads, uint32_t mask)
{
    TProblemCollection collection;
    LoadText(collection, text);
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = static_cast<uint8_t>(threads);
    TChessboard& start = *problem.PrepareForSolving(threads);
    CheckStartingPosition(start, problem.m_wPlies, true, nullptr);
    start.m_specialHeuristics = mask;
    start.m_heurParams = start.ComputeHeurParams();
    TMoveVector solutions(true);
    EXPECT_EQ(SolveMultithreaded(start, problem.m_wPlies, solutions, false, true), SR_MATE);
    return KeyTexts(std::vector<TMove>(solutions.begin(), solutions.end()));
}

} // namespace

// The queen's search proves its mates on h8 (a1a7, a1e5, a1g1) in the
// shares of the workers; the other queen moves and the king's two steps mate
// as well and must still be found by the main loop.
TEST(WorkerSingleQueenPhase, AllSolutionsKeepsTheOtherMensKeys)
{
    const char* const placement = "7k/8/5K2/8/8/8/8/Q7";
    const int moves = 3;
    TSearchRoot reference(std::string(placement) + " w - - 0 1", 2 * moves - 1);
    const std::vector<std::string> keys = KeyTexts(test_support::OracleMatingKeys(reference.Root(), moves));
    ASSERT_GT(keys.size(), 3u);
    const std::string text = "UTF-8\n1 #" + std::to_string(moves) + " AllSolutions\n{\n  FEN: " + placement + "\n}\n";
    for (int threads : {2, 3})
        EXPECT_EQ(WorkerSolveKeys(text, threads, SH_SINGLEQUEENMATE), keys) << threads << " workers";
}
