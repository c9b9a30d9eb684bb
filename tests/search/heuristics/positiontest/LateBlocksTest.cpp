// The position test's sweeping-rook and reduction blocks on short lines
// played from a root with Black to move.

#include <gtest/gtest.h>

#include <initializer_list>

#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

namespace {

// The block's verdict on the node after the moves, played from the root;
// the node must come out of the block unchanged.
int8_t AfterLine(const char* fen, int plies, std::initializer_list<const char*> moves, TPositionTestBlock block)
{
    TSearchRoot root(fen, plies);
    TChessboard* node = &root.Root();
    for (const char* move : moves) {
        node = PlayMove(*node, move);
        if (!node) {
            ADD_FAILURE() << move << " refused";
            return -100;
        }
    }
    bool bDoubtful = false;
    return Unchanged(*node, [&] { return block(*node, nullptr, bDoubtful); });
}

} // namespace

TEST(SweepingRookBlock, ABishopKeepsToTheDiagonalsItHeld)
{
    const struct {
        const char* fen;
        std::initializer_list<const char*> line;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"7k/8/8/8/8/8/2b4P/K7 b - - 0 1", {"c2d3", "h2h3", "d3f5"}, PT_CONTINUE, "still on the diagonal of c2"},
        {"7k/8/8/8/8/8/2b4P/K7 b - - 0 1", {"c2d3", "h2h3", "d3b5"}, PT_REJECTED, "off c2's diagonals, out of reach, no mate"},
        {"7k/8/8/8/8/8/2b4P/KR6 b - - 0 1", {"c2d3", "h2h3", "d3b5"}, PT_CONTINUE, "the rook takes it on b5"},
        {"4k3/4b3/8/8/8/8/7P/K7 b - - 0 1", {"e7d6", "h2h3", "d6c7"}, PT_CONTINUE, "c7 is on the diagonal of d8 beside the king"},
        {"4k3/4b3/8/8/8/8/7P/K7 b - - 0 1", {"e7d6", "h2h3", "d6b8"}, PT_REJECTED, "b8 is on neither"},
        {"6k1/8/8/8/8/8/2b4P/K7 b - - 0 1", {"c2d3", "h2h3", "d3b5"}, PT_CONTINUE, "a bishop of the king's colour"},
        {"7k/8/6K1/8/8/8/1p6/8 b - - 0 1", {"b2b1b"}, PT_REJECTED, "a promoted bishop with no mate in two"},
        {"7k/8/6K1/8/8/8/1p6/R7 b - - 0 1", {"b2b1b"}, PT_PASSES, "a promoted bishop, but Ra8 mates"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(AfterLine(c.fen, 10, c.line, &TestSweepingRookBlock), c.verdict) << c.why;
}

TEST(ReductionBlock, PawnBesideTheKingAndMaterialGates)
{
    // The tables are asked only past the gates; none is known, so every
    // verdict is to go on, and the node is put back whole.
    for (const char* fen : {"8/8/8/8/8/5k2/5p2/K6Q b - - 0 1", "8/8/8/8/2p5/5k2/8/K6Q b - - 0 1",
                            "rnb5/8/8/8/8/5k2/8/K2RB3 b - - 0 1"})
        EXPECT_EQ(AfterLine(fen, 22, {"f3e3"}, &TestReductionBlock), PT_CONTINUE) << fen;

    const struct {
        const char* fen;
        bool bNext;
    } kings[] = {
        {"8/8/8/8/8/4k3/3p4/K7 w - - 0 1", true},
        {"8/8/8/8/1p6/4k3/8/K7 w - - 0 1", false},
        {"7k/6p1/8/8/8/8/8/K7 w - - 0 1", true},
        {"7k/8/5p2/8/8/8/8/K7 w - - 0 1", false},
        {"8/8/8/8/8/4k3/3P4/K7 w - - 0 1", false},
    };
    for (const auto& k : kings) {
        TSearchRoot root(k.fen, 5);
        EXPECT_EQ(HasBlackPawnNextToBlackKing(root.Root()), k.bNext) << k.fen;
    }
}
