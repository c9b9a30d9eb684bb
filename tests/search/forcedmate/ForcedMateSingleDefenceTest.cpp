// The single-defence step of the first forced-mate run's root lists.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>

#include "board/movegen/SideMoves.h"
#include "board/node/NodeStack.h"
#include "search/forcedmate/ForcedMateSingleDefence.h"
#include "search/runtime/SearchRoot.h"
#include "support/MateOracle.h"

using namespace test_support;

// Black to move: no reply at all, or every reply met by a quick mate, is no
// single escape; one reply left unmet among met ones is.
TEST(ForcedMateSingleDefence, OneEscapeExactly)
{
    struct TCase {
        const char* fen;
        int plies;
        bool single;
    } cases[] = {
        // Two plies: after the reply only a mate in one meets it.
        {"7k/5Q2/6K1/8/8/8/8/8 b - - 0 1", 2, false}, // stalemate
        {"7k/8/6K1/8/8/8/8/R7 b - - 0 1", 2, false},  // Kg8 only, and Ra8 mates
        {"4k3/8/4K3/8/8/8/8/7R b - - 0 1", 2, false}, // Kd8 and Kf8 both escape Rh8
        {"6k1/8/6K1/8/8/8/8/R7 b - - 0 1", 2, true},  // Kh8 is met by Ra8, Kf8 escapes
        // Four plies: both replies are met by a mate in two (Kb6 or Kc7).
        {"k7/8/2K5/8/8/8/8/7R b - - 0 1", 4, false},
        // Eight plies after Qe1-d2+: Kxd2 escapes, and so does Kc4, after
        // which the short searches find nothing and checks alone do not
        // mate within seven plies (a longer forcing line does).
        {"8/8/8/2p1R3/1p3p2/1p1k1p2/1B1Q3p/1K6 b - - 0 1", 8, false},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, c.plies);
        TChessboard& board = position.Root();
        const TChessboard before = board;
        TMove escape{};
        EXPECT_EQ(HasSingleEscapingReply(board, escape), c.single) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &board, sizeof before), 0) << c.fen;
    }
}

// The step appends each admitted move once, after the moves already listed,
// and never tries those again; every move it admits leaves Black one
// escape or a zugzwang, and none is a move the node cannot play.
TEST(ForcedMateSingleDefence, AppendsAdmittedMovesOnce)
{
    TSearchRoot position("k7/8/8/2K5/8/8/8/7R w - - 0 1", 5);
    TChessboard& node = position.Root();
    TMove list[MOVE_LIST_SIZE];
    const uint8_t n = AddSingleDefenceMoves(node, 0, list);
    ASSERT_GT(n, 0);
    for (int i = 0; i < n; ++i)
        EXPECT_TRUE(IsSingleDefenceMove(node, list[i]));
    // With the first admitted move listed already, it is not added again.
    TMove again[MOVE_LIST_SIZE];
    again[0] = list[0];
    const uint8_t m = AddSingleDefenceMoves(node, 1, again);
    EXPECT_EQ(m, n);
    EXPECT_EQ(std::count(again, again + m, list[0]), 1);
    // Judged one move at a time, the step admits exactly the listed moves.
    TMove moves[MOVE_LIST_SIZE];
    const uint8_t all = GenerateWhiteMovesBySquare(node, moves);
    for (uint8_t i = 0; i < all; ++i) {
        TMove one[MOVE_LIST_SIZE];
        const bool bListed = std::find(list, list + n, moves[i]) != list + n;
        EXPECT_EQ(AddSingleDefenceMoves(node, 0, one, &moves[i]), bListed ? 1 : 0) << int(moves[i].m_from) << "-" << int(moves[i].m_to);
    }
}
