// The solve routine over the mate corpus: every key in all-solutions mode,
// one of them in first-solution mode, and the stop after the second, third
// and fourth distinct key.  With the exhaustive stand-in root solve this
// covers the routine's paths; the same checks hold for the real root solve.
#include <gtest/gtest.h>

#include <memory>

#include "solving/SolveProblem.h"
#include "SolvingFixtures.h"

using namespace solving_test;

namespace {

TMoveVector SolveQuietly(TChessProblem& problem, bool* pbAsExpected = nullptr)
{
    TSolveProblemArgs args;
    args.m_pbAsExpected = pbAsExpected;
    testing::internal::CaptureStdout();
    TMoveVector keys = SolveProblem(problem, args);
    testing::internal::GetCapturedStdout();
    return keys;
}

} // namespace

TEST(CorpusSolve, AllSolutionsFindsEveryKeyAndFirstSolutionOneOfThem)
{
    for (const uint8_t threads : {1, 4})
    for (const char* options : {"AllSolutions", ""}) {
        const bool bAll = options[0] != 0;
        const TCorpusCollection corpus = CorpusCollection(options);
        ASSERT_GE(corpus.m_Entries.size(), 100u);
        TProblemCollection collection;
        LoadText(collection, corpus.m_sText);
        for (size_t k = 0; k < corpus.m_Entries.size(); ++k) {
            const test_support::TCorpusEntry& e = corpus.m_Entries[k];
            TChessProblem& problem = *collection.Find(static_cast<uint32_t>(k + 1));
            problem.m_byRequestedThreads = threads;
            const std::vector<std::string> found = KeyTexts(SolveQuietly(problem).m_Moves);
            if (bAll) {
                EXPECT_EQ(found, e.m_keys) << e.m_fen << " threads " << int(threads);
            } else {
                ASSERT_EQ(found.size(), 1u) << e.m_fen;
                EXPECT_TRUE(std::find(e.m_keys.begin(), e.m_keys.end(), found[0]) != e.m_keys.end()) << e.m_fen;
            }
        }
    }
}

TEST(CorpusSolve, StopAfterTheSecondThirdOrFourthDistinctKey)
{
    const TCorpusCollection plain = CorpusCollection("AllSolutions");
    size_t tested = 0;
    for (const uint8_t threads : {1, 4})
    for (const auto& [option, limit] : {std::pair{"StopOnDual", 2u}, {"StopOn3Sol", 3u}, {"StopOn4Sol", 4u}}) {
        const TCorpusCollection corpus = CorpusCollection(std::string("AllSolutions ") + option);
        TProblemCollection collection;
        LoadText(collection, corpus.m_sText);
        for (size_t k = 0; k < corpus.m_Entries.size(); ++k) {
            const test_support::TCorpusEntry& e = corpus.m_Entries[k];
            if (e.m_keys.size() < limit)
                continue;
            TChessProblem& problem = *collection.Find(static_cast<uint32_t>(k + 1));
            problem.m_byRequestedThreads = threads;
            const std::vector<std::string> found = KeyTexts(SolveQuietly(problem).m_Moves);
            // Workers that proved keys at the same time may all report them.
            if (threads == 1)
                ASSERT_EQ(found.size(), limit) << option << " " << e.m_fen;
            else
                ASSERT_GE(found.size(), limit) << option << " " << e.m_fen;
            for (const std::string& key : found)
                EXPECT_TRUE(std::find(e.m_keys.begin(), e.m_keys.end(), key) != e.m_keys.end()) << e.m_fen;
            EXPECT_EQ(problem.m_nCommand.load(), CMD_STOP);
            ++tested;
        }
    }
    EXPECT_GE(tested, 3u);
}

