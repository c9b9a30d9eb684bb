// A problem's own heuristic switches and sort indications reach its solve,
// and the solve still finds exactly the problem's keys.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "board/node/SpecialHeuristics.h"
#include "problems/ChessProblem.h"
#include "search/heuristics/selection/HeuristicSelection.h"
#include "settings/Options.h"
#include "solving/ScopedRestore.h"
#include "solving/SolveProblem.h"
#include "SolvingFixtures.h"
#include "board/makers/HeurParams.h"

using namespace solving_test;

TEST(ProblemHeuristicOptions, TheSwitchesReachTheRootAndTheKeysStay)
{
    const TCorpusCollection corpus = CorpusCollection("AllSolutions SH_DONTLETBLACKQUEENCHECKTWICE (on) SH_3MOVESTOMATE OFF");
    for (int nMoves : {3, 4}) {
        size_t k = 0;
        while (k < corpus.m_Entries.size() && corpus.m_Entries[k].m_nMoves != nMoves)
            ++k;
        ASSERT_LT(k, corpus.m_Entries.size());
        TProblemCollection collection;
        LoadText(collection, corpus.m_sText);
        TChessProblem& problem = *collection.Find(static_cast<uint32_t>(k + 1));

        TChessboard& root = *problem.GetStartBoard();
        std::map<int, std::vector<TMove>> scores;
        scores[1].push_back(TMove {0, 0, 0, 0});
        AnalyzePositionBeforeSolving(root, 1, scores);
        EXPECT_TRUE(root.m_specialHeuristics & SH_DONTLETBLACKQUEENCHECKTWICE);
        EXPECT_FALSE(root.m_specialHeuristics & SH_3MOVESTOMATE);
        EXPECT_EQ(root.m_heurParams, ComputeHeurParams(root));

        TSolveProblemArgs args;
        testing::internal::CaptureStdout();
        const TMoveVector keys = SolveProblem(problem, args);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(KeyTexts(keys.m_Moves), corpus.m_Entries[k].m_keys) << corpus.m_Entries[k].m_fen;
    }
}

// The known lines of a known position join the working sort indications the
// solve makes from the problem's own, after them; without the setting only
// the problem's own order the search.
TEST(ProblemHeuristicOptions, KnownLinesJoinTheProblemsOwnSortIndications)
{
    for (const uint8_t bySetting : {uint8_t{0}, uint8_t{1}}) {
        const TRestoreAtomicOnExit<uint8_t> use(UsePredefinedIndications, bySetting);
        TProblemCollection collection;
        // Two known solution lines, each with its own key.
        LoadText(collection, "1 #1\n{\n    FEN: 8/8/8/8/7R/7P/6p1/2B1K1kb\n}\n");
        TChessProblem& problem = *collection.Find(1);
        problem.m_SortIndications.Parse("1.Rh4-h8");
        TSolveProblemArgs args;
        testing::internal::CaptureStdout();
        SolveProblem(problem, args);
        testing::internal::GetCapturedStdout();
        const auto it = problem.m_PredefinedSortIndications.m_Entries.find(1);
        ASSERT_NE(it, problem.m_PredefinedSortIndications.m_Entries.end()) << int{bySetting};
        const std::vector<TSortIndicationEntry>& keys = it->second;
        EXPECT_EQ(keys.size(), bySetting ? 3u : 1u);
        EXPECT_EQ(keys.front().m_byTo, 63) << "the problem's own entry comes first";
        EXPECT_EQ(problem.m_PredefinedSortIndications.m_VariantNames.size(), bySetting ? 2u : 0u);
    }
}
