#include <gtest/gtest.h>

#include <random>
#include <vector>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"

namespace {

// Blocks that record the order they ran in and answer what the test asks.
std::vector<int> g_order;
std::vector<int8_t> g_answers(POSITION_TEST_BLOCKS, PT_CONTINUE);
std::vector<bool> g_doubtful(POSITION_TEST_BLOCKS, false);

// What each block does to the node's mask when it runs: bits cleared, then set.
struct TMaskChange {
    uint32_t clear = 0, set = 0;
};
std::vector<TMaskChange> g_maskChanges(POSITION_TEST_BLOCKS);

template <int kIndex>
int8_t RecordingBlock(TChessboard& node, TMove*, bool& bDoubtful)
{
    g_order.push_back(kIndex);
    node.m_specialHeuristics = (node.m_specialHeuristics & ~g_maskChanges[kIndex].clear) | g_maskChanges[kIndex].set;
    if (g_doubtful[kIndex])
        bDoubtful = true;
    return g_answers[kIndex];
}

template <int... kIndexes>
void InstallRecorders(std::integer_sequence<int, kIndexes...>)
{
    ((g_PositionTestBlocks[kIndexes].m_pfnBlock = &RecordingBlock<kIndexes>), ...);
}

class PositionTestFrame : public ::testing::Test {
protected:
    TSearchRoot m_position{"4k3/8/8/8/8/8/8/R3K2R w - -", 15};
    TPositionTestStep m_saved[POSITION_TEST_BLOCKS];

    void SetUp() override
    {
        std::copy(g_PositionTestBlocks, g_PositionTestBlocks + POSITION_TEST_BLOCKS, m_saved);
        InstallRecorders(std::make_integer_sequence<int, POSITION_TEST_BLOCKS>());
        g_order.clear();
        std::fill(g_answers.begin(), g_answers.end(), PT_CONTINUE);
        std::fill(g_doubtful.begin(), g_doubtful.end(), false);
        std::fill(g_maskChanges.begin(), g_maskChanges.end(), TMaskChange{});
    }
    void TearDown() override { std::copy(m_saved, m_saved + POSITION_TEST_BLOCKS, g_PositionTestBlocks); }
    TChessboard& Node() { return m_position.Root(); }
    uint32_t AllBlockBits() const
    {
        uint32_t bits = 0;
        for (const TPositionTestStep& step : m_saved)
            bits |= step.m_nMask;
        return bits;
    }
};

} // namespace

// Each block runs when its bit is set, in the table's order, whatever the
// order of the bits; the nesting count is back where it was.
TEST_F(PositionTestFrame, BlocksRunInTableOrderByMask)
{
    Node().m_specialHeuristics = SH_ONECOLORPLAYPOSSIBLE | SH_KEEPKINGONTHEEDGE | SH_SAVEQUEENROOK;
    EXPECT_EQ(TestPositionByHeuristics<false>(Node(), nullptr), PT_PASSES);
    EXPECT_EQ(g_order, (std::vector<int>{0, 10, 19}));

    g_order.clear();
    Node().m_shPliesLeft = 19; // the reduction block needs a long way to go
    Node().m_specialHeuristics = AllBlockBits();
    EXPECT_EQ(TestPositionByHeuristics<false>(Node(), nullptr), PT_PASSES);
    std::vector<int> all(POSITION_TEST_BLOCKS);
    for (int i = 0; i < POSITION_TEST_BLOCKS; ++i)
        all[i] = i;
    EXPECT_EQ(g_order, all);
    EXPECT_EQ(SolveStateOf(Node()).m_bTestMode, 0);
}

// No mask, or no plies left: no heuristic block runs.  The reduction block
// waits for a long way to go.
TEST_F(PositionTestFrame, GatesOfTheHeuristicBlocks)
{
    Node().m_specialHeuristics = 0;
    EXPECT_EQ(TestPositionByHeuristics<false>(Node(), nullptr), PT_PASSES);
    Node().m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
    Node().m_shPliesLeft = 0;
    EXPECT_EQ(TestPositionByHeuristics<false>(Node(), nullptr), PT_PASSES);
    EXPECT_TRUE(g_order.empty());
    Node().m_shPliesLeft = 17;
    Node().m_specialHeuristics = SH_ZUGZWANGTRIANGLES;
    TestPositionByHeuristics<false>(Node(), nullptr);
    EXPECT_TRUE(g_order.empty());
    Node().m_shPliesLeft = 19;
    TestPositionByHeuristics<false>(Node(), nullptr);
    EXPECT_EQ(g_order, (std::vector<int>{15}));
}

