#include <gtest/gtest.h>

#include <cstring>

#include "board/NodeStack.h"
#include "search/heuristics/PositionTest.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchRoot.h"

namespace {

constexpr int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

int8_t Block(TChessboard& node)
{
    const TChessboard before = node;
    bool bDoubtful = false;
    const int8_t verdict = TestCaptureKnightBlock(node, nullptr, bDoubtful);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    return verdict;
}

// With the variant flag: the verdict after the black knight's move from-to.
int8_t AfterKnightMove(const char* fen, const char* from, const char* to)
{
    TSearchRoot root(fen, 6);
    SolveStateOf(root.Root()).m_bCaptureKnightOption = 1;
    TChessboard& child = CopyToChildSlot(root.Root());
    TMove move = MakeMove(static_cast<uint8_t>(Sq(from)), static_cast<uint8_t>(Sq(to)));
    EXPECT_EQ(child.MakeBlackMove(move, false), 1) << fen;
    return Block(child);
}

int8_t Plain(const char* fen)
{
    TSearchRoot root(fen, 7);
    return Block(root.Root());
}

} // namespace

TEST(CaptureKnightBlock, AKnightThatChangedHalvesMustBeTakeable)
{
    EXPECT_EQ(AfterKnightMove("k7/8/8/4n3/8/8/8/K7 b - - 0 1", "e5", "c4"), PT_REJECTED);
    EXPECT_EQ(AfterKnightMove("k7/8/8/4n3/8/8/8/K7 b - - 0 1", "e5", "f3"), PT_CONTINUE); // same half
    EXPECT_EQ(AfterKnightMove("k7/8/8/4n3/8/8/8/K2R4 b - - 0 1", "e5", "d3"), PT_CONTINUE); // the rook takes it
}

TEST(CaptureKnightBlock, AFarKnightAgainstThinForce)
{
    struct Case {
        const char* fen;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"6k1/8/8/8/3n4/8/8/KB6 w - - 0 1", PT_REJECTED, "knight far from both kings and from the edges"},
        {"6k1/8/8/8/3n4/2K5/8/1B6 w - - 0 1", PT_CONTINUE, "the white king is beside it"},
        {"6k1/8/8/8/n7/8/8/KB6 w - - 0 1", PT_CONTINUE, "on the edge"},
        {"7k/8/8/8/3n4/8/8/KB6 w - - 0 1", PT_CONTINUE, "black king in the corner"},
        {"6k1/6p1/8/8/3n4/8/8/KB6 w - - 0 1", PT_CONTINUE, "Black has a pawn"},
        {"6k1/8/8/8/3n4/8/8/KBB5 w - - 0 1", PT_CONTINUE, "two white officers"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(Plain(c.fen), c.verdict) << c.why;
}
