// White men below a square that block its file for good.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "board/predicates/figures/FileBlockers.h"
#include "support/TestMoves.h"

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

// The running black pawn, as the preselection and the quick mate test look
// for it: only a white man that blocks the file for good stops it.
TEST(FileBlockers, RunningBlackPawns)
{
    struct TCase {
        const char* fen;
        const char* running; // nullptr: none
        const char* why;
    };
    const TCase cases[] = {
        {"K7/8/8/4k3/7p/8/8/8 w - - 0 1", "h4", "nothing below the pawn"},
        {"K7/8/8/4k3/7p/8/7P/8 w - - 0 1", nullptr, "a white pawn on the way"},
        {"8/8/8/4k3/7p/8/8/6K1 w - - 0 1", nullptr, "the white king below it"},
        {"K7/7p/8/4k2p/8/8/8/8 w - - 0 1", nullptr, "the lowest black pawn stands too high"},
        {"K7/8/8/4k3/7p/8/6R1/8 w - - 0 1", "h4", "a rook that reaches the way but is free to go elsewhere"},
        {"K7/8/8/4k3/7p/8/8/R7 w - - 0 1", "h4", "a rook beyond the neighbour files"},
        // e3 and f4 bar the h1 knight's jumps to f2 and g3: it sits on the
        // h-file for good.  The white king holds e3 and f4 back.
        {"k7/8/8/8/5p2/4p2p/8/5K1N w - - 0 1", nullptr, "a trapped knight on the file"},
        {"k7/8/8/8/8/4p2p/8/5K1N w - - 0 1", "h3", "the knight gets out by g3"},
    };
    for (const TCase& c : cases) {
        TRootPosition root(c.fen, 9);
        const uint8_t expected = c.running ? static_cast<uint8_t>(test_support::SquareOf(c.running)) : NO_SQUARE;
        EXPECT_EQ(FindRunningBlackPawn(root.Root()), expected) << c.why;
    }
}
