#include <gtest/gtest.h>

#include <initializer_list>

#include "board/node/SpecialHeuristics.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

constexpr int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// The node (White to move) reached by Black's move from-to, with the key
// file e and the key diagonal a1-h8.
struct TAfterBlackMove {
    TSearchRoot root;
    TSearchProblem problem;
    TAfterBlackMove(const char* fen, uint32_t mask, const char* from, const char* to) : root(fen, 9)
    {
        problem.m_byKeyLineFile = 4;
        problem.m_wKeyDiagonal = static_cast<uint16_t>(Sq("a1") | Sq("h8") << 8);
        TChessboard& node = root.Root();
        node.m_pProblem = &problem;
        node.m_specialHeuristics = mask;
        node.m_lastMove = PackMove(static_cast<uint8_t>(Sq(from)), static_cast<uint8_t>(Sq(to)));
    }
};

// The two blocks' verdict, each under its own bit.
int8_t AfterBlackMove(const char* fen, uint32_t mask, const char* from, const char* to)
{
    TAfterBlackMove after(fen, mask, from, to);
    bool bDoubtful = false;
    for (TPositionTestBlock block : {&TestKeyLineBlock, &TestKeyDiagonalBlock})
        if (const int8_t verdict = block(after.root.Root(), nullptr, bDoubtful); verdict != PT_CONTINUE)
            return verdict;
    return PT_CONTINUE;
}

} // namespace

TEST(KeyLineBlocks, KeyFileAndKeyDiagonal)
{
    struct Case {
        const char* fen;
        uint32_t mask;
        const char* from;
        const char* to;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"k7/8/8/8/8/8/4r3/K7 w - - 0 1", SH_KEYLINE, "e8", "e2", PT_REJECTED, "a rook down the key file"},
        {"k2r4/8/8/8/8/8/8/K7 w - - 0 1", SH_KEYLINE, "e8", "d8", PT_CONTINUE, "a rook leaving the key file"},
        {"k7/8/8/3b4/8/8/8/K7 w - - 0 1", SH_KEYLINE, "f7", "d5", PT_CONTINUE, "a bishop crossing the key file"},
        {"k7/8/4r3/8/8/8/8/K7 w - - 0 1", SH_KEYDIAGONAL, "e8", "e6", PT_CONTINUE, "the other switch only"},
        {"k7/8/5q2/8/8/8/8/K7 w - - 0 1", SH_KEYDIAGONAL, "c3", "f6", PT_REJECTED, "a queen along a1-h8"},
        {"k7/8/8/8/8/3q4/8/K7 w - - 0 1", SH_KEYDIAGONAL, "c3", "d3", PT_CONTINUE, "a queen off the diagonal"},
        {"k7/8/2q5/8/8/8/8/K7 w - - 0 1", SH_KEYDIAGONAL, "c3", "c6", PT_REJECTED, "c6 fits the arithmetic: 42 and -21"},
        {"k7/8/5r2/8/8/8/8/K7 w - - 0 1", SH_KEYDIAGONAL, "c3", "f6", PT_CONTINUE, "a rook has no bishop bit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AfterBlackMove(c.fen, c.mask, c.from, c.to), c.verdict) << c.why;
}

// With both switches on, the logging form names the rule that rejected the
// move: the key line for a rook down the key file, the key diagonal for a
// queen along it.
TEST(KeyLineBlocks, TheLoggedReasonIsTheRuleThatRejected)
{
    struct Case {
        const char* fen;
        const char* from;
        const char* to;
        uint32_t reason;
    } cases[] = {
        {"k7/8/8/8/8/8/4r3/K7 w - - 0 1", "e8", "e2", SH_KEYLINE},
        {"k7/8/8/8/4q3/8/8/K7 w - - 0 1", "e7", "e4", SH_KEYLINE},
        {"k7/8/5q2/8/8/8/8/K7 w - - 0 1", "c3", "f6", SH_KEYDIAGONAL},
        {"k7/6b1/8/8/8/8/K7/8 w - - 0 1", "b2", "g7", SH_KEYDIAGONAL},
    };
    for (const Case& c : cases) {
        TAfterBlackMove after(c.fen, SH_KEYLINE | SH_KEYDIAGONAL, c.from, c.to);
        TSolveState& state = SolveStateOf(after.root.Root());
        state.m_nDoubtReason = 0;
        EXPECT_EQ(TestPositionByHeuristics<true>(after.root.Root(), nullptr), PT_REJECTED) << c.from << c.to;
        EXPECT_EQ(state.m_nDoubtReason, static_cast<int32_t>(c.reason)) << c.from << c.to;
    }
}
