// The workers' catch-up with a first move's pass level.  Once a key has
// stopped the relaxation (STOPRELAXHEURISTICSONFIRSTSOLUTION in an
// all-solutions solve), the moves still open go to the pass without
// heuristics, so the solve ends and finds every key; a time-dependent step
// counts as one more pass once, however many workers make it.
#include <gtest/gtest.h>

#include "SolvingFixtures.h"
#include "settings/Options.h"
#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/selection/HeuristicRelaxation.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchContext.h"
#include "board/makers/HeurParams.h"

using namespace solving_test;

namespace {

struct TRun {
    std::vector<std::string> keys;
    uint64_t nTried = 0;   // first moves the workers took in all passes
    bool bStopped = false; // a key stopped the relaxation
    uint64_t nExpectedPasses = 0;
    uint64_t nFirstMoves = 0;
};

// The two-thread all-solutions solve of the #4 (or the stipulation given),
// started under the mask given.
TRun Solve(const std::string& fen, uint32_t mask, bool bStopRelax, const std::string& stipulation = "#4")
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 " + stipulation + " AllSolutions" + std::string(bStopRelax ? " STOPRELAXHEURISTICSONFIRSTSOLUTION" : "") +
                             "\n{\n  FEN: " + fen + "\n}\n");
    const TTwoThreadSolve solve = SolveOnTwoThreads(collection, mask);
    EXPECT_GE(solve.threads, 2);
    EXPECT_EQ(solve.result, SR_MATE);
    const TChessProblem& problem = *collection.Find(1);
    return {solve.keys, problem.m_nFirstMovesTried.load(), problem.m_bRelaxationStopped.load() != 0,
            problem.m_nExpectedPasses.load(), problem.m_byFirstMoves};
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
    // The other worker may have begun one more first move under the old
    // mask at the moment the key stopped the relaxation: that search counts.
    EXPECT_LE(stopped.nTried, ladder.nTried + 1);
}

// The #5's relaxation turns the relaxed guarded-figure list on after the list
// has left the mask: that level repeats the one before move for move, and the
// moves still open there (15 of 17) are searched at it again all the same.
// With a move searched by one worker at a time that makes 17 + 15 + 15 = 47
// first-move searches, the last 15 in the pass without heuristics: three
// levels for the three passes expected, where the root solve leaves the
// repeated one out (RootPasses, on the same position), and 32 would be
// searched.  When each worker reaches its next level is a race, which may add
// a take or two, never more than every move at every level.
TEST(WorkerRelaxation, ALevelThatRepeatsTheLastSearchesItsOpenMovesAgain)
{
    const bool bSameMove = LetAnalyzeTheSameMoveInTwoThreads.exchange(false);
    const std::string fen = "5K1k/7b/3P2p1/8/7R/5n2/8/8";
    const TRun run = Solve(fen, 0, false, "#5");
    LetAnalyzeTheSameMoveInTwoThreads.store(bSameMove);
    EXPECT_EQ(run.keys, (std::vector<std::string> {"d6d7"}));
    EXPECT_EQ(run.nFirstMoves, 17u);
    EXPECT_EQ(run.nExpectedPasses, 3u);
    EXPECT_GE(run.nTried, 47u);
    EXPECT_LE(run.nTried, 3u * 17);
}

// Every first move a worker takes counts towards the progress, searched or
// not: in one pass over the #2's moves, those that cannot be made (the
// pinned knight's, the king's next to the black king) count as well, and the
// count comes to all the moves.
TEST(WorkerRelaxation, EveryMoveTakenCountsTowardsTheProgress)
{
    const TRun run = Solve("k7/8/1K6/2N5/8/4b3/8/7R", 0, false, "#2");
    EXPECT_FALSE(run.keys.empty());
    EXPECT_EQ(run.nTried, run.nFirstMoves);
}

