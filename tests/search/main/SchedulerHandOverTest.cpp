#include <gtest/gtest.h>

#include <memory>
#include <new>
#include <stdexcept>
#include <vector>

#include "board/node/SpecialHeuristics.h"
#include "search/main/SchedulerHandOver.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

// White nodes of one search context at chosen depths below a long root.
class SchedulerHandOver : public ::testing::Test {
protected:
    TSearchProblem m_problem;
    TSearchRoot m_position{"4k3/8/8/8/8/8/8/R3K2R w - -", 33};

    void SetUp() override
    {
        m_problem.m_byLevels = 2;
        m_problem.m_bySchedulerLevels = 5;
        Root().m_pProblem = &m_problem;
    }
    TChessboard& Root() { return m_position.Root(); }
    // A White node with the given plies played and left.
    TChessboard& NodeAt(int played, int left)
    {
        TChessboard& node = m_position.Context().Slot(static_cast<unsigned>(left + 1));
        node = Root();
        node.m_shPliesAtRoot = static_cast<uint16_t>(played + left);
        node.m_shPliesLeft = static_cast<uint16_t>(left);
        return node;
    }
};

} // namespace

// With two multithreading levels and five scheduler levels: the third White
// move with 19 plies left is a scheduler level, the eighth is not (unless the
// custom scheduler applies), and without scheduler levels none is.
TEST_F(SchedulerHandOver, LevelsOfTheScheduler)
{
    EXPECT_TRUE(IsSchedulerLevel(NodeAt(4, 19), 0));
    EXPECT_FALSE(IsSchedulerLevel(NodeAt(2, 19), 0)); // still a multithreading level
    EXPECT_FALSE(IsSchedulerLevel(NodeAt(14, 19), 0));
    EXPECT_FALSE(IsSchedulerLevel(NodeAt(4, 13), 0)); // too few plies left
    TChessboard& fifteen = NodeAt(4, 15);
    EXPECT_TRUE(IsSchedulerLevel(fifteen, 0));
    fifteen.m_nodeFlags |= NF_PRESELECTED; // preselected nodes need 17 plies
    EXPECT_FALSE(IsSchedulerLevel(fifteen, 0));

    m_problem.m_bCustomScheduler = 1;
    TChessboard& deep = NodeAt(14, 19);
    EXPECT_TRUE(IsSchedulerLevel(deep, 2)); // two white rooks
    EXPECT_FALSE(IsSchedulerLevel(deep, 1));

    TChessboard& queenMate = NodeAt(4, 19);
    queenMate.m_specialHeuristics = SH_SINGLEQUEENMATE;
    queenMate.m_passState = PASS_HEURISTICS;
    EXPECT_FALSE(IsSchedulerLevel(queenMate, 0));

    m_problem.m_bySchedulerLevels = 0;
    EXPECT_FALSE(IsSchedulerLevel(NodeAt(4, 19), 0));
}

// A context holds at most twelve schedulers; each is registered under its
// node's plies, linked to the one above, and removed when it goes.
TEST_F(SchedulerHandOver, TwelveSchedulersAContext)
{
    TSolveState& state = SolveStateOf(Root());
    std::vector<std::unique_ptr<TFirstMoveScheduler>> schedulers;
    for (int left = 29; left >= 7; left -= 2) {
        bool bStop = true;
        schedulers.push_back(CreateNodeScheduler(NodeAt(32 - left, left), 0, bStop));
        EXPECT_FALSE(bStop);
        ASSERT_NE(schedulers.back(), nullptr) << left;
    }
    EXPECT_EQ(state.m_mapSchedulers.size(), 12u);
    bool bStop = true;
    EXPECT_EQ(CreateNodeScheduler(NodeAt(27, 5), 0, bStop), nullptr);
    EXPECT_FALSE(bStop);
    while (!schedulers.empty())
        schedulers.pop_back();
    EXPECT_TRUE(state.m_mapSchedulers.empty());
}

// A stop for this worker ends the node instead of making a scheduler.
TEST_F(SchedulerHandOver, StopEndsTheNode)
{
    ASSERT_TRUE(m_problem.SetCommand(CMD_STOP, 0));
    bool bStop = false;
    EXPECT_EQ(CreateNodeScheduler(NodeAt(4, 19), 0, bStop), nullptr);
    EXPECT_TRUE(bStop);
    EXPECT_TRUE(SolveStateOf(Root()).m_mapSchedulers.empty());
}

// A scheduler that cannot be made leaves the node to search its moves
// itself: nothing registered, no stop.  Memory exhaustion is counted among
// the allocation failures; any other failure is not counted, and does not
// leave the node either.
TEST_F(SchedulerHandOver, FailedCreationGoesOnWithoutAScheduler)
{
    struct TCase {
        const char* m_name;
        void (*m_fault)();
        uint64_t m_counted;
    };
    const TCase cases[] = {
        {"out of memory", [] { throw std::bad_alloc(); }, 1},
        {"another failure", [] { throw std::runtime_error("no scheduler"); }, 0},
    };
    for (const TCase& c : cases) {
        const uint64_t failures = g_nAllocationFailures.load();
        g_pSchedulerCreationFault.store(c.m_fault);
        bool bStop = true;
        std::unique_ptr<TFirstMoveScheduler> pScheduler;
        EXPECT_NO_THROW(pScheduler = CreateNodeScheduler(NodeAt(4, 19), 0, bStop)) << c.m_name;
        g_pSchedulerCreationFault.store(nullptr);
        EXPECT_EQ(pScheduler, nullptr) << c.m_name;
        EXPECT_FALSE(bStop) << c.m_name;
        EXPECT_TRUE(SolveStateOf(Root()).m_mapSchedulers.empty()) << c.m_name;
        EXPECT_EQ(g_nAllocationFailures.load() - failures, c.m_counted) << c.m_name;
    }
    bool bStop = true;
    EXPECT_NE(CreateNodeScheduler(NodeAt(4, 19), 0, bStop), nullptr); // the next one is made
}
