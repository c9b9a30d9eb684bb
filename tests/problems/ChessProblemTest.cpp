#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <memory>
#include <string>

#include "board/node/ChessException.h"
#include "platform/TestTempDirectory.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "registers/TemporaryRegister.h"
#include "problems/StartNode.h"
#include "search/runtime/SearchContext.h"
#include "settings/LangText.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"

TEST(ChessProblem, NewProblemHasAStartNodeForEveryCore)
{
    TChessProblem p;
    EXPECT_EQ(p.GetType(), PROBLEM_DIRECT_MATE);
    EXPECT_EQ(p.m_wPlies, 3);
    EXPECT_EQ(p.m_wSearchPlies, 3);
    EXPECT_EQ(p.GetStipulationText(), "#2");
    TChessboard* start = p.GetStartBoard();
    ASSERT_NE(start, nullptr);
    EXPECT_EQ(p.GetCurrentBoard(), start);
    EXPECT_EQ(start->m_pProblem, &p);
    // The search finds the start position through its view of the problem.
    EXPECT_EQ(static_cast<const TSearchProblem&>(p).GetStartSquares(), start->m_squares);
    EXPECT_EQ(start->m_pParent, nullptr);
    EXPECT_EQ(start->m_shPliesAtRoot, 5);
    EXPECT_EQ(start->m_shPliesLeft, 5);
    EXPECT_EQ(start->m_whiteKingFile, -1);
    EXPECT_EQ(start->m_blackKingRank, -1);
    EXPECT_EQ(start->m_kingFlags, KF_FRESH);
    EXPECT_EQ(start->m_passState, 1);
    EXPECT_EQ(start->m_dontLetFigureUnblockSquares[7], 255);
    // The node stack and both registers come with the problem; the
    // temporary register knows its owner.
    ASSERT_NE(start->m_pContext, nullptr);
    ASSERT_NE(p.m_Register.get(), nullptr);
    ASSERT_NE(p.m_TempRegister.get(), nullptr);
    EXPECT_EQ(p.m_TempRegister->m_pProblem, &p);
    EXPECT_EQ(SolveStateOf(*start).m_pOwnerBoard, start);
    EXPECT_EQ(start->m_pContext->Fields().m_pRootBoard, start);

    const uint32_t cores = GetProcessorCoreCount(false, true);
    if (cores > 1) {
        EXPECT_EQ(p.GetBoardThreads(), std::min<uint32_t>(cores, 255));
        EXPECT_EQ(p.m_byThreads, p.GetBoardThreads());
        EXPECT_EQ(p.m_byMode, MODE_FIRST_SOLUTION | MODE_MULTITHREADED);
        auto* multi = static_cast<TMultithreadedChessboard*>(start);
        EXPECT_EQ(multi->m_shThreads, p.GetBoardThreads());
        EXPECT_EQ(multi->m_shCores, static_cast<int16_t>(cores));
        EXPECT_EQ(p.GetPreviousThreadCount(), 0);
    } else {
        EXPECT_EQ(p.GetBoardThreads(), 1);
        EXPECT_EQ(p.m_byMode, MODE_FIRST_SOLUTION);
    }
    EXPECT_EQ(p.m_nCommand.load(), CMD_RUN);
    EXPECT_EQ(p.m_bSolveIdle.load(), 1);
    EXPECT_EQ(p.m_nThreadPriority, -1);
    EXPECT_EQ(p.m_shShortMateDepth, -1);
    EXPECT_EQ(p.m_byKeyLineFile, 255);
    EXPECT_EQ(p.m_wKeyDiagonal, 0xFFFF);
    EXPECT_EQ(p.m_bSingleSolution, 1);
    ASSERT_NE(p.m_pFirstMoveMap, nullptr);
    EXPECT_TRUE(p.m_pFirstMoveMap->empty());
    EXPECT_EQ(p.m_byLevels, MultithreadingLevels.load());
    EXPECT_EQ(p.m_bSafeMode, QuickMode.load() ? 0 : 1);
    EXPECT_EQ(p.m_bySchedulerLevels, static_cast<uint8_t>(SchedulerLevels.load()));
}

// While the program closes, a problem destroyed leaves its start node and
// search context to the end of the process: the context's solving state,
// which would clear the progress display's pointer to it, is not destroyed.
TEST(ChessProblem, AProblemDestroyedWhileTheProgramClosesLeavesItsStartNode)
{
    for (const bool bClosing : {false, true}) {
        auto problem = std::make_unique<TChessProblem>();
        TSolveState* pState = &SolveStateOf(*problem->GetStartBoard());
        g_pDisplayedState.store(pState);
        g_bProgramClosing.store(bClosing);
        problem.reset();
        g_bProgramClosing.store(false);
        EXPECT_EQ(g_pDisplayedState.load() == pState, bClosing) << bClosing;
        g_pDisplayedState.store(nullptr);
    }
}

