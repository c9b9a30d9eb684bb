// The men of a side still free to act, the strongest kind first.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/node/SquareList.h"
#include "board/predicates/figures/FreePieces.h"
#include "support/BruteForce.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(FreePieces, StrongestKindFirst)
{
    TSquareList64 out;
    {
        // A free queen and a free rook: only the queen.
        TRootPosition position("7k/8/8/3q4/8/8/3r4/K7 w - - 0 1", 9);
        CollectFreeBlackPieces(position.Root(), out);
        ASSERT_EQ(out.m_nCount, 1);
        EXPECT_EQ(out.m_squares[0], Sq("d5"));
    }
    {
        // A free bishop and a free knight: both.
        TRootPosition position("7k/8/8/3b4/8/8/3n4/K7 w - - 0 1", 9);
        out.m_nCount = 5;
        CollectFreeBlackPieces(position.Root(), out);
        EXPECT_EQ(out.m_nCount, 2);
        EXPECT_TRUE(out.Holds(Sq("d5")));
        EXPECT_TRUE(out.Holds(Sq("d2")));
    }
    {
        // The knight in the corner behind its own men is not free; with the
        // king on b6 it is.
        TRootPosition blocked("n6k/2p5/1p6/8/8/8/8/K7 w - - 0 1", 9);
        CollectFreeBlackPieces(blocked.Root(), out);
        EXPECT_EQ(out.m_nCount, 0);
        TRootPosition king("n7/2p5/1k6/8/8/8/8/K7 w - - 0 1", 9);
        CollectFreeBlackPieces(king.Root(), out);
        EXPECT_EQ(out.m_nCount, 1);
    }
    {
        // White: the free queen first; with it shut in, the free rook.
        TRootPosition queen("7k/8/8/8/8/8/8/KQ4R1 w - - 0 1", 9);
        CollectFreeWhitePieces(queen.Root(), out);
        ASSERT_EQ(out.m_nCount, 1);
        EXPECT_EQ(out.m_squares[0], Sq("b1"));
        TRootPosition shut("4k3/8/8/8/8/6pp/5ppp/K5RQ w - - 0 1", 9);
        CollectFreeWhitePieces(shut.Root(), out);
        ASSERT_EQ(out.m_nCount, 1);
        EXPECT_EQ(out.m_squares[0], Sq("g1"));
    }
}
