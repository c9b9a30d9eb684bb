#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/NodeStack.h"
#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"
#include "search/runtime/SearchRoot.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "ShortTestSupport.h"


TEST(SeaSnakeKingSquares, SquareAndEscapeTests)
{
    // With the king on a6 Black has no move at all: the square is admitted,
    // and in report mode the answer comes through the flag.
    TSearchRoot boxed("k7/P7/K7/8/8/8/8/8 w - - 0 1", 19);
    const TChessboard before = boxed.Root();
    TSeaSnakeRecord none;
    TSquareList list;
    uint8_t flag = 7;
    EXPECT_EQ(IsSeaSnakeKingSquare<SEA_SNAKE_0>(boxed.Root(), 0, 5, none, list, &flag), 1);
    EXPECT_EQ(flag, 0);
    uint8_t out = 0;
    EXPECT_EQ(SearchBlackKingEscape<SEA_SNAKE_0>(boxed.Root(), 0, 5, none, list, true, &out), 0);
    EXPECT_EQ(out, 1);
    EXPECT_EQ(std::memcmp(&before, &boxed.Root(), sizeof before), 0);

    // e4 is attacked only by the pawn on d5, which e6 protects: refused,
    // and the pawn flag stays clear (taking the pawn is no way in).
    TSearchRoot pawns("k7/8/4p3/3p4/8/8/8/7K w - - 0 1", 19);
    flag = 7;
    EXPECT_EQ(IsSeaSnakeKingSquare<SEA_SNAKE_0>(pawns.Root(), 4, 3, none, list, &flag), 0);
    EXPECT_EQ(flag, 0);
    // A square holding a white man other than the king is never admitted.
    TSearchRoot held("k7/8/8/8/4N3/8/8/7K w - - 0 1", 19);
    EXPECT_EQ(IsSeaSnakeKingSquare<SEA_SNAKE_0>(held.Root(), 4, 3, none, list, &flag), 0);
}

TEST(SeaSnakeKingSquares, PawnAdvanceThreats)
{
    struct TCase {
        const char* fen;
        const char* move;
        uint8_t expected;
    } cases[] = {
        {"k7/8/8/7p/8/6N1/8/K7 b - - 0 1", "h5h4", 1}, // the knight on g3 is attacked
        {"k7/8/8/p7/8/1N6/8/K7 b - - 0 1", "a5a4", 1}, // the knight on b3 is attacked
        {"k7/8/8/7p/N7/8/8/K7 b - - 0 1", "h5h4", 0},  // a4 is no neighbour of the h-file
        {"k7/8/8/7p/8/8/6N1/K7 b - - 0 1", "h5h4", 1}, // two ranks below: g2
    };
    for (const TCase& c : cases) {
        TSearchRoot p(c.fen, 18);
        TChessboard* child = test_support::PlayMove(p.Root(), c.move);
        ASSERT_NE(child, nullptr) << c.fen;
        EXPECT_EQ(DoesBlackPawnAdvanceThreaten(*child), c.expected) << c.fen;
    }
}

TEST(SeaSnakeKingSquares, MoveForSubsearch)
{
    // Refused: b2 is attacked by the rook.
    TSearchRoot refused("k7/8/8/8/8/8/r7/K7 w - - 0 1", 19);
    EXPECT_EQ(TryMoveForSubsearch(refused.Root(), test_support::MoveOf("a1b2")), 0);
    // A black pawn step, then White (after a pass) has a knight move or not.
    TSearchRoot knight("k7/8/8/8/3p4/8/8/K1N5 b - - 0 1", 18);
    EXPECT_EQ(TryMoveForSubsearch(knight.Root(), test_support::MoveOf("d4d3")), 1);
    TSearchRoot bare("k7/8/8/8/3p4/8/8/K7 b - - 0 1", 18);
    EXPECT_EQ(TryMoveForSubsearch(bare.Root(), test_support::MoveOf("d4d3")), 0);
}

TEST(SeaSnakeKingSquares, NodesStayInRandomPlay)
{
    uint32_t seed = 991;
    int nodes = 0;
    TSeaSnakeRecord none;
    for (const std::string& fen : test_support::RandomPlayStartPositions()) {
        test_support::PlayRandomGames(fen, 2, 40, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || node.m_whiteKingChecker >= 0)
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = 5;
            const TChessboard before = node;
            ++nodes;
            for (int s = 0; s < 64; s += 9) {
                TSquareList list;
                uint8_t flag = 0;
                IsSeaSnakeKingSquare<SEA_SNAKE_2>(node, s & 7, s >> 3, none, list, &flag);
                ASSERT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
            }
            TSquareList list;
            QuickMateTestByDepth<SEA_SNAKE_0>(node, node.m_lastMove, &list, none);
            ASSERT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    }
    EXPECT_GT(nodes, 20);
}
