#include "board/node/MoveListUtilities.h"

#include <gtest/gtest.h>

TEST(MoveListUtilities, ScoreSortIsSigned)
{
    TMove moves[] = {PackMove(1, 2, 0, 5), PackMove(3, 4, 0, 0x80), PackMove(5, 6, 0, 127), PackMove(7, 8, 0, 0xFF), PackMove(9, 10, 0, 0)};
    SortMovesByScore(moves, moves + 5);
    const int8_t expected[] = {-128, -1, 0, 5, 127};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(static_cast<int8_t>(moves[i].m_score), expected[i]);
    const TMoveScore record = MakeMoveScore(PackMove(12, 28), 7);
    EXPECT_EQ(record.m_move, PackMove(12, 28));
    EXPECT_EQ(record.m_score, 7);
    EXPECT_TRUE(ReturnTrue());
}
