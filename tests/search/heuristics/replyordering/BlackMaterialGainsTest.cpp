// The material search over Black's replies: gains that survive White's
// answer, White's seventh-rank promotion, and Black without a move.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/MoveText.h"
#include "search/heuristics/replyordering/BlackMaterialGains.h"
#include "search/runtime/SearchRoot.h"

namespace {

uint8_t Gains(TChessboard& node, int depth, int16_t threshold, TMove* out)
{
    const TChessboard before = node;
    const uint8_t n = FindBlackMaterialGains(node, depth, threshold, 0, out);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    return n;
}

} // namespace

TEST(BlackMaterialGains, ImmediateGainsAgainstWhitesAnswer)
{
    TMove out[MOVE_LIST_SIZE];
    // Qd5xg5 wins the rook and nothing of White's comes back (the a1 rook
    // keeps the capture from leaving White without mating material).
    TSearchRoot free("7k/8/8/3q2R1/8/8/8/R3K3 b - - 0 1", 4);
    ASSERT_EQ(Gains(free.Root(), 1, 5, out), 1);
    EXPECT_EQ(MoveToCoordinates(out[0]), "d5g5");
    EXPECT_EQ(Gains(free.Root(), 1, 6, out), 0); // short of the threshold
    // The same with a white pawn on b7 that promotes next: the gain is gone.
    TSearchRoot promotes("7k/1P6/8/3q2R1/8/8/8/R3K3 b - - 0 1", 4);
    EXPECT_EQ(Gains(promotes.Root(), 1, 5, out), 0);
    // Pinned along the seventh rank by the rook on c7, the b7 pawn may not
    // take on c8 and promote: the bishop there is no answer, the gain stands.
    TSearchRoot pinned("2b4k/KPr5/8/3q2R1/8/8/8/R7 b - - 0 1", 4);
    ASSERT_EQ(Gains(pinned.Root(), 1, 5, out), 1);
    EXPECT_EQ(MoveToCoordinates(out[0]), "d5g5");
    // With a pawn on h4 White takes the queen back on g5.
    TSearchRoot retaken("7k/8/8/3q2R1/7P/8/8/R3K3 b - - 0 1", 4);
    EXPECT_EQ(Gains(retaken.Root(), 1, 5, nullptr), 0);
}

TEST(BlackMaterialGains, BlackWithoutAMoveOrWithACut)
{
    // Qxg5 leaves White a bare king: the move maker cuts the line, and the
    // cut answers at once whatever the threshold.
    TMove out[MOVE_LIST_SIZE];
    TSearchRoot bare("7k/8/8/3q2R1/8/8/8/4K3 b - - 0 1", 4);
    ASSERT_EQ(Gains(bare.Root(), 1, 50, out), 1);
    EXPECT_EQ(MoveToCoordinates(out[0]), "d5g5");
    TSearchRoot stalemate("k7/2K5/1Q6/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_EQ(Gains(stalemate.Root(), 1, 1, nullptr), 1);
    TSearchRoot mate("k7/1Q6/2K5/8/8/8/8/8 b - - 0 1", 4);
    EXPECT_EQ(Gains(mate.Root(), 1, 1, nullptr), 0);
}

TEST(BlackMaterialGains, TwoPliesDeeper)
{
    // At depth 3 the capture at once is still found first:
    // the capture itself counts at once.
    TMove out[MOVE_LIST_SIZE];
    TSearchRoot free("7k/8/8/3q2R1/8/8/8/R3K3 b - - 0 1", 6);
    const uint8_t n = Gains(free.Root(), 3, 5, out);
    ASSERT_GE(n, 1);
    EXPECT_EQ(MoveToCoordinates(out[0]), "d5g5");
}
