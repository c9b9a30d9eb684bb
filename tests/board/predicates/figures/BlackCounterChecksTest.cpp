// Black's counter-chances by check, with either side to move.

#include <gtest/gtest.h>

#include <cstring>

#include "board/nodetests/HeuristicQueries.h"
#include "board/texts/RootPosition.h"
#include "board/predicates/reach/BlackTakesWithout.h"
#include "board/predicates/figures/ScratchPlyChecks.h"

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
        EXPECT_EQ(HasUncapturableBlackCheck(node), c.bChance) << c.why;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.why;
    }
}

TEST(BlackCounterChecks, BlackTakesTheArrivingMan)
{
    struct TCase {
        const char* fen;
        int from, to;
        bool bTakes;
        const char* why;
    };
    const TCase cases[] = {
        {"8/8/8/8/8/8/5k2/R6K w - - 0 1", 0, 5, true, "the king takes on f1"},
        {"8/8/8/8/8/7B/5k2/R6K w - - 0 1", 0, 5, false, "f1 covered by the h3 bishop"},
        {"8/8/8/8/8/4n2B/5k2/R6K w - - 0 1", 0, 5, true, "the e3 knight takes"},
        {"8/8/8/8/3p4/8/4P3/4K2k w - - 0 1", 12, 28, true, "en passant after e2-e4"},
        {"8/8/8/8/8/8/4P3/4K2k w - - 0 1", 12, 28, false, "nothing takes on e4"},
    };
    for (const TCase& c : cases) {
        TRootPosition root(c.fen, 9);
        TChessboard& node = root.Root();
        const TChessboard before = node;
        EXPECT_EQ(CanBlackTakeOnSquareWithout(node, c.to & 7, c.to >> 3, c.from), c.bTakes) << c.why;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.why;
    }
}
