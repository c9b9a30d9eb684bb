// When a node of the main search spreads its moves over a multithreading level.

#include <gtest/gtest.h>

#include "search/main/MainMateSearchBody.h"
#include "search/runtime/SearchRoot.h"

using main_search::DecideLevelOpening;
using main_search::TLevelOpening;
using main_search::TWhiteNode;

namespace {

struct LevelOpening : ::testing::Test {
    TSearchProblem problem;
    TSearchRoot position{"4k3/8/8/8/8/8/8/R3K2R w - - 0 1", 15};
    TWhiteNode w = [] {
        TWhiteNode n;
        n.count = 20;
        n.bMoreMoves = false;
        return n;
    }();

    TChessboard& Node(int played)
    {
        TChessboard& node = position.Root();
        node.m_pProblem = &problem;
        node.m_shPliesAtRoot = static_cast<uint16_t>(15 + played);
        return node;
    }
};

} // namespace

TEST_F(LevelOpening, WithinTheProblemsLevels)
{
    problem.m_byLevels = 2;
    TSolveState& st = SolveStateOf(position.Root());
    EXPECT_EQ(DecideLevelOpening(Node(2), w, st), TLevelOpening::Level) << "one White move below the root";
    EXPECT_EQ(DecideLevelOpening(Node(4), w, st), TLevelOpening::None) << "two moves below, no extra levels";
    EXPECT_EQ(DecideLevelOpening(Node(0), w, st), TLevelOpening::None) << "the root belongs to the root solve";
    w.count = 1;
    EXPECT_EQ(DecideLevelOpening(Node(2), w, st), TLevelOpening::None) << "a single candidate";
    w.count = 20;
    w.moveSource = 3;
    EXPECT_EQ(DecideLevelOpening(Node(2), w, st), TLevelOpening::None) << "a worker opens no level";
}

TEST_F(LevelOpening, ExtraLevelsNeedFreeCores)
{
    problem.m_byLevels = 1;
    problem.m_bDynamicLevels = problem.m_bDeepDynamicLevels = 1;
    TSolveState& st = SolveStateOf(position.Root());
    const uint32_t cores = ProcessorCoreCount.load();
    ProcessorCoreCount.store(64);
    EXPECT_EQ(DecideLevelOpening(Node(2), w, st), TLevelOpening::Extra) << "p equals the levels";
    EXPECT_EQ(main_search::g_nExtraLevelDrivers.load(), 1);
    main_search::g_nExtraLevelDrivers.fetch_sub(1);
    ProcessorCoreCount.store(0);
    EXPECT_EQ(DecideLevelOpening(Node(2), w, st), TLevelOpening::None) << "no core left";
    EXPECT_EQ(main_search::g_nExtraLevelReservations.load(), 0);
    ProcessorCoreCount.store(cores);
}
