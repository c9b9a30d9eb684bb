#include "board/node/MoveListUtilities.h"

#include <gtest/gtest.h>

#include "support/BoardFixtures.h"
#include "support/TestMoves.h"

using test_support::PlayLine;
using test_support::TProblemFactsScope;
using test_support::SquareOf;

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

TEST(PieceTrace, FollowsBlackMovesBackToAPawn)
{
    // The a-pawn promotes and the queen moves twice; the d-pawn steps once;
    // the black king never moves.  An ordinary root traces nothing, not even
    // the pawn of its set-up double step.
    TRootPosition root("7k/8/8/3p4/8/8/p5K1/3Q4 w - - 0 1", 21);
    TChessboard* node = PlayLine(root.Root(), {"g2h2", "a2a1q", "h2g2", "d5d4", "g2h2", "a1a3", "h2g2", "a3b3"});
    ASSERT_NE(node, nullptr);
    EXPECT_TRUE(node->IsPieceTracedToBlackPawn(static_cast<uint8_t>(SquareOf("b3"))));
    EXPECT_TRUE(node->IsPieceTracedToBlackPawn(static_cast<uint8_t>(SquareOf("d4"))));
    EXPECT_FALSE(node->IsPieceTracedToBlackPawn(static_cast<uint8_t>(SquareOf("h8"))));
    TRootPosition setUp("7k/8/8/3p4/8/8/6K1/3Q4 w - d6 0 1", 21);
    ASSERT_NE(setUp.Root().m_pParent, nullptr);
    EXPECT_FALSE(setUp.Root().IsPieceTracedToBlackPawn(static_cast<uint8_t>(SquareOf("d5"))));
}

TEST(PieceTrace, ARootFollowsTheMovesAboveItOnlyInPrecalculationMode)
{
    // The node after the queen's last move made a root, as a search started
    // there makes it: the moves above it belong to no line of its own.
    TRootPosition root("7k/8/8/3p4/8/8/p5K1/3Q4 w - - 0 1", 21);
    TChessboard* node = PlayLine(root.Root(), {"g2h2", "a2a1q", "h2g2", "a1a3", "g2h2", "a3b3"});
    ASSERT_NE(node, nullptr);
    node->m_shPliesAtRoot = node->m_shPliesLeft;
    TRootPosition setUp("7k/8/8/3p4/8/8/6K1/3Q4 w - d6 0 1", 21);
    const uint8_t b3 = static_cast<uint8_t>(SquareOf("b3")), d5 = static_cast<uint8_t>(SquareOf("d5"));
    EXPECT_FALSE(node->IsPieceTracedToBlackPawn(b3));
    EXPECT_FALSE(setUp.Root().IsPieceTracedToBlackPawn(d5));
    // Analysing a position after the start, the line above the root counts,
    // down to the set-up's double step.
    const TProblemFactsScope precalc({.m_bPrecalcMode = true});
    EXPECT_TRUE(node->IsPieceTracedToBlackPawn(b3));
    EXPECT_TRUE(setUp.Root().IsPieceTracedToBlackPawn(d5));
    EXPECT_FALSE(node->IsPieceTracedToBlackPawn(static_cast<uint8_t>(SquareOf("h8"))));
}

TEST(PieceTrace, HistoryLeavesOutTheFirstMoveBelowTheRoot)
{
    // Squares taken after 1.Qd2: the queen moves twice more and takes the
    // pawn on d5, which is gone; the first move itself is not followed.
    TRootPosition root("7k/8/8/3p4/8/8/p5K1/3Q4 w - - 0 1", 21);
    TChessboard* node = PlayLine(root.Root(), {"d1d2", "h8g8", "d2d3", "g8h8", "d3d5", "h8h7"});
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->TraceSquareThroughHistory(SquareOf("d2")), SquareOf("d5"));
    EXPECT_EQ(node->TraceSquareThroughHistory(SquareOf("d5")), NO_SQUARE);
    EXPECT_EQ(node->TraceSquareFromRoot(SquareOf("d1")), SquareOf("d5"));
    EXPECT_EQ(root.Root().TraceSquareThroughHistory(SquareOf("a2")), SquareOf("a2"));
}
