// The queen's one-move routes onto a file or rank next to the black king.

#include <gtest/gtest.h>

#include "board/predicates/combined/LineControlRoutes.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(QueenRoutes, FileAndRankForms)
{
    const struct {
        const char* fen;
        bool bFile;
        const char* target;
        const char* queen;
        bool bControls;
        const char* why;
    } cases[] = {
        {"7k/8/8/8/8/8/4Q3/K7 w - - 0 1", true, "e5", "e2", false, "already on the file, nothing between"},
        {"7k/8/8/4Q3/8/8/8/K7 w - - 0 1", false, "b5", "e5", false, "already on the rank, nothing between"},
        {"7k/8/8/8/4N3/8/4Q3/K7 w - - 0 1", true, "e5", "e2", true, "one white man between"},
        {"7k/8/8/8/4N3/4p3/4Q3/K7 w - - 0 1", true, "e5", "e2", false, "two men between"},
        {"7k/8/8/8/8/8/1Q6/K7 w - - 0 1", true, "e5", "b2", true, "along the second rank to e2, then up"},
        {"7k/8/8/8/8/3p4/1Q6/K7 w - - 0 1", true, "e5", "b2", true, "e2 is taken by the pawn: the diagonal lands on e5"},
        {"7k/8/6n1/8/8/3p4/1Q6/K7 w - - 0 1", true, "e5", "b2", false, "and the knight guards e5"},
        {"7k/8/8/8/8/2P5/5P2/1K2Q2r w - - 0 1", true, "d4", "e1", true, "pinned, but d1 stays on the pin line"},
        {"7k/8/8/8/8/2P5/5P2/1K2Q2r w - - 0 1", false, "f4", "e1", false, "pinned: e4 leaves the line, both diagonals blocked"},
        {"7k/8/8/8/8/2P5/5P2/1K2Q3 w - - 0 1", false, "f4", "e1", true, "without the pin e4 is open"},
        {"7k/7n/8/8/8/8/8/2Q3KR w - - 0 1", true, "g7", "c1", true, "the knight on h7 is pinned: g5 is open"},
        {"7k/8/6p1/8/8/8/8/2Q3K1 w - - 0 1", true, "g3", "c1", false, "the pawn on g6 can go to g5"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 5);
        TChessboard& node = root.Root();
        const int t = SquareOf(c.target), q = SquareOf(c.queen);
        const bool bControls = Unchanged(node, [&] {
            return c.bFile ? CanQueenControlSquareAlongFile(node, t & 7, t >> 3, q) : CanQueenControlSquareAlongRank(node, t & 7, t >> 3, q);
        });
        EXPECT_EQ(bControls, c.bControls) << c.why;
    }
}
