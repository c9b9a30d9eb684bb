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

TEST(MoveListUtilities, ShortListsKeepTheOrderOfEqualScores)
{
    // 32 moves with scores 3, 2, 1, 0 in turn: within each score the moves
    // keep the order in which they were generated.
    TMove moves[32];
    for (int i = 0; i < 32; ++i)
        moves[i] = PackMove(static_cast<uint8_t>(i), static_cast<uint8_t>(i + 1), 0, static_cast<uint8_t>(3 - i % 4));
    SortMovesByScore(moves, moves + 32);
    for (int i = 1; i < 32; ++i) {
        const int8_t a = static_cast<int8_t>(moves[i - 1].m_score), b = static_cast<int8_t>(moves[i].m_score);
        ASSERT_LE(a, b);
        if (a == b)
            EXPECT_LT(moves[i - 1].m_from, moves[i].m_from) << i;
    }
}
