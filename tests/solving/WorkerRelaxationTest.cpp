// The workers' catch-up with a first move's pass level once a key has
// stopped the relaxation (STOPRELAXHEURISTICSONFIRSTSOLUTION in an
// all-solutions solve): the moves still open go to the pass without
// heuristics, so the solve ends and finds every key.
#include <gtest/gtest.h>

#include "SolvingFixtures.h"
#include "board/SpecialHeuristics.h"

using namespace solving_test;

namespace {

struct TRun {
    std::vector<std::string> keys;
    uint64_t nTried = 0;   // first-move searches of all passes
    bool bStopped = false; // a key stopped the relaxation
};

// The two-thread all-solutions solve of the #4, started under the mask given.
TRun Solve(const std::string& fen, uint32_t mask, bool bStopRelax)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #4 AllSolutions" + std::string(bStopRelax ? " STOPRELAXHEURISTICSONFIRSTSOLUTION" : "") +
                             "\n{\n  FEN: " + fen + "\n}\n");
    const TTwoThreadSolve solve = SolveOnTwoThreads(collection, mask);
    EXPECT_GE(solve.threads, 2);
    EXPECT_EQ(solve.result, SR_MATE);
    const TChessProblem& problem = *collection.Find(1);
    return {solve.keys, problem.m_nFirstMovesTried.load(), problem.m_bRelaxationStopped.load() != 0};
}

} // namespace

// The key Nd1-c3 is proved under the edge and guarded-figure switches while
// other first moves stay open: with the option, those go straight to the
// pass without heuristics instead of being searched again under the mask
// the key stopped at.
TEST(WorkerRelaxation, AKeyThatStopsTheRelaxationSendsTheOpenMovesToTheFinalPass)
{
    const std::string fen = "3r4/2R1P2N/p3Bp2/K2PkP2/1P5P/2p1P3/pBp1R3/Q2N4";
    const uint32_t mask = SH_KEEPKINGONTHEEDGE | SH_DONTLETFIGUREUNBLOCK;
    const TRun ladder = Solve(fen, mask, false);
    const TRun stopped = Solve(fen, mask, true);
    EXPECT_EQ(ladder.keys, std::vector<std::string>{"d1c3"});
    EXPECT_TRUE(stopped.bStopped);
    EXPECT_EQ(stopped.keys, ladder.keys);
    EXPECT_LE(stopped.nTried, ladder.nTried);
}
