#include <gtest/gtest.h>

#include <cstring>

#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchRoot.h"

namespace {

int8_t KingsNear(const char* fen, int plies)
{
    TSearchRoot root(fen, plies);
    TChessboard& node = root.Root();
    const TChessboard before = node;
    bool bDoubtful = false;
    const int8_t verdict = TestKingsNearBlock(node, nullptr, bDoubtful);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << fen;
    EXPECT_FALSE(bDoubtful);
    return verdict;
}

} // namespace

TEST(KingsNearBlock, DistanceGateAndFinalVerdict)
{
    struct Case {
        const char* fen;
        int plies;
        int8_t verdict;
        const char* why;
    } cases[] = {
        {"3k4/8/8/8/8/3K4/8/7R w - - 0 1", 7, PT_CONTINUE, "four moves: kings five apart are near"},
        {"3k4/8/8/8/8/8/3K4/7R w - - 0 1", 7, PT_REJECTED, "six apart are far, and the king has room"},
        {"3k4/8/8/8/8/8/3K4/Q6R w - - 0 1", 7, PT_CONTINUE, "queen and rook: the block stands aside"},
        {"7k/6r1/8/8/8/8/2Q5/K7 w - - 0 1", 7, PT_CONTINUE, "cornered king with its rook beside it against a queen"},
        {"7k/6pp/8/8/8/1K6/8/R7 w - - 0 1", 3, PT_PASSES, "far away, but Ra8 mates the cornered king"},
        {"7k/6pp/8/8/8/1K6/8/N7 w - - 0 1", 3, PT_REJECTED, "far away and no mate in one"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(KingsNear(c.fen, c.plies), c.verdict) << c.why;
}

TEST(KingsNearBlock, PawnEndingWonByARunningPawn)
{
    // Rook, bishop and a pawn on e5 against a lone king: three steps home.
    TSearchRoot four("k7/8/8/4P3/8/8/8/KRB5 w - - 0 1", 7);
    EXPECT_TRUE(IsPawnEndingWonForWhite(four.Root()));
    TSearchRoot one("k7/8/8/4P3/8/8/8/KRB5 w - - 0 1", 1);
    EXPECT_FALSE(IsPawnEndingWonForWhite(one.Root()));
    // A lone officer is not enough.
    TSearchRoot thin("k7/8/8/4P3/8/8/8/KR6 w - - 0 1", 7);
    EXPECT_FALSE(IsPawnEndingWonForWhite(thin.Root()));
}
