// The combination digit of equal men: published ranks, and every set's
// squares and rank inverse to each other in all eight mappings.

#include <gtest/gtest.h>

#include <vector>

#include "endgame/CombinationIndexMapping.h"

namespace {

uint64_t Rank(bool bPawns, std::vector<uint8_t> squares)
{
    return CreateCombinationMapping(bPawns, static_cast<int>(squares.size()))->GetIndexOfSquares(squares.data());
}

} // namespace

TEST(CombinationMapping, RanksOfTheFirstAndLastSets)
{
    EXPECT_EQ(Rank(false, {0, 1}), 0u);
    EXPECT_EQ(Rank(false, {1, 2}), 63u);
    EXPECT_EQ(Rank(false, {62, 63}), 2015u);
    EXPECT_EQ(Rank(true, {8, 9}), 0u);
    EXPECT_EQ(Rank(true, {54, 55}), 1127u);
    EXPECT_EQ(Rank(false, {0, 1, 2, 3, 4}), 0u);
    EXPECT_EQ(Rank(false, {59, 60, 61, 62, 63}), 7624511u);
    EXPECT_EQ(Rank(true, {8, 9, 10}), 0u);
    EXPECT_EQ(Rank(true, {53, 54, 55}), 17295u);
    const auto m = CreateCombinationMapping(true, 3);
    const uint8_t* last = m->GetSquaresOfIndex(17295);
    EXPECT_EQ(std::vector<uint8_t>(last, last + 3), (std::vector<uint8_t>{45, 46, 47}));
    EXPECT_EQ(CreateCombinationMapping(false, 1), nullptr);
    EXPECT_EQ(CreateCombinationMapping(false, 6), nullptr);
}

TEST(CombinationMapping, EveryRowRoundTrips)
{
    const struct {
        bool bPawns;
        int k;
        uint64_t count;
    } cases[] = {{false, 2, 2016},   {false, 3, 41664},  {false, 4, 635376}, {false, 5, 7624512},
                 {true, 2, 1128},    {true, 3, 17296},   {true, 4, 194580},  {true, 5, 1712304}};
    for (const auto& c : cases) {
        const auto m = CreateCombinationMapping(c.bPawns, c.k);
        ASSERT_EQ(m->GetCombinationCount(), c.count) << c.k;
        const uint8_t offset = c.bPawns ? 8 : 0;
        uint8_t squares[5];
        for (uint64_t r = 0; r < c.count; ++r) {
            const uint8_t* row = m->GetSquaresOfIndex(r);
            for (int i = 0; i < c.k; ++i)
                squares[i] = static_cast<uint8_t>(row[i] + offset);
            if (m->GetIndexOfSquares(squares) != r) {
                ADD_FAILURE() << "pawns " << c.bPawns << " k " << c.k << " row " << r;
                break;
            }
        }
    }
}
