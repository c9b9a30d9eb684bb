#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>

#include "board/node/SpecialHeuristics.h"
#include "registers/ChessboardId.h"
#include "search/main/MainMateSearch.h"
#include "search/runtime/MovesLogger.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchResults.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// Runs in a fresh working directory and goes back to the old one.
class TWorkingDirectory {
public:
    TWorkingDirectory() : m_old(std::filesystem::current_path())
    {
        char pattern[] = "/tmp/torvale-moveslog-XXXXXX";
        m_dir = mkdtemp(pattern);
        std::filesystem::current_path(m_dir);
    }
    ~TWorkingDirectory()
    {
        std::filesystem::current_path(m_old);
        std::filesystem::remove_all(m_dir);
    }
    std::string Read(const std::string& name) const
    {
        std::ifstream in(m_dir / name);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    std::filesystem::path m_old, m_dir;
};

std::string IdOf(const TChessboard& node)
{
    TChessboardId id;
    id.FromSquares(node.m_squares);
    return id.ToAlphanum6();
}

} // namespace

TEST(ShortMovesLogger, ScriptedRunWritesTheExactLines)
{
    TWorkingDirectory dir;
    TSearchProblem problem;
    problem.m_nNumber = 7;
    TSearchRoot position("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 5);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    root.m_shPliesAtRoot = 5;
    root.m_passState = PASS_QUICK;
    TSolveState& state = SolveStateOf(root);
    state.m_nWorkerId = 3;

    LogMoveTried(root, MoveOf("e2e4"), false);
    TChessboard* white = PlayMove(root, "e2e4");
    ASSERT_NE(white, nullptr);
    LogMoveTried(*white, white->m_lastMove, true);
    TChessboard* black = PlayMove(*white, "e8d7");
    ASSERT_NE(black, nullptr);
    LogMoveTried(*black, black->m_lastMove, true);
    LogMessage(*black, "Mate found (pos.in temp.reg.)");
    LogMoveResult(*black, SR_MATE);
    LogMoveResult(*white, SR_NO_MATE);
    state.m_nDoubtReason = SH_KEEPKINGONTHEEDGE;
    LogMoveResult(*white, SR_DOUBTFUL);
    state.m_nDoubtReason = 0;
    LogMoveResult(*white, SR_DOUBTFUL);
    state.m_nDoubtReason = -5;
    LogMoveResult(*white, SR_DOUBTFUL);
    LogMoveResult(*white, SR_FFM_DEPTH_END);
    LogMoveResult(*white, SR_DEPTH_PROBLEM);
    LogMoveResult(*white, SR_NOT_SEARCHED);

    // Nothing while a quicker-mate search runs.
    state.m_bQuickerMateMode = 1;
    LogMoveResult(*white, SR_MATE);
    state.m_bQuickerMateMode = 0;

    // The first move in pass 1, before any relaxation.
    white->m_passState = PASS_HEURISTICS;
    white->m_specialHeuristics = 0;
    LogMoveTried(*white, white->m_lastMove, true);

    const std::string expected = std::string("----------------------------------------------------\n") +
                                 "\t1.e2-e4\n" +
                                 "\t1.e2-e4 " + IdOf(*white) + " Pass 0\n" +
                                 "\t\t1 ... Ke8-d7 " + IdOf(*black) + "\n" +
                                 "\t\tMate found (pos.in temp.reg.)\n" +
                                 "\t\t1 ...mate\n" +
                                 "\t1.no mate\n" +
                                 "\t1.doubtful (SH_KEEPKINGONTHEEDGE)\n" +
                                 "\t1.doubtful (0 (temp.reg.))\n" +
                                 "\t1.doubtful/impossible (-5)\n" +
                                 "\t1.end of FindForcedMate depth\n" +
                                 "\t1.position repetition\n" +
                                 "\t1.result error\n" +
                                 "\t1.e2-e4 " + IdOf(*white) + " Pass 1a Heur=0 HeurParams=0 " +
                                 GetHeuristicsDescription(*white, 1) + "\n";
    state.CloseLogFile();
    EXPECT_EQ(dir.Read("MovesLogger_problem7_thread3.log"), expected);
}

TEST(ShortMovesLogger, WorkerOfAnotherIdOpensItsOwnFile)
{
    TWorkingDirectory dir;
    TSearchRoot position("4k3/8/8/8/8/8/4P3/4K3 w - - 0 1", 5);
    TChessboard& root = position.Root();
    TSolveState& state = SolveStateOf(root);
    state.m_nWorkerId = 1;
    LogMoveTried(root, MoveOf("e2e3"), false);
    state.m_nWorkerId = 2;
    LogMoveTried(root, MoveOf("e2e4"), false);
    // A state that does not log writes nothing.
    state.m_bLogEnabled = 0;
    LogMoveTried(root, MoveOf("e1d1"), false);
    state.CloseLogFile();
    EXPECT_EQ(dir.Read("MovesLogger_problem0_thread1.log"), "----------------------------------------------------\n\t1.e2-e3\n");
    EXPECT_EQ(dir.Read("MovesLogger_problem0_thread2.log"),
              "----------------------------------------------------\nNextMultithreadingLevel analysis...\n\t1.e2-e4\n");
}

// The main search's log instance writes the moves it tries and the mate it
// finds; the plain instance writes nothing.
TEST(ShortMovesLogger, MainSearchLogInstanceWritesItsMoves)
{
    TWorkingDirectory dir;
    TSearchProblem problem;
    problem.m_nNumber = 9;
    TSearchRoot position("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 3);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    EXPECT_EQ(FindMateNode<TPlainSearch>(root, 1), SR_MATE);
    EXPECT_TRUE(dir.Read("MovesLogger_problem9_thread0.log").empty());
    EXPECT_EQ(FindMateNode<TPlainSearchLog>(root, 1), SR_MATE);
    SolveStateOf(root).CloseLogFile();
    const std::string log = dir.Read("MovesLogger_problem9_thread0.log");
    // 1.Ra2 Kg8 2.Ra8 mate: the first rook move already mates in two.
    EXPECT_NE(log.find("\t1.Ra1-a2 "), std::string::npos) << log;
    EXPECT_NE(log.find("\t\t1 ... Kh8-g8 "), std::string::npos) << log;
    EXPECT_NE(log.find("\t1.mate\n"), std::string::npos) << log;
}
