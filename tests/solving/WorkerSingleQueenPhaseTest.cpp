// The workers' single-queen phase under SH_SINGLEQUEENMATE: in the
// all-solutions mode the queen's keys it proves are only part of the answer,
// so the other keys must still be found.
#include <gtest/gtest.h>

#include <algorithm>

#include "SolvingFixtures.h"
#include "board/node/SpecialHeuristics.h"
#include "problems/StartNode.h"
#include "problems/StartingPositions.h"
#include "search/main/RootDriver.h"
#include "search/main/SingleQueenMate.h"
#include "search/runtime/SearchContext.h"
#include "settings/Options.h"
#include "solving/ScopedRestore.h"
#include "search/runtime/SearchRoot.h"
#include "solving/MultithreadedSolve.h"
#include "board/makers/HeurParams.h"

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
    start.m_heurParams = ComputeHeurParams(start);
    TMoveVector solutions(true);
    EXPECT_EQ(SolveMultithreaded(start, problem.m_wPlies, solutions, false, true, nullptr), SR_MATE);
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

// The queen's trials run only where the precalculated tables do not answer
// the node: a worker's start node, like the root solve's, that the tables
// cover keeps SH_SINGLEQUEENMATE for the main loop without the trials.
TEST(WorkerSingleQueenPhase, TheTrialsWaitForNodesTheTablesDoNotAnswer)
{
    const struct {
        uint32_t mask;
        bool bPrecalculated;
        bool bTrials;
    } cases[] = {
        {SH_SINGLEQUEENMATE, false, true},
        {SH_SINGLEQUEENMATE | SH_KEEPKINGONTHEEDGE, false, true},
        {SH_SINGLEQUEENMATE, true, false},
        {SH_KEEPKINGONTHEEDGE, false, false},
    };
    for (const auto& c : cases) {
        TSearchRoot position("7k/8/5K2/8/8/8/8/Q7 w - - 0 1", 11);
        TChessboard& node = position.Root();
        node.m_specialHeuristics = c.mask;
        if (c.bPrecalculated)
            node.m_nodeFlags |= NF_PRECALCULATED;
        else
            node.m_nodeFlags &= static_cast<uint16_t>(~NF_PRECALCULATED);
        EXPECT_EQ(TakesSingleQueenTrials(node), c.bTrials) << std::hex << c.mask << " " << c.bPrecalculated;
    }
}

// With one move left the queen's search answers from the mate in one at the
// node itself and names no move.  A trial that proves without naming a key
// is no proof for the worker: ending on it would claim a mate while handing
// the driver no key, and the solve would lose the mate.  The worker goes on
// with the main loop instead, and the solve answers the mate with its keys.
TEST(WorkerSingleQueenPhase, AProofThatNamesNoKeyLeavesTheKeysToTheMainLoop)
{
    const char* const placement = "6k1/8/6K1/8/8/8/8/Q7";
    TSearchRoot reference(std::string(placement) + " w - - 0 1", 1);
    const std::vector<std::string> keys = KeyTexts(test_support::OracleMatingKeys(reference.Root(), 1));
    ASSERT_FALSE(keys.empty());
    // The queen's search itself claims the mate and lists nothing.
    {
        TSearchRoot position(std::string(placement) + " w - - 0 1", 1);
        TChessboard& root = position.Root();
        root.m_specialHeuristics = SH_SINGLEQUEENMATE;
        root.m_heurParams = ComputeHeurParams(root);
        TSolveState& state = SolveStateOf(root);
        state.m_vFoundMoves.Clear();
        ASSERT_EQ(FindSingleQueenMateRoot(root, false), 1);
        EXPECT_TRUE(state.m_vFoundMoves.Empty());
    }
    // A register cleared at the start leaves the first moves to the workers.
    TRestoreAtomicOnExit<bool> clear(ClearRegisterOnStartSolving, true);
    const struct {
        const char* mode;
        bool bAll;
    } modes[] = {{"", false}, {" AllSolutions", true}};
    for (const auto& m : modes) {
        const std::string text = std::string("UTF-8\n1 #1") + m.mode + "\n{\n  FEN: " + placement + "\n}\n";
        for (int threads : {2, 3}) {
            const std::vector<std::string> found = WorkerSolveKeys(text, threads, SH_SINGLEQUEENMATE);
            ASSERT_FALSE(found.empty()) << m.mode << " " << threads << " workers";
            if (m.bAll)
                EXPECT_EQ(found, keys) << threads << " workers";
            else
                EXPECT_NE(std::find(keys.begin(), keys.end(), found.front()), keys.end()) << found.front();
        }
    }
}
