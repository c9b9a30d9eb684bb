#include <gtest/gtest.h>

#include <cstring>
#include <string>

#include "board/node/NodeStack.h"
#include "search/heuristics/seasnake/SeaSnakeKingSquares.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/BlackDefenceTests.h"
#include "support/search/ExhaustiveMateSearch.h"
#include "search/short/ShortRegisterSolvers.h"
#include "support/RandomPlay.h"
#include "support/TestMoves.h"
#include "search/ShortTestSupport.h"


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

// After a White move that wins an officer the first member gives each Black
// reply a last chance, the full three-move search: the fixtures are won only
// that way.  It never answers less than the member without that chance, and
// what it wins beyond that member is a mate the exhaustive search confirms.
TEST(SeaSnakeKingSquares, FirstMemberSearchesRepliesAfterWonOfficer)
{
    const struct {
        const char* parent;
        const char* move; // Black's move to the tested node
    } cases[] = {
        {"6k1/5n2/8/8/8/8/3Q4/3RK3 b - - 0 1", "f7d8"},
        {"3n3Q/2k5/8/8/8/8/8/4R2K b - - 0 1", "c7c6"},
        {"8/3n4/4k3/8/8/8/5KR1/3Q4 b - - 0 1", "e6f6"},
        {"8/Q5k1/8/5np1/8/8/7K/3R4 b - - 0 1", "f5e7"},
    };
    const TSeaSnakeRecord none;
    for (const auto& c : cases) {
        TSearchRoot root(c.parent, 8);
        TChessboard* node = test_support::PlayMove(root.Root(), c.move);
        ASSERT_NE(node, nullptr) << c.parent;
        ASSERT_EQ(node->m_shPliesLeft, 7);
        EXPECT_EQ(QuickMateTestByDepth<SEA_SNAKE_1>(*node, node->m_lastMove, nullptr, none), 0) << c.parent;
        EXPECT_EQ(QuickMateTestByDepth<SEA_SNAKE_0>(*node, node->m_lastMove, nullptr, none), 1) << c.parent;
        EXPECT_TRUE(MatesWithinPlies(*node, 7)) << c.parent;
    }
    uint32_t seed = 5;
    int wins = 0;
    for (const auto& c : cases)
        test_support::PlayRandomGames(c.parent, 3, 30, seed++, [&](TChessboard& node) {
            if (!node.IsWhiteToMove() || node.m_whiteKingChecker >= 0)
                return;
            const uint16_t plies = node.m_shPliesLeft;
            node.m_shPliesLeft = 7;
            const uint8_t first = QuickMateTestByDepth<SEA_SNAKE_0>(node, node.m_lastMove, nullptr, none);
            const uint8_t second = QuickMateTestByDepth<SEA_SNAKE_1>(node, node.m_lastMove, nullptr, none);
            EXPECT_GE(first, second);
            if (first > second) {
                ++wins;
                EXPECT_TRUE(MatesWithinPlies(node, 7));
            }
            node.m_shPliesLeft = plies;
        }, short_test::NewSearchStack);
    EXPECT_GT(wins, 0);
}

// At four or five plies a mate test opens with the selective three-move
// search: where that search mates, every member answers 1, and the
// exhaustive search confirms the mate.
TEST(SeaSnakeKingSquares, EveryMemberTakesTheSelectiveMatesAtFivePlies)
{
    const char* fens[] = {
        "1r4rk/4N3/7K/8/8/1R3q2/b5Q1/6R1 w - - 0 1",
        "8/5N2/7r/7k/1P5N/5P2/1P5Q/K7 w - - 0 1",
        "4r2b/n7/4Np2/1b1P4/1pp3p1/4k2p/4NR2/1B2K3 w - - 0 1",
        "4N1n1/1pp5/4p2p/1P1kP3/1B4Nb/rpP3p1/p1B1K3/8 w - - 0 1",
    };
    const TSeaSnakeRecord none;
    for (const char* fen : fens) {
        TSearchRoot selective(fen, 5), oracle(fen, 5);
        EXPECT_TRUE(FindSelectiveMateInThree(selective.Root())) << fen;
        EXPECT_TRUE(MatesWithinPlies(oracle.Root(), 5)) << fen;
        for (uint8_t (*member)(TChessboard&, const TMove&, TSquareList*, const TSeaSnakeRecord&) :
             {&QuickMateTestByDepth<SEA_SNAKE_0>, &QuickMateTestByDepth<SEA_SNAKE_1>, &QuickMateTestByDepth<SEA_SNAKE_2>,
              &QuickMateTestByDepth<SEA_SNAKE_3>, &QuickMateTestByDepth<SEA_SNAKE_4>}) {
            TSearchRoot tested(fen, 5);
            EXPECT_EQ(member(tested.Root(), tested.Root().m_lastMove, nullptr, none), 1) << fen;
        }
    }
}

// Black's only move Kh8-g8 is met by Ra8 mate: with three plies left no Black
// move escapes.  With one ply left White has no ply for the mate, so Black
// escapes; a reply played below the horizon would prove a mate the plies do
// not hold.
TEST(SeaSnakeKingSquares, AnEscapeNeedsAPlyForWhitesAnswer)
{
    for (const int plies : {3, 1}) {
        TSearchRoot position("7k/8/6K1/8/8/8/8/R7 b - - 0 1", plies);
        TSeaSnakeRecord none;
        TSquareList list;
        uint8_t out = 0;
        EXPECT_EQ(SearchBlackKingEscape<SEA_SNAKE_4>(position.Root(), 6, 5, none, list, true, &out), 0);
        EXPECT_EQ(out, plies == 3 ? 1 : 0) << plies;
    }
}
