#include <gtest/gtest.h>

#include <cstring>

#include "board/nodetests/HeuristicQueries.h"
#include "board/predicates/reach/QueenLost.h"
#include "board/texts/RootPosition.h"

TEST(QueenLost, AttackedWithoutAWayOut)
{
    struct {
        const char* fen;
        bool bLost;
    } cases[] = {
        // The knight on b3 attacks the queen, boxed in by its own men.
        {"7k/8/8/8/8/1n6/PP6/QN5K w - - 0 1", true},
        // With b2 free the queen steps out.
        {"7k/8/8/8/8/1n6/P7/QN5K w - - 0 1", false},
        // Not attacked at all.
        {"7k/8/8/8/8/8/PP6/QN5K w - - 0 1", false},
        // The only way out is beside the black king: taken there unless
        // White defends the square.
        {"8/8/8/8/8/1nP5/P1k5/QN5K w - - 0 1", true},
        {"8/8/8/8/8/1nP5/P1k5/QNB4K w - - 0 1", false},
        // A double check while the knight also attacks the queen.
        {"4r2k/8/8/8/1Q6/3n4/8/4K3 w - - 0 1", true},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_EQ(IsWhiteQueenLost(b), c.bLost) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
}
