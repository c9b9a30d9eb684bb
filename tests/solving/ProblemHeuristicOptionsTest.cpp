// A problem's own heuristic switches reach the root of its solve, and the
// solve still finds exactly the problem's keys.
#include <gtest/gtest.h>

#include <map>
#include <vector>

#include "board/SpecialHeuristics.h"
#include "search/heuristics/HeuristicSelection.h"
#include "solving/SolveProblem.h"
#include "SolvingFixtures.h"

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

        problem.EnsureSearchContext();
        TChessboard& root = *problem.GetStartBoard();
        std::map<int, std::vector<TMove>> scores;
        scores[1].push_back(TMove {0, 0, 0, 0});
        AnalyzePositionBeforeSolving(root, 1, scores);
        EXPECT_TRUE(root.m_specialHeuristics & SH_DONTLETBLACKQUEENCHECKTWICE);
        EXPECT_FALSE(root.m_specialHeuristics & SH_3MOVESTOMATE);
        EXPECT_EQ(root.m_heurParams, root.ComputeHeurParams());

        TSolveProblemArgs args;
        testing::internal::CaptureStdout();
        const TMoveVector keys = SolveProblem(problem, args);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(KeyTexts(keys.m_Moves), corpus.m_Entries[k].m_keys) << corpus.m_Entries[k].m_fen;
    }
}
