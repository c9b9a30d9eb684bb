// The forcing order of White's moves on hand positions.

#include <gtest/gtest.h>

#include <cstring>

#include "search/runtime/SearchRoot.h"
#include "search/short/WhiteMoveScoring.h"
#include "support/TestMoves.h"

using test_support::MoveOf;

TEST(WhiteMoveScoring, ScoresOfSingleMoves)
{
    struct TCase {
        const char* fen;
        const char* move;
        int score;
    } cases[] = {
        {"4k3/r7/8/1N6/8/8/8/4K3 w - - 0 1", "b5c7", -6},   // a check that hangs the knight
        {"7k/8/6K1/8/8/8/8/R7 w - - 0 1", "a1b1", -4},      // threatens Rb8 mate
        {"7k/1P6/8/8/8/8/8/K7 w - - 0 1", "b7b8q", -12},    // a checking queen Black cannot take
        {"7k/1P6/8/8/8/8/8/K7 w - - 0 1", "b7b8r", -8},     // a rook earns no promotion bonus
        {"4k3/8/8/7R/8/8/2p5/K7 w - - 0 1", "a1a2", 4},     // ...c1=Q stays open
        {"4k3/8/8/7R/8/8/8/K7 w - - 0 1", "h5h4", 0},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(std::string(c.fen) + " " + c.move);
        TSearchRoot root(c.fen, 9);
        TMove move = MoveOf(c.move);
        EXPECT_EQ(ScoreAndSortWhiteMoves(root.Root(), &move, 1), 1);
        EXPECT_EQ(static_cast<int8_t>(move.m_score), c.score);
    }
}

TEST(WhiteMoveScoring, RefusedMovesSortLastAndAreNotCounted)
{
    TSearchRoot root("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 9);
    TMove moves[] = {MoveOf("a1b1"), MoveOf("g6g7"), MoveOf("a1a8"), MoveOf("g6f6")};
    const TChessboard before = root.Root();
    EXPECT_EQ(ScoreAndSortWhiteMoves(root.Root(), moves, 4), 3);
    EXPECT_EQ(std::memcmp(&before, &root.Root(), sizeof before), 0);
    EXPECT_EQ(moves[0].m_to, MoveOf("a1a8").m_to);  // the mate, a check: -8
    EXPECT_EQ(moves[1].m_from, MoveOf("a1b1").m_from);
    EXPECT_EQ(static_cast<int8_t>(moves[1].m_score), -4);
    EXPECT_EQ(static_cast<int8_t>(moves[2].m_score), 0); // Kf6
    EXPECT_EQ(moves[3].m_to, MoveOf("g6g7").m_to);  // next to the black king
    EXPECT_EQ(moves[3].m_score, 127);
}
