#include "search/heuristics/positiontest/PositionTest.h"

#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"

namespace {

TPositionTestStep g_blocks[POSITION_TEST_BLOCKS] = {
    {SH_SAVEQUEENROOK, &TestSaveQueenBlock},
    {SH_DONTLETFIGUREUNBLOCK, &TestGuardedFigureBlock},
    {SH_DONTLETPROMOTEDQUEENMOVE, &TestPromotedQueenBlock},
    {SH_DONTLETPROMOTEDFIGUREMOVE, &TestPromotedFigureBlock},
    {SH_KEYLINE | SH_KEYDIAGONAL, &TestKeyLineBlocks},
    {SH_DONTLETBLACKQUEENCHECKTWICE, &TestQueenChecksBlock},
    {SH_DONTLOSEANYFIGURES, &TestDontLoseFiguresBlock},
    {SH_AREKINGSNEAR, &TestKingsNearBlock},
    {SH_KEEPKINGNEARCORNER, &TestKingNearCornerBlock},
    {SH_KEEPKINGONTHEEDGE, &TestKeepKingOnTheEdgeBlock},
    {SH_KEEPKINGWITHINEXTEDGE, &TestExtEdgeBlock},
    {SH_ASSERTBLACKKINGSURROUNDED, &TestSurroundBlock},
    {SH_CAPTUREKNIGHT, &TestCaptureKnightBlock},
    {SH_KEYWHITEFIGURE, &TestKeyFigureBlock},
    {SH_REDUCTIONTOGLOBREGPOS | SH_ZUGZWANGTRIANGLES, &TestReductionBlock},
    {SH_DONTLEAVEMAINDIAGONAL, &TestMainDiagonalBlock},
    {SH_SEASNAKE, &TestSeaSnakeBlock},
    {SH_SWEEPINGWHITEROOK, &TestSweepingRookBlock},
    {SH_ONECOLORPLAYPOSSIBLE, &TestOneColorPlayBlock},
};

// The reduction and triangle block only pays with a long way to go.
constexpr int kReductionBlock = 14;
constexpr uint16_t kReductionBlockMinPlies = 18;

// Counts the test as running on its context for as long as it runs: its
// searches write no moves log and start no deep pre-check of their own.
class TNestingScope {
public:
    explicit TNestingScope(TSolveState& state) : m_state(state)
    {
        ++m_state.m_bTestMode;
        ++m_state.m_bNoLog;
    }
    ~TNestingScope()
    {
        --m_state.m_bNoLog;
        --m_state.m_bTestMode;
    }
    TNestingScope(const TNestingScope&) = delete;
    TNestingScope& operator=(const TNestingScope&) = delete;

private:
    TSolveState& m_state;
};

} // namespace

TPositionTestStep* GetPositionTestBlocks()
{
    return g_blocks;
}

template <bool bLog>
int8_t TestPositionByHeuristics(TChessboard& node, TMove* pReply)
{
    TSolveState& state = SolveStateOf(node);
    TNestingScope nesting(state);
    bool bDoubtful = false;
    const auto reject = [&](int8_t verdict, int32_t reason) {
        if constexpr (bLog)
            state.m_nDoubtReason = reason;
        return verdict;
    };

    if (node.m_specialHeuristics & SH_3MOVESTOMATE) {
        const int8_t verdict = TestThreeMovesToMate(node, pReply, bDoubtful);
        if (verdict > 0 && verdict != PT_CONTINUE)
            return reject(PT_REJECTED, static_cast<int32_t>(SH_3MOVESTOMATE));
        if (verdict != PT_CONTINUE)
            return verdict;
    }
    // The main gate's "White is mated" leaves the reason word alone.
    const int8_t gate = TestPositionMainGate(node, pReply, bDoubtful);
    if (gate != PT_CONTINUE)
        return gate;

    if (node.m_specialHeuristics != 0 && node.m_shPliesLeft != 0) {
        for (int i = 0; i < POSITION_TEST_BLOCKS; ++i) {
            // Blocks may switch heuristics off: the mask is read afresh.
            const uint32_t bits = node.m_specialHeuristics & g_blocks[i].m_nMask;
            if (!bits || (i == kReductionBlock && node.m_shPliesLeft < kReductionBlockMinPlies))
                continue;
            const int8_t verdict = g_blocks[i].m_pfnBlock(node, pReply, bDoubtful);
            // A block judges under its heuristic: whatever it refuses is a rejection.
            if (verdict > 0 && verdict != PT_CONTINUE)
                return reject(PT_REJECTED, static_cast<int32_t>(g_blocks[i].m_nMask & bits));
            if (verdict != PT_CONTINUE)
                return verdict;
        }
    }
    if (node.m_specialHeuristics != 0 || node.m_shPliesAtRoot > 5) {
        int32_t reason = 0;
        const int8_t verdict = RunPositionEndTests(node, &reason);
        if (verdict > 0 && verdict != PT_CONTINUE)
            return reject(verdict, reason);
        if (verdict != PT_CONTINUE)
            return verdict;
    }
    return bDoubtful ? PT_DOUBTFUL : PT_PASSES;
}

template int8_t TestPositionByHeuristics<false>(TChessboard&, TMove*);
template int8_t TestPositionByHeuristics<true>(TChessboard&, TMove*);
