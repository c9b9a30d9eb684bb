#include "search/heuristics/positiontest/PositionTest.h"

#include <array>
#include <bit>
#include <cstdint>

#include "board/node/SpecialHeuristics.h"
#include "search/runtime/SearchContext.h"

namespace {

// The heuristic bits each block judges under, in the blocks' order.
constexpr uint32_t kBlockMasks[POSITION_TEST_BLOCKS] = {
    SH_SAVEQUEENROOK,
    SH_DONTLETFIGUREUNBLOCK,
    SH_DONTLETPROMOTEDQUEENMOVE,
    SH_DONTLETPROMOTEDFIGUREMOVE,
    SH_KEYLINE,
    SH_KEYDIAGONAL,
    SH_DONTLETBLACKQUEENCHECKTWICE,
    SH_DONTLOSEANYFIGURES,
    SH_AREKINGSNEAR,
    SH_KEEPKINGNEARCORNER,
    SH_KEEPKINGONTHEEDGE,
    SH_KEEPKINGWITHINEXTEDGE,
    SH_ASSERTBLACKKINGSURROUNDED,
    SH_CAPTUREKNIGHT,
    SH_KEYWHITEFIGURE,
    SH_REDUCTIONTOGLOBREGPOS | SH_ZUGZWANGTRIANGLES,
    SH_DONTLEAVEMAINDIAGONAL,
    SH_SEASNAKE,
    SH_SWEEPINGWHITEROOK,
    SH_ONECOLORPLAYPOSSIBLE,
};

} // namespace

TPositionTestStep g_PositionTestBlocks[POSITION_TEST_BLOCKS] = {
    {kBlockMasks[0], &TestSaveQueenBlock},
    {kBlockMasks[1], &TestGuardedFigureBlock},
    {kBlockMasks[2], &TestPromotedQueenBlock},
    {kBlockMasks[3], &TestPromotedFigureBlock},
    {kBlockMasks[4], &TestKeyLineBlock},
    {kBlockMasks[5], &TestKeyDiagonalBlock},
    {kBlockMasks[6], &TestQueenChecksBlock},
    {kBlockMasks[7], &TestDontLoseFiguresBlock},
    {kBlockMasks[8], &TestKingsNearBlock},
    {kBlockMasks[9], &TestKingNearCornerBlock},
    {kBlockMasks[10], &TestKeepKingOnTheEdgeBlock},
    {kBlockMasks[11], &TestExtEdgeBlock},
    {kBlockMasks[12], &TestSurroundBlock},
    {kBlockMasks[13], &TestCaptureKnightBlock},
    {kBlockMasks[14], &TestKeyFigureBlock},
    {kBlockMasks[15], &TestReductionBlock},
    {kBlockMasks[16], &TestMainDiagonalBlock},
    {kBlockMasks[17], &TestSeaSnakeBlock},
    {kBlockMasks[18], &TestSweepingRookBlock},
    {kBlockMasks[19], &TestOneColorPlayBlock},
};

namespace {

// For each heuristic bit, the blocks (a bit per block index) that judge
// under it.
constexpr std::array<uint32_t, 32> kBlocksOfBit = [] {
    std::array<uint32_t, 32> blocks{};
    for (int i = 0; i < POSITION_TEST_BLOCKS; ++i)
        for (int bit = 0; bit < 32; ++bit)
            if (kBlockMasks[i] & (uint32_t{1} << bit))
                blocks[bit] |= uint32_t{1} << i;
    return blocks;
}();
static_assert(POSITION_TEST_BLOCKS <= 31);

// The blocks of each value of each byte of a mask: asked for every reply,
// so that a mask is looked up in four reads instead of bit by bit.
constexpr std::array<std::array<uint32_t, 256>, 4> kBlocksOfByte = [] {
    std::array<std::array<uint32_t, 256>, 4> blocks{};
    for (int byte = 0; byte < 4; ++byte)
        for (int value = 0; value < 256; ++value)
            for (int bit = 0; bit < 8; ++bit)
                if (value & (1 << bit))
                    blocks[byte][value] |= kBlocksOfBit[8 * byte + bit];
    return blocks;
}();

// The blocks a node's mask lets run, as a bit per block index.
uint32_t BlocksUnder(uint32_t mask)
{
    return kBlocksOfByte[0][mask & 0xFF] | kBlocksOfByte[1][(mask >> 8) & 0xFF] | kBlocksOfByte[2][(mask >> 16) & 0xFF] |
           kBlocksOfByte[3][mask >> 24];
}

// The heuristic a block's rejection is logged under: its own bits, except
// that the promoted-figure block judges a promoted queen by the queen rule,
// whose rejection it then is, and that the reduction and triangle block is
// the reduction's, whichever of its two bits let it run.
int32_t RejectionReason(const TChessboard& node, uint32_t blockMask, uint32_t bits)
{
    if (blockMask == SH_DONTLETPROMOTEDFIGUREMOVE && node.m_squares[node.m_lastMove.m_to] == BLACK_QUEEN)
        return static_cast<int32_t>(SH_DONTLETPROMOTEDQUEENMOVE);
    if (blockMask == (SH_REDUCTIONTOGLOBREGPOS | SH_ZUGZWANGTRIANGLES))
        return static_cast<int32_t>(SH_REDUCTIONTOGLOBREGPOS);
    return static_cast<int32_t>(blockMask & bits);
}

// The reduction and triangle block only pays with a long way to go.
constexpr int kReductionBlock = 15;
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
        // Only the blocks under the mask's bits are visited, in their order.
        uint32_t pending = BlocksUnder(node.m_specialHeuristics);
        while (pending) {
            const int i = std::countr_zero(pending);
            pending &= pending - 1;
            const uint32_t bits = node.m_specialHeuristics & g_PositionTestBlocks[i].m_nMask;
            if (!bits || (i == kReductionBlock && node.m_shPliesLeft < kReductionBlockMinPlies))
                continue;
            const uint32_t maskBefore = node.m_specialHeuristics;
            const int8_t verdict = g_PositionTestBlocks[i].m_pfnBlock(node, pReply, bDoubtful);
            // Blocks may switch heuristics off: the later ones are chosen
            // afresh from the mask they leave (under the same mask the
            // pending ones are those already left).
            if (node.m_specialHeuristics != maskBefore)
                pending = BlocksUnder(node.m_specialHeuristics) & ~((uint32_t{2} << i) - 1);
            // A block judges under its heuristic: whatever it refuses is a rejection.
            if (verdict > 0 && verdict != PT_CONTINUE)
                return reject(PT_REJECTED, RejectionReason(node, g_PositionTestBlocks[i].m_nMask, bits));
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
