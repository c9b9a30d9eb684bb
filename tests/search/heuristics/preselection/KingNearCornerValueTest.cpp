// SH_KEEPKINGNEARCORNER's parameter for bishops against rook pawns.

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "search/heuristics/preselection/KingNearCornerValue.h"

TEST(KingNearCornerValue, CornerEdgeAndOtherEndings)
{
    // Bishops of one colour against rook pawns: 1 in the corner, 3 on b2
    // and on d1; another ending gives 0.
    EXPECT_EQ(GetKingNearCornerValue(TRootPosition("k7/p7/8/8/8/8/8/1B2K3 w - - 0 1", 9).Root()), 1);
    EXPECT_EQ(GetKingNearCornerValue(TRootPosition("8/p7/8/8/8/8/1k6/1B2K3 w - - 0 1", 9).Root()), 3);
    EXPECT_EQ(GetKingNearCornerValue(TRootPosition("8/p7/8/8/8/8/8/1B1k2K1 w - - 0 1", 9).Root()), 3);
    EXPECT_EQ(GetKingNearCornerValue(TRootPosition("8/p7/8/8/8/8/1k5P/1B2K3 w - - 0 1", 9).Root()), 0);
}
