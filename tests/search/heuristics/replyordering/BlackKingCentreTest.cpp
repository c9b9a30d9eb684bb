#include <gtest/gtest.h>

#include <cstring>

#include "search/heuristics/replyordering/BlackKingCentre.h"
#include "search/runtime/SearchRoot.h"

namespace {

// The walk from the (lifted) black king's square at depth 0.
int Walk(const char* fen, bool bCaptures)
{
    TSearchRoot position(fen, 7);
    TChessboard& b = position.Root();
    const int king = b.BlackKingSquare();
    b.m_squares[king] = EMPTY;
    int8_t attacks[64], memo[64];
    std::memset(attacks, -1, sizeof attacks);
    std::memset(memo, -1, sizeof memo);
    const int steps = bCaptures ? BlackKingStepsToCentreWithCaptures(b, king, attacks, memo, 0)
                                : BlackKingStepsToCentre(b, king, attacks, memo, 0);
    b.m_squares[king] = BLACK_KING;
    return steps;
}

} // namespace

TEST(BlackKingCentre, StepsOverSquaresWhiteDoesNotAttack)
{
    // In the zone already.
    EXPECT_EQ(Walk("8/8/8/3k4/8/8/8/K7 w - - 0 1", false), 0);
    // Boxed in on b2 by its own men, c3 free: one step.
    EXPECT_EQ(Walk("7K/8/8/8/8/nn6/nkn5/nnn5 w - - 0 1", false), 1);
    // Every neighbour taken or attacked: no way.
    EXPECT_EQ(Walk("7K/8/8/8/8/8/6RR/k7 w - - 0 1", false), 64);
    // A white man on the king's second square: only the capturing walk
    // passes it (a1-b1xc2-d3).
    EXPECT_EQ(Walk("7K/8/8/8/8/8/ppR5/k1b5 w - - 0 1", false), 64);
    EXPECT_EQ(Walk("7K/8/8/8/8/8/ppR5/k1b5 w - - 0 1", true), 3);
    // The board's forms cap the count at 6 and leave the board as it was.
    TSearchRoot position("7K/8/8/8/8/8/6RR/k7 w - - 0 1", 7);
    const TChessboard before = position.Root();
    EXPECT_EQ(BlackKingCapturingStepsToCentre(position.Root()), 6);
    EXPECT_EQ(BlackKingQuietStepsToCentre(position.Root()), 6);
    EXPECT_EQ(std::memcmp(&before, &position.Root(), sizeof before), 0);
}
