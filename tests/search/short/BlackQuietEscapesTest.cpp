// A quiet escape of one black man: captures only, and the move maker's cut.

#include <gtest/gtest.h>

#include <cstring>

#include "search/short/BlackQuietEscapes.h"
#include "search/runtime/SearchRoot.h"

TEST(BlackQuietEscapes, QuietMovesCapturesOnlyAndCuts)
{
    // The b8 knight steps away with no mate to follow; it has no capture.
    TSearchRoot knight("1n5k/8/8/8/8/8/8/K5R1 b - - 0 1", 4);
    TChessboard& node = knight.Root();
    const TChessboard before = node;
    EXPECT_TRUE(HasBlackPieceQuietEscape(node, 57, false));
    EXPECT_FALSE(HasBlackPieceQuietEscape(node, 57, true));
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    // Taking White's last rook leaves no mating material: a cut, an escape.
    TSearchRoot capture("6k1/8/8/8/8/8/8/K5Rr b - - 0 1", 4);
    EXPECT_TRUE(HasBlackPieceQuietEscape(capture.Root(), 7, true));
}
