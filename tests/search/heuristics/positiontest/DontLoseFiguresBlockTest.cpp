// The don't-lose-figures block on the node after a Black capture.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <utility>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"
#include "board/makers/HeurParams.h"

using namespace test_support;

namespace {

struct TVerdict {
    int8_t verdict;
    bool bMarked;
};

TVerdict AfterLine(const char* fen, int plies, std::initializer_list<const char*> moves, uint8_t option, uint8_t allowance)
{
    TSearchRoot root(fen, plies);
    TSolveState& st = SolveStateOf(root.Root());
    st.m_nDontLoseFiguresPawns = option;
    st.m_nLostFiguresAllowance = allowance;
    st.m_pRootBoard = &root.Root();
    root.Root().m_specialHeuristics = SH_DONTLOSEANYFIGURES;
    TChessboard* node = &root.Root();
    for (const char* move : moves) {
        node = PlayMove(*node, move);
        if (!node) {
            ADD_FAILURE() << move << " refused";
            return {-100, false};
        }
    }
    TMove reply = node->m_lastMove;
    bool bDoubtful = false;
    const TChessboard before = *node;
    const int8_t verdict = TestDontLoseFiguresBlock(*node, &reply, bDoubtful);
    EXPECT_EQ(std::memcmp(&before, node, sizeof before), 0) << fen;
    return {verdict, (reply.m_flags & 0x80) != 0};
}

} // namespace

TEST(DontLoseFiguresBlock, CapturesOfWhiteMaterial)
{
    const struct {
        const char* fen;
        int plies;
        std::initializer_list<const char*> line;
        uint8_t option, allowance;
        int8_t verdict;
        bool bMarked;
        const char* why;
    } cases[] = {
        {"k7/8/8/8/8/8/r7/R3K2R b - - 0 1", 10, {"a2a1"}, 0, 0, PT_REJECTED, false, "a rook lost, the king free"},
        {"k7/8/8/8/8/8/r7/R3K2R b - - 0 1", 10, {"a2a1"}, 0, 1, PT_CONTINUE, false, "within the allowance"},
        {"kr6/8/8/8/8/8/8/KR5R w - - 0 1", 9, {"b1b8", "a8b8"}, 0, 0, PT_CONTINUE, false, "a recapture"},
        {"k7/8/8/4p3/3P4/8/8/K2R4 b - - 0 1", 10, {"e5d4"}, 2, 0, PT_CONTINUE, false, "a pawn below the sixth rank"},
        {"k7/8/8/8/8/8/8/K2R4 b - - 0 1", 10, {}, 0, 0, PT_CONTINUE, false, "no capture"},
        {"3r2k1/5ppp/8/8/8/8/4R2K/3R4 b - - 0 1", 10, {"d8d1"}, 0, 0, PT_PASSES, false, "Re8 mates at once"},
        {"6bk/6pp/2n5/8/3N4/8/Q7/KR6 b - - 0 1", 10, {"c6d4"}, 0, 0, PT_CONTINUE, true, "the king held: the reply is marked"},
    };
    for (const auto& c : cases) {
        const TVerdict v = AfterLine(c.fen, c.plies, c.line, c.option, c.allowance);
        EXPECT_EQ(v.verdict, c.verdict) << c.why;
        EXPECT_EQ(v.bMarked, c.bMarked) << c.why;
    }
}

// Once a white officer was lost earlier on the line, a black king with a
// flight square cuts the line whatever Black's move was.
TEST(DontLoseFiguresBlock, AnOfficerLostEarlierOnTheLine)
{
    using TCase = std::pair<const char*, int8_t>;
    for (const auto& [fen, verdict] : {TCase{"k7/8/8/8/8/8/8/K2R4 w - - 0 1", PT_REJECTED}, TCase{"k7/3R4/8/8/8/8/8/KR6 w - - 0 1", PT_CONTINUE}}) {
        TSearchRoot root(fen, 9);
        TChessboard& node = root.Root();
        node.m_kingFlags |= KF_LOST_OFFICER;
        bool bDoubtful = false;
        EXPECT_EQ(TestDontLoseFiguresBlock(node, nullptr, bDoubtful), verdict) << fen;
    }
}

TEST(DontLoseFiguresBlock, TheEdgeSearchesPutTheKingMoveSettingsBack)
{
    using TEdgeSearch = uint8_t (*)(TChessboard&);
    const TEdgeSearch searches[] = {LookForQuickerMateOnEdge, QuickNodeTestOnEdge};
    const char* const fens[] = {
        "7k/8/6K1/8/8/8/8/R7 w - - 0 1",   // the king on the edge
        "8/6k1/8/5K2/8/8/8/1R6 w - - 0 1", // on g7
        "8/8/3k4/8/8/3K4/8/1R6 w - - 0 1", // in the middle: nothing is switched
    };
    for (const TEdgeSearch search : searches)
        for (const char* fen : fens)
            for (const uint8_t v : {uint8_t{0}, uint8_t{1}}) {
                TSearchRoot root(fen, 5);
                TChessboard& node = root.Root();
                TSolveState& st = SolveStateOf(node);
                st.m_pRootBoard = &node;
                st.m_bKeepKingOnTheEdgeStrict = v;
                st.m_bKeepKingAlmostStrict = v;
                st.m_nRelaxOnCaptures = static_cast<uint8_t>(2 * v);
                st.m_bRelaxOnAdvancedPawn = v;
                st.m_bEdgeInclCorner = static_cast<uint8_t>(1 - v);
                node.m_specialHeuristics = SH_DONTLOSEANYFIGURES;
                node.m_kingFlags = static_cast<uint16_t>(v ? KF_KING_OUTSIDE_ZONE : 0);
                node.m_heurParams = ComputeHeurParams(node);
                const uint32_t mask = node.m_specialHeuristics, params = node.m_heurParams;
                search(node);
                EXPECT_EQ(node.m_specialHeuristics, mask) << fen;
                EXPECT_EQ(node.m_heurParams, params) << fen;
                EXPECT_EQ(st.m_bKeepKingOnTheEdgeStrict, v) << fen;
                EXPECT_EQ(st.m_bKeepKingAlmostStrict, v) << fen;
                EXPECT_EQ(st.m_nRelaxOnCaptures, 2 * v) << fen;
                EXPECT_EQ(st.m_bRelaxOnAdvancedPawn, v) << fen;
                EXPECT_EQ(st.m_bEdgeInclCorner, 1 - v) << fen;
                EXPECT_EQ((node.m_kingFlags & KF_KING_OUTSIDE_ZONE) != 0, v != 0) << fen;
            }
}
