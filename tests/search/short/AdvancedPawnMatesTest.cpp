// The mate in three without Black's advanced pawn.

#include <gtest/gtest.h>

#include <cstring>

#include "search/runtime/SearchRoot.h"
#include "search/short/AdvancedPawnMates.h"

TEST(AdvancedPawnMates, OnlyFarFromTheEndAndForTheLonePawn)
{
    // Without the pawn on b2 the rook mates at once; with 13 plies nothing
    // is searched, and a pawn beside the king is not lifted.
    TSearchRoot far("6k1/5ppp/8/8/8/8/1p6/R5K1 w - - 0 1", 15);
    const TChessboard before = far.Root();
    EXPECT_TRUE(IsMateInThreeWithoutAdvancedBlackPawn(far.Root()));
    EXPECT_EQ(std::memcmp(&before, &far.Root(), sizeof before), 0);
    TSearchRoot near("6k1/5ppp/8/8/8/8/1p6/R5K1 w - - 0 1", 13);
    EXPECT_FALSE(IsMateInThreeWithoutAdvancedBlackPawn(near.Root()));
    TSearchRoot beside("8/8/8/8/8/2k5/1p6/R5K1 w - - 0 1", 15);
    EXPECT_FALSE(IsMateInThreeWithoutAdvancedBlackPawn(beside.Root()));
    // A blocked pawn on b2 is the first black pawn all the same.
    TSearchRoot blocked("6k1/5ppp/8/8/8/8/1p6/R5K1 w - - 0 1", 15);
    blocked.Root().m_squares[MakeSquare(1, 1)] = BLOCKED_BLACK_PAWN;
    ASSERT_TRUE(blocked.Root().RecountPieces(false));
    EXPECT_TRUE(IsMateInThreeWithoutAdvancedBlackPawn(blocked.Root()));
}
