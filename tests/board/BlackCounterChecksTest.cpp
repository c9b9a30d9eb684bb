// Black's counter-chances by check, with either side to move.

#include <gtest/gtest.h>

#include <cstring>

#include "board/HeuristicQueries.h"
#include "board/RootPosition.h"

TEST(BlackCounterChecks, ChecksWhiteCannotTake)
{
    struct TCase {
        const char* fen;
        int plies;
        bool bChance;
        const char* why;
    };
    const TCase cases[] = {
        {"7k/5K2/8/8/8/8/r7/8 b - - 0 1", 8, true, "Ra7+ cannot be taken"},
        {"7k/5K2/r7/8/8/8/8/R7 b - - 0 1", 8, false, "Ra7+ is taken by Ra1, Rf6+ by the king"},
        {"7k/5K2/8/8/8/8/8/8 b - - 0 1", 8, false, "no check at all"},
        {"7k/5K2/r7/8/8/8/8/R7 w - - 0 1", 9, false, "after White's pass every check is still taken"},
        {"7k/5K2/8/8/8/8/r7/8 w - - 0 1", 9, true, "after White's pass Ra7+ cannot be taken"},
        {"7k/r4K2/8/8/8/8/8/8 w - - 0 1", 9, true, "White in check"},
    };
    for (const TCase& c : cases) {
        TRootPosition root(c.fen, c.plies);
        TChessboard& node = root.Root();
        const TChessboard before = node;
        EXPECT_EQ(TestBlackRepliesRecursively(node), c.bChance) << c.why;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.why;
    }
}