// The first block that decides ends the test; a doubtful block followed by a
// rejection rejects; the logging form names the rejecting block.
TEST_F(PositionTestFrame, FirstDecisionEndsTheTest)
{
    Node().m_specialHeuristics = SH_DONTLETFIGUREUNBLOCK | SH_KEEPKINGONTHEEDGE | SH_SWEEPINGWHITEROOK;
    g_doubtful[1] = true;
    EXPECT_EQ(TestPositionByHeuristics<false>(Node(), nullptr), PT_DOUBTFUL);

    g_order.clear();
    g_answers[10] = PT_REJECTED;
    SolveStateOf(Node()).m_nDoubtReason = 0;
    EXPECT_EQ(TestPositionByHeuristics<true>(Node(), nullptr), PT_REJECTED);
    EXPECT_EQ(g_order, (std::vector<int>{1, 10}));
    EXPECT_EQ(SolveStateOf(Node()).m_nDoubtReason, static_cast<int32_t>(SH_KEEPKINGONTHEEDGE));

    g_order.clear();
    g_answers[1] = PT_PASSES; // a short mate probe proved the mate
    EXPECT_EQ(TestPositionByHeuristics<false>(Node(), nullptr), PT_PASSES);
    EXPECT_EQ(g_order, (std::vector<int>{1}));
    EXPECT_EQ(SolveStateOf(Node()).m_bTestMode, 0);
}

// The reduction and triangle block logs its rejection as the reduction's,
// whichever of its two bits let it run.
TEST_F(PositionTestFrame, TheReductionBlockRejectsUnderTheReductionsName)
{
    Node().m_shPliesLeft = 19;
    g_answers[15] = PT_REJECTED;
    for (const uint32_t mask : {uint32_t{SH_ZUGZWANGTRIANGLES}, uint32_t{SH_REDUCTIONTOGLOBREGPOS},
                                uint32_t{SH_ZUGZWANGTRIANGLES | SH_REDUCTIONTOGLOBREGPOS}}) {
        Node().m_specialHeuristics = mask;
        SolveStateOf(Node()).m_nDoubtReason = 0;
        EXPECT_EQ(TestPositionByHeuristics<true>(Node(), nullptr), PT_REJECTED);
        EXPECT_EQ(SolveStateOf(Node()).m_nDoubtReason, static_cast<int32_t>(SH_REDUCTIONTOGLOBREGPOS)) << std::hex << mask;
    }
}

namespace {

uint8_t g_nNestingSeen = 0;

int8_t NestingProbeBlock(TChessboard& node, TMove*, bool&)
{
    g_nNestingSeen = SolveStateOf(node).m_bNoLog;
    return PT_CONTINUE;
}

} // namespace

// The blocks' searches run inside the test's nesting: the moves log stays
// silent and the quicker-mate look-ups start no deep pre-check there.
TEST_F(PositionTestFrame, BlocksRunInsideThePositionTestNesting)
{
    g_PositionTestBlocks[10].m_pfnBlock = &NestingProbeBlock;
    Node().m_specialHeuristics = SH_KEEPKINGONTHEEDGE;
    g_nNestingSeen = 0;
    TestPositionByHeuristics<false>(Node(), nullptr);
    EXPECT_EQ(g_nNestingSeen, 1);
    EXPECT_EQ(SolveStateOf(Node()).m_bNoLog, 0);
}

// Blocks that switch heuristics off or on: every block whose bits the mask
// holds when its turn comes runs, as a walk over the whole table finds.
TEST_F(PositionTestFrame, BlocksThatChangeTheMaskLeaveTheWalkOfTheWholeTable)
{
    Node().m_shPliesLeft = 19;
    std::mt19937 random(77);
    const uint32_t all = AllBlockBits();
    auto someBits = [&] {
        uint32_t bits = 0;
        for (int k = 0; k < 3; ++k)
            if (const uint32_t bit = uint32_t{1} << (random() % 32); bit & all)
                bits |= bit;
        return bits;
    };
    for (int round = 0; round < 300; ++round) {
        for (TMaskChange& change : g_maskChanges)
            change = random() % 3 ? TMaskChange{} : TMaskChange{someBits(), someBits()};
        const uint32_t start = (random() & all) | (uint32_t{1} << (random() % 32));
        std::vector<int> expected;
        uint32_t mask = start;
        for (int i = 0; i < POSITION_TEST_BLOCKS; ++i) {
            if (!(mask & m_saved[i].m_nMask))
                continue;
            expected.push_back(i);
            mask = (mask & ~g_maskChanges[i].clear) | g_maskChanges[i].set;
        }
        g_order.clear();
        Node().m_specialHeuristics = start;
        if (start == 0)
            continue;
        TestPositionByHeuristics<false>(Node(), nullptr);
        ASSERT_EQ(g_order, expected) << "round " << round;
    }
}