TEST(CorpusSolve, TheResultLineComparesTheKeysWithTheAnswer)
{
    // #2 with one key, Qh5-a5; a wrong answer fails with both lists.
    const std::string fen = "2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8";
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2\n{\n FEN: " + fen + "\n ANSWER: Qh5-a5\n}\n2 #2\n{\n FEN: " + fen
                             + "\n ANSWER: Qh5-h8\n}\n3 #2\n{\n FEN: " + fen + "\n}\n4 #1\n{\n FEN: " + fen + "\n}\n");
    const std::pair<int, const char*> cases[] = {
        {1, "] Test #1 M0 ok ("},
        {2, "] Test #2 M0 failed:\n\tfound:\n\n1. h5-a5\n\tshould be:\n\n1. h5-h8\n"},
        {3, "] Prob.#3 M0 Qh5-a5 ("},
        {4, "] Prob.#4 M0 No solution ("},
    };
    for (const auto& [number, expected] : cases) {
        TChessProblem& problem = *collection.Find(static_cast<uint32_t>(number));
        problem.m_byRequestedThreads = 1;
        std::string line;
        bool bAsExpected = false;
        TSolveProblemArgs args;
        args.m_pResultLine = &line;
        args.m_pbAsExpected = &bAsExpected;
        testing::internal::CaptureStdout();
        SolveProblem(problem, args);
        const std::string printed = testing::internal::GetCapturedStdout();
        // Progress lines may come first; the result line is the last and
        // starts a line of its own.
        ASSERT_GE(printed.size(), line.size()) << printed;
        const size_t at = printed.size() - line.size();
        EXPECT_EQ(printed.substr(at), line);
        EXPECT_TRUE(at == 0 || printed[at - 1] == '\n') << printed;
        EXPECT_NE(line.find(expected), std::string::npos) << line;
        EXPECT_EQ(line.rfind("[SnglSolution, 1thrd(s)]", 0), 0u) << line;
        EXPECT_EQ(bAsExpected, number == 1 || number == 3) << number;
    }
}

TEST(CorpusSolve, FourSolvesAtOnceTakeEverySlotAndAFifthGoesWithoutOne)
{
    ResetProblemSlotPool();
    TChessProblem problems[5];
    std::vector<std::unique_ptr<TFoundMovesBufferLease>> leases;
    for (TChessProblem& p : problems)
        leases.push_back(std::make_unique<TFoundMovesBufferLease>(p));
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(leases[static_cast<size_t>(i)]->Taken());
    EXPECT_FALSE(leases[4]->Taken());
    EXPECT_EQ(problems[4].m_pFoundMovesBuffer, nullptr);
    EXPECT_EQ(g_ProblemSlotPool.m_nInUse.load(), 4u);
    leases[1].reset();
    EXPECT_EQ(problems[1].m_pFoundMovesBuffer, nullptr);
    TFoundMovesBufferLease again(problems[4]);
    EXPECT_TRUE(again.Taken());
    EXPECT_EQ(problems[4].m_pFoundMovesBuffer, &g_ProblemSlotPool.m_Slots[1]);
}

TEST(CorpusSolve, TheMainVariantGivesTheSortIndicationsWhenAsked)
{
    const std::string fen = "2brrb2/8/p7/7Q/1p1kpPp1/1P1pN1K1/3P4/8";
    TProblemCollection collection;
    LoadText(collection, "UTF-8\n1 #2 UseMainVariantAsSortIndications\n//!VARIANTS\n//!{Main variant} Qh5-a5 Kd4-e5\n"
                         "//!ENDVARIANTS\n{\n FEN: " + fen + "\n}\n2 #2\n//!VARIANTS\n//!{Main variant} Qh5-a5 Kd4-e5\n"
                         "//!ENDVARIANTS\n{\n FEN: " + fen + "\n}\n");
    for (uint32_t n : {1u, 2u}) {
        TChessProblem& problem = *collection.Find(n);
        problem.m_byRequestedThreads = 1;
        bool bAsExpected = false;
        std::string line;
        TSolveProblemArgs args;
        args.m_pbAsExpected = &bAsExpected;
        args.m_pResultLine = &line;
        testing::internal::CaptureStdout();
        SolveProblem(problem, args);
        testing::internal::GetCapturedStdout();
        EXPECT_EQ(problem.m_PredefinedSortIndications.IsEmpty(), n == 2) << n;
        // The main variant's key is the expected one.
        EXPECT_TRUE(bAsExpected) << line;
        EXPECT_NE(line.find("Test #" + std::to_string(n) + " M0 ok"), std::string::npos) << line;
    }
}
