// White men below a square that block its file for good.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/figures/FileBlockers.h"

TEST(FileBlockers, KingPawnsAndTrappedMen)
{
    struct TCase {
        const char* fen;
        int file, rank;
        bool bFree;
        const char* why;
    };
    const TCase cases[] = {
        {"7k/8/8/8/8/8/8/6K1 w - - 0 1", 0, 0, true, "first rank, the king far"},
        {"7k/8/8/8/8/8/8/1K6 w - - 0 1", 0, 0, false, "first rank, the king next to a1"},
        {"7k/8/8/8/8/8/P7/6K1 w - - 0 1", 0, 3, false, "a white pawn on the file below"},
        // The a1 knight is trapped by the c4 and d3 pawns.
        {"7k/8/8/8/2p5/3p4/8/N5K1 w - - 0 1", 0, 3, false, "a trapped knight on the file"},
        {"7k/8/8/8/8/3p4/8/N5K1 w - - 0 1", 0, 3, true, "the knight gets out by b3"},
    };
    for (const TCase& c : cases) {
        TRootPosition root(c.fen, 9);
        EXPECT_EQ(IsFileBelowFreeOfWhiteBlockers(root.Root(), c.file, c.rank), c.bFree) << c.why;
    }
}
