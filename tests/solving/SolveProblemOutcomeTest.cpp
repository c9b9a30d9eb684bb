// What a solve leaves behind: a problem it may not solve as it stands is
// refused with the reason (never answered as one without a solution), and a
// console run gives its register memory back for the next problem.
#include <gtest/gtest.h>

#include "board/node/ChessException.h"
#include "platform/Ticks.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"
#include "solving/ProblemHeuristics.h"
#include "solving/SolveProblem.h"
#include "SolvingFixtures.h"

using namespace solving_test;

namespace {

const char* kMateInFive = "N6k/b3NK2/8/rp1pp3/p7/3B4/5p1p/2B5"; // key e7-g6

TChessProblem& OneProblem(TProblemCollection& collection, const std::string& head, const char* placement)
{
    LoadText(collection, "UTF-8\n1 " + head + "\n{\n  FEN: " + placement + "\n}\n");
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 1;
    return problem;
}

TMoveVector SolveQuietly(TChessProblem& problem, const TSolveProblemArgs& args)
{
    testing::internal::CaptureStdout();
    try {
        TMoveVector keys = SolveProblem(problem, args);
        testing::internal::GetCapturedStdout();
        return keys;
    } catch (...) {
        testing::internal::GetCapturedStdout();
        throw;
    }
}

} // namespace

TEST(SolveProblemOutcome, AMirrorOnlyProblemIsRefusedWithItsReasonNotAnsweredAsUnsolved)
{
    for (const bool bWithWindow : {false, true}) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#5 MirrorOnly", kMateInFive);
        TSolveProblemArgs args;
        args.m_bWithWindow = bWithWindow;
        std::string line = "untouched";
        args.m_pResultLine = &line;
        try {
            const TMoveVector keys = SolveQuietly(problem, args);
            ADD_FAILURE() << "window " << bWithWindow << ": answered with " << keys.Size() << " keys";
        } catch (const ChessException& e) {
            EXPECT_NE(std::string(e.what()).find("MirrorOnly"), std::string::npos) << e.what();
        }
        EXPECT_EQ(line, "untouched") << "no result line for a problem that was not solved";
    }
}

TEST(SolveProblemOutcome, AConsoleRunEmptiesTheTemporaryRegisterAWindowRunKeepsIt)
{
    const bool bClearing = ClearRegisterOnStartSolving.load();
    ClearRegisterOnStartSolving.store(false);
    for (const bool bWithWindow : {false, true}) {
        TProblemCollection collection;
        TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
        // What an earlier solve of the problem learnt stands in the register.
        problem.EnsureSearchContext();
        ASSERT_TRUE(problem.m_TempRegister);
        problem.m_TempRegister->SetHashTableSize(1024, false);
        problem.m_TempRegister->m_nMaxElements.store(1u << 30);
        uint8_t squares[64] = {};
        squares[4] = WHITE_KING;
        squares[60] = BLACK_KING;
        squares[35] = WHITE_PAWN;
        problem.m_TempRegister->StoreSquares(6, squares, true, 1);
        ASSERT_GT(problem.m_TempRegister->GetElementsCount(), 0u);
        TSolveProblemArgs args;
        args.m_bWithWindow = bWithWindow;
        const TMoveVector keys = SolveQuietly(problem, args);
        ASSERT_EQ(KeyTexts(keys.m_Moves), std::vector<std::string>{"e7g6"});
        if (bWithWindow)
            EXPECT_GT(problem.m_TempRegister->GetElementsCount(), 0u) << "the window keeps what it learnt";
        else
            EXPECT_EQ(problem.m_TempRegister->GetElementsCount(), 0u);
    }
    ClearRegisterOnStartSolving.store(bClearing);
}

// The relaxation's timed steps measure a run only from an epoch that a
// caller who wants them sets (the regression runner, the heuristics dialog,
// the problem search); a plain solve leaves the epoch at 0, so its passes
// take no timed step and stay the same from run to run.
TEST(SolveProblemOutcome, APlainSolveStartsNoRelaxationEpochTheProblemSearchDoes)
{
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#5", kMateInFive);
    const TMoveVector keys = SolveQuietly(problem, TSolveProblemArgs{});
    ASSERT_EQ(KeyTexts(keys.m_Moves), std::vector<std::string>{"e7g6"});
    EXPECT_EQ(problem.m_nRelaxEpochTick.load(), 0u);
    for (int i = 0; i < TSearchProblem::RELAXATION_TICK_ENTRIES; ++i)
        EXPECT_EQ(problem.m_RelaxationTicks[i].load(), 0u) << "entry " << i;

    const uint64_t before = platform::GetTickCount64();
    GetRelaxedProblemHeuristics(problem);
    EXPECT_GE(problem.m_nRelaxEpochTick.load(), before);
}

// A solve starts the emptying of a full register from the shallow depths
// again, whatever depth the previous problem's emptying reached, and its
// settings say the initial heuristics are still being chosen.
TEST(SolveProblemOutcome, ASolveStartsTheRegisterEmptyingAfreshAndShowsTheHeuristicsPending)
{
    TProblemCollection collection;
    TChessProblem& problem = OneProblem(collection, "#3", "7k/8/6K1/8/8/8/8/1R6");
    EXPECT_EQ(problem.m_sInitialHeuristics, "");
    g_shLastRemovalDepth.store(21);
    TSolveProblemArgs args;
    const TMoveVector keys = SolveQuietly(problem, args);
    EXPECT_FALSE(keys.Empty());
    EXPECT_EQ(g_shLastRemovalDepth.load(), 0);
    EXPECT_EQ(problem.m_sInitialHeuristics, "initial position check pending...");
}