TEST(ChessProblem, StipulationTexts)
{
    TChessProblem p;
    p.SetSelfmateMoves(3);
    EXPECT_EQ(p.m_wPlies, 7);
    p.SetType(PROBLEM_SELFMATE);
    EXPECT_EQ(p.GetStipulationText(), "s#3");
    p.SetType(PROBLEM_DIRECT_MATE);
    p.SetStipulationMoves(3);
    EXPECT_EQ(p.m_wPlies, 5);
    EXPECT_EQ(p.GetStipulationText(), "#3");
    p.SetType(PROBLEM_NO_STIPULATION);
    EXPECT_EQ(p.m_wPlies, 255);
    EXPECT_EQ(p.m_wSearchPlies, 255);
    EXPECT_EQ(p.GetStipulationText(), "");
    p.SetType(3);
    EXPECT_THROW(p.GetStipulationText(), ChessException);
}

TEST(ChessProblem, AddStipulationMovesStaysWithinTheStack)
{
    TChessProblem p;
    p.AddStipulationMoves(10);
    EXPECT_EQ(p.m_wPlies, 23);
    EXPECT_EQ(p.m_wSearchPlies, 23);
    EXPECT_EQ(p.GetStartBoard()->m_shPliesLeft, 23);
    EXPECT_EQ(p.GetStartBoard()->m_shPliesAtRoot, 23);
    p.AddStipulationMoves(1000);
    EXPECT_EQ(p.m_wPlies, 599);
    p.AddStipulationMoves(-1000);
    EXPECT_EQ(p.m_wPlies, 1);
    p.AddStipulationMoves(-1);
    EXPECT_EQ(p.m_wPlies, 1);
}

TEST(ChessProblem, StipulationLongerThanTheStackIsRefused)
{
    TChessProblem p;
    p.SetStipulationMoves(300);
    EXPECT_EQ(p.m_wPlies, 599);
    p.SetSelfmateMoves(299);
    EXPECT_EQ(p.m_wPlies, 599);

    struct Case {
        bool selfmate;
        int32_t n;
        const char* message;
    } cases[] = {
        {false, 301, "The stipulation needs 601 plies, but a search can hold at most 599 plies (a mate in 300)."},
        {true, 300, "The stipulation needs 601 plies, but a search can hold at most 599 plies (a mate in 300)."},
        {false, 40000, "The stipulation needs 79999 plies, but a search can hold at most 599 plies (a mate in 300)."},
        {false, 0, "A stipulation needs at least one move."},
        {true, -2, "A stipulation needs at least one move."},
    };
    for (const Case& c : cases) {
        try {
            c.selfmate ? p.SetSelfmateMoves(c.n) : p.SetStipulationMoves(c.n);
            ADD_FAILURE() << c.n << " moves accepted";
        } catch (const ChessException& e) {
            EXPECT_STREQ(e.what(), c.message);
        }
        EXPECT_EQ(p.m_wPlies, 599) << "a refused stipulation changed the problem";
        EXPECT_EQ(p.m_wSearchPlies, 599);
    }
}

// The run override of a brute-force phase switches the heuristics off.
TEST(ChessProblem, RunWithoutHeuristicsFollowsTheOverride)
{
    TChessProblem problem;
    TSolveSettingsOverride override;
    EXPECT_FALSE(problem.RunsWithoutHeuristics());
    problem.m_pSettingsOverride = &override;
    EXPECT_FALSE(problem.RunsWithoutHeuristics());
    override.m_byWithoutHeuristics = 1;
    EXPECT_TRUE(problem.RunsWithoutHeuristics());
    problem.m_pSettingsOverride = nullptr;
}

// A problem's register of analysed positions reads the files of its root
// when a board of the problem becomes current, once, and finds what an
// earlier session of the same position wrote.
TEST(ChessProblem, TheSolvedProblemsFilesAreReadForTheRoot)
{
    TTestTempDirectory dir;
    const std::filesystem::path previous = std::filesystem::current_path();
    std::filesystem::current_path(dir.Path());
    const std::string text = "UTF-8\n1 #3\n{\n  FEN: 2k5/2N5/1PKP4/2P5/8/8/8/8\n}\n";
    SetProblemFileDiagnostics([](const std::string&) {});
    {
        TProblemCollection first;
        LoadProblemText(text, "a.cp", first);
        TChessProblem& p = *first.Find(1);
        p.ReadSolvedProblemsFilesIfRootChanged();
        p.m_Register->Insert(5, p.GetStartBoard()->m_squares, true, nullptr, true);
    }
    TProblemCollection second;
    LoadProblemText(text, "b.cp", second);
    TChessProblem& q = *second.Find(1);
    EXPECT_EQ(q.m_Register->GetElementsCount(), 0u);
    q.ReadSolvedProblemsFilesIfRootChanged();
    EXPECT_EQ(q.m_Register->FindOddDepth(7, q.GetStartBoard()->m_squares), REGISTER_MATE);
    EXPECT_EQ(q.m_bRegisterRootChanged.load(), 0);
    std::filesystem::current_path(previous);
}