namespace {

// A clock that stands at the start of the pass: every time-dependent step
// is taken within the time limit.
const TSearchProblem* g_pTimedProblem = nullptr;
uint64_t ClockAtPassStart() { return g_pTimedProblem->m_nPassStartTick.load(); }

// The forced-mate ladder from kind 3 with no further kinds of its own: its
// next steps are the time-dependent ones.
void StartAtForcedMateKind3(TChessboard& start)
{
    TSolveState& st = SolveStateOf(start);
    st.m_nFFMKind = 3;
    st.m_byFFMKindAtStart = 3;
    st.m_byFFMRelaxLimit = 0;
    st.m_byVerifyHeuristics = 255;
}

struct TTimedRun {
    std::vector<std::string> keys;
    uint64_t nExpectedPasses = 0;
    size_t nTriedKeys = 0;
};

TTimedRun SolveTimed(const std::string& fen, bool bTwoThreads)
{
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #3 AllSolutions\n{\n  FEN: " + fen + "\n}\n");
    const uint32_t mask = SH_FINDFORCEDMATE | SH_AREKINGSNEAR;
    g_pTimedProblem = collection.Find(1);
    // Timed steps are taken from an epoch, as a regression run sets one.
    collection.Find(1)->m_nRelaxEpochTick.store(1);
    g_relaxationClock.store(ClockAtPassStart);
    TTimedRun run;
    if (bTwoThreads) {
        const TTwoThreadSolve solve = SolveOnTwoThreads(collection, mask, StartAtForcedMateKind3);
        EXPECT_GE(solve.threads, 2);
        EXPECT_EQ(solve.result, SR_MATE);
        run.keys = solve.keys;
    } else {
        TChessProblem& problem = *collection.Find(1);
        TChessboard& start = *problem.PrepareForSolving(1);
        CheckStartingPosition(start, problem.m_wPlies, true, nullptr);
        start.m_specialHeuristics = mask;
        start.m_heurParams = ComputeHeurParams(start);
        StartAtForcedMateKind3(start);
        TMoveVector solutions(true);
        EXPECT_EQ(SolvePosition<false>(start, problem.m_wPlies, &solutions, {}), SR_MATE);
        run.keys = KeyTexts(std::vector<TMove>(solutions.begin(), solutions.end()));
    }
    g_relaxationClock.store(nullptr);
    const TChessProblem& problem = *collection.Find(1);
    run.nExpectedPasses = problem.m_nExpectedPasses.load();
    run.nTriedKeys = problem.m_TriedHeuristicsKeys.size();
    return run;
}

} // namespace

// Every time-dependent step of the forced-mate ladder is accepted, and each counts as one more pass.  The
// workers record the key such a step reaches, so the step counts once
// however many workers make it: the expected passes are those of the
// one-thread solve, and the keys are the same.
TEST(WorkerRelaxation, ATimeDependentStepCountsOnePassForAllWorkers)
{
    struct TCase {
        const char* fen;
        std::vector<std::string> keys;
    };
    const TCase cases[] = {
        {"8/3P2P1/3N4/3k4/4N3/4K3/8/8", {"d7d8n", "g7g8q"}},
        {"n3b3/Npp4R/p1pp4/k7/N7/Kp6/8/R5B1", {"a4b6", "a4c5", "g1d4", "g1e3", "g1f2"}},
        {"1r5k/4NP1b/7K/8/6R1/8/8/8", {"g4g8"}},
    };
    for (const TCase& c : cases) {
        const TTimedRun one = SolveTimed(c.fen, false);
        const TTimedRun two = SolveTimed(c.fen, true);
        EXPECT_EQ(one.keys, c.keys) << c.fen;
        EXPECT_EQ(two.keys, c.keys) << c.fen;
        EXPECT_GT(two.nTriedKeys, 0u) << c.fen;
        EXPECT_EQ(two.nExpectedPasses, one.nExpectedPasses) << c.fen;
    }
}
