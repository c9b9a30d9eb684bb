#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/reach/BlackCaptureValue.h"

TEST(BlackCaptureValue, TheBestWhiteManBlackCanTake)
{
    struct {
        const char* fen;
        int value;
    } cases[] = {
        // A queen checking from beside the king, uncovered: 9, though a pawn
        // beside the king could be taken too.
        {"8/8/8/8/8/8/3PQ3/3k3K b - - 0 1", 9},
        // Covered by the rook on e8, the queen stays; the pawn d2 is covered by the queen.
        {"4R3/8/8/8/8/8/3PQ3/3k3K b - - 0 1", 0},
        // Not in check: the officers Black can take.
        {"7k/8/8/3r4/8/3N4/8/K7 b - - 0 1", 3},
        {"7k/8/8/8/8/8/8/K7 b - - 0 1", 0},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_EQ(GetBestBlackCaptureValue(b), c.value) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
}
