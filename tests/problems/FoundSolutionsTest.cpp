#include <gtest/gtest.h>

#include "problems/ChessProblem.h"
#include "problems/FoundMovesBuffer.h"

namespace {

const TMove kMoves[] = {MakeMove(12, 28), MakeMove(11, 27), MakeMove(6, 21), MakeMove(1, 18)};

} // namespace

TEST(FoundSolutions, StopAfterTheNthDistinctKey)
{
    const std::pair<uint32_t, size_t> cases[] = {
        {OPT_STOPONDUAL, 2}, {OPT_STOPON3SOL, 3}, {OPT_STOPON4SOL, 4}, {0, 5}};
    for (const auto& [option, nStop] : cases) {
        TChessProblem problem;
        problem.m_nOptions = option;
        for (size_t i = 0; i < 4; ++i) {
            problem.AddFoundSolution(kMoves[i]);
            // The same key again counts once.
            problem.AddFoundSolution(kMoves[i]);
            EXPECT_EQ(problem.FoundSolutionsSnapshot().Size(), i + 1);
            EXPECT_EQ(problem.m_nCommand.load() == CMD_STOP, i + 1 >= nStop) << option << " " << i;
        }
        if (nStop <= 4)
            EXPECT_EQ(problem.m_shSelector.load(), ALL_WORKERS);
    }
}

TEST(FoundSolutions, KeysArePublishedInTheBuffer)
{
    TChessProblem problem;
    TFoundMovesBuffer buffer;
    problem.m_pFoundMovesBuffer = &buffer;
    problem.AddFoundSolution(kMoves[0]);
    problem.AddFoundSolution(kMoves[1]);
    problem.AddFoundSolution(kMoves[0]);
    ASSERT_EQ(buffer.PublishedCount(), 2);
    EXPECT_EQ(buffer.PublishedMove(1), kMoves[1]);
    problem.m_pFoundMovesBuffer = nullptr;
}

TEST(FoundSolutions, TheExpectedSortReportClearsItsMark)
{
    TChessProblem problem;
    problem.m_ExpectedSortWhiteMoves.m_Moves = {kMoves[0], kMoves[1], kMoves[2]};
    EXPECT_EQ(problem.CheckExpectedSortWhiteMoves(), "");
    problem.m_ExpectedSortWhiteMoves.m_Moves[2].m_from += 64;
    problem.m_ExpectedSortWhiteMoves.m_Moves[2].m_to += 64;
    EXPECT_EQ(problem.CheckExpectedSortWhiteMoves(), "ExpectedSortWhiteMoves failed: move 3");
    EXPECT_EQ(problem.CheckExpectedSortWhiteMoves(), "");
    EXPECT_EQ(problem.m_ExpectedSortWhiteMoves.m_Moves[2], kMoves[2]);
}
