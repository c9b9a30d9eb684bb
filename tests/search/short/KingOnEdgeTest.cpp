// Keeping the black king on the edge: the answers at once, Black's
// counter-checks, and the last-level refutations of a reply that frees it.

#include <gtest/gtest.h>

#include <cstring>

#include "search/runtime/SearchRoot.h"
#include "search/short/KingOnEdge.h"

namespace {

template <class F>
bool Unchanged(TChessboard& node, F&& test)
{
    const TChessboard before = node;
    const bool answer = test(node);
    EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0);
    return answer;
}

bool Keeps(const char* fen, int plies, bool bKingsNear)
{
    TSearchRoot root(fen, plies);
    return Unchanged(root.Root(), [&](TChessboard& n) { return CanKeepBlackKingOnEdge(n, 2, bKingsNear); });
}

bool AllKeep(const char* fen, uint8_t depth)
{
    TSearchRoot root(fen, 8);
    return Unchanged(root.Root(), [&](TChessboard& n) { return AllRepliesKeepBlackKingOnEdge(n, depth, false); });
}

} // namespace

TEST(KingOnEdge, AnswersAtOnceAndCounterChecks)
{
    EXPECT_TRUE(Keeps("7k/8/8/8/8/8/8/K7 w - - 0 1", 9, false));    // on the edge
    EXPECT_TRUE(Keeps("7k/8/5K2/8/8/8/8/8 w - - 0 1", 9, true));    // kings two apart
    EXPECT_FALSE(Keeps("7k/8/8/4K3/8/8/8/8 w - - 0 1", 9, true));   // three apart: no check to give
    EXPECT_TRUE(Keeps("7k/5K2/8/8/8/8/8/8 b - - 0 1", 8, false));   // no step into the field
    EXPECT_FALSE(Keeps("7k/5K2/8/8/8/8/r7/8 b - - 0 1", 8, false)); // Ra7+ cannot be taken
}

TEST(KingOnEdge, LastLevelRefutations)
{
    // Every step off the edge meets a7-a8, a promotion no black man stops.
    EXPECT_TRUE(AllKeep("6k1/P7/8/8/8/8/8/K7 b - - 0 1", 1));
    // A rook gives neither mate nor promotion, and no queen stands by.
    EXPECT_FALSE(AllKeep("6k1/8/8/8/8/8/8/K6R b - - 0 1", 1));
    // With a queen and no black officer to move, every freeing reply is
    // refuted by the last resort.
    EXPECT_TRUE(AllKeep("6k1/8/8/8/8/8/8/K6Q b - - 0 1", 1));
}

// Taking a black officer keeps the king confined when the queen stays safe:
// next to the black king it needs a defender free to move there, and a bishop
// pinned against its own king off the line to the queen is not one.
TEST(KingOnEdge, AQueenNextToTheKingNeedsADefenderFreeToMove)
{
    EXPECT_TRUE(Keeps("7q/3r4/4k3/KB6/8/8/8/3Q4 w - - 0 1", 5, false));  // Qxd7+, Bb5 guards d7
    EXPECT_FALSE(Keeps("8/3r4/4k3/KB3q2/8/8/8/3Q4 w - - 0 1", 5, false)); // Bb5 pinned by Qf5
}
