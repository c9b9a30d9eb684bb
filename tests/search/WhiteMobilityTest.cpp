// White mobility probes: which white men have a useful move.

#include <gtest/gtest.h>

#include "board/SquareList.h"
#include "board/predicates/WhiteMobility.h"
#include "search/runtime/SearchRoot.h"
#include "support/BruteForce.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

} // namespace

TEST(WhiteMobility, UsefulMovesAndTheOutOfCheckStart)
{
    {
        // Both knight moves land en prise: only the king counts.
        TSearchRoot position("5rrk/8/8/8/8/8/8/K6N w - - 0 1", 9);
        TSquareList64 set;
        EXPECT_EQ(Unchanged(position.Root(), [&] { return CountWhiteOfficersWithUsefulMove(position.Root(), 0, &set); }), 1);
        EXPECT_TRUE(set.Holds(Sq("a1")));
        EXPECT_FALSE(set.Holds(Sq("h1")));
        // With g3 safe the knight counts too, and with Black to move after
        // a Black pass as well.
        TSearchRoot safe("5r1k/8/8/8/8/8/8/K6N w - - 0 1", 9);
        EXPECT_EQ(CountWhiteOfficersWithUsefulMove(safe.Root(), 0, nullptr), 2);
        TSearchRoot black("5r1k/8/8/8/8/8/8/K6N b - - 0 1", 10);
        EXPECT_EQ(CountWhitePiecesWithUsefulMove(black.Root(), 0, nullptr), 2);
    }
    {
        // In check without a king move: 0.
        TSearchRoot boxed("rr5k/8/8/8/4N3/8/8/K7 w - - 0 1", 9);
        EXPECT_EQ(CountWhiteOfficersWithUsefulMoveOutOfCheck(boxed.Root(), 0, nullptr), 0);
        // After the king's first way out the set names the square it left.
        TSearchRoot out("r6k/8/8/8/4N3/8/8/K7 w - - 0 1", 9);
        TSquareList64 set;
        EXPECT_GT(Unchanged(out.Root(), [&] { return CountWhiteOfficersWithUsefulMoveOutOfCheck(out.Root(), 0, &set); }), 0);
        EXPECT_TRUE(set.Holds(Sq("a1")));
        EXPECT_FALSE(set.Holds(Sq("b1")));
        EXPECT_FALSE(set.Holds(Sq("b2")));
    }
}
