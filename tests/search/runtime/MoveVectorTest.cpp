#include <gtest/gtest.h>

#include "board/node/SquareList.h"
#include "search/runtime/MoveVector.h"

TEST(MoveVector, ContainsComparesSquaresAndPromotionOnly)
{
    TMoveVector v;
    EXPECT_EQ(v.Contains(12, 28, 0), 0); // empty
    v.AddUnique(PackMove(12, 28, MOVE_MARK_ROOT, 77));
    v.AddUnique(PackMove(52, 60, 12));
    EXPECT_EQ(v.Contains(12, 28, 0), 1);                  // flag byte and score ignored
    EXPECT_EQ(v.Contains(52, 60, 12), 1);
    EXPECT_EQ(v.Contains(52, 60, 16), 0);                 // queen and knight promotions differ
    EXPECT_EQ(v.Contains(28, 12, 0), 0);
    EXPECT_EQ(*v.Back(), PackMove(52, 60, 12));
}

TEST(MoveVector, UniqueFlagKeepsOneCopyOfEachMove)
{
    TMoveVector plain, unique(true);
    for (TMoveVector* v : {&plain, &unique}) {
        v->AddUnique(PackMove(1, 2));
        v->AddUnique(PackMove(1, 2, MOVE_MARK_SINGLED_OUT));
        v->AddUnique(PackMove(1, 2, 8));
    }
    EXPECT_EQ(plain.Size(), 3u);
    EXPECT_EQ(unique.Size(), 2u);

    TMoveVector copy;
    copy.Assign(unique);
    EXPECT_EQ(copy.m_bUnique, 1);
    EXPECT_EQ(copy.m_Moves, unique.m_Moves);
    copy.Assign(copy);
    EXPECT_EQ(copy.Size(), 2u);
}

TEST(SquareList, MergeAddsOnlyNewSquares)
{
    TSquareList a, b, empty;
    for (uint8_t s : {3, 9, 27})
        b.m_squares[b.m_nCount++] = s;
    empty.Merge(b);
    EXPECT_TRUE(empty.EqualsAsSet(b));

    a.m_squares[a.m_nCount++] = 27;
    a.m_squares[a.m_nCount++] = 40;
    a.Merge(b);
    EXPECT_EQ(a.m_nCount, 4);
    EXPECT_TRUE(a.Holds(3) && a.Holds(9) && a.Holds(27) && a.Holds(40));
    EXPECT_FALSE(a.EqualsAsSet(b));

    TSquareList self = b;
    self.Merge(self);
    EXPECT_EQ(self.m_nCount, 3);
    TSquareList reordered;
    for (uint8_t s : {27, 3, 9})
        reordered.m_squares[reordered.m_nCount++] = s;
    EXPECT_TRUE(reordered.EqualsAsSet(b));
}
