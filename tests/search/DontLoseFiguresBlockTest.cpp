// The don't-lose-figures block on the node after a Black capture.

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>

#include "board/SpecialHeuristics.h"
#include "search/heuristics/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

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
