// White mobility probes: which white men have a useful move.

#include <gtest/gtest.h>

#include "board/node/SquareList.h"
#include "board/predicates/combined/WhiteMobility.h"
#include "search/heuristics/selection/MobilityProbes.h"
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
        // Black in check cannot pass: 0, and no asking the node again.
        TSearchRoot check("5r1k/8/8/8/8/8/8/K6R b - - 0 1", 10);
        EXPECT_EQ(CountWhitePiecesWithUsefulMove(check.Root(), 0, nullptr), 0);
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
        // Kb1 is the one way out, and from b1 the king has no move: only the
        // knight counts, and the square the king left is not listed for it.
        TSearchRoot stuck("r1r4k/8/8/4b3/8/7r/K7/6N1 w - - 0 1", 9);
        TSquareList64 only;
        EXPECT_EQ(CountWhiteOfficersWithUsefulMoveOutOfCheck(stuck.Root(), 0, &only), 1);
        EXPECT_EQ(only.m_nCount, 1);
        EXPECT_TRUE(only.Holds(Sq("g1")));
        EXPECT_FALSE(only.Holds(Sq("a2")));
    }
}

TEST(WhiteMobility, LegalMovesAndHemmedInMen)
{
    // The rook pinned on the diagonal has no legal move; the king does.
    // With Black to move the count is White's after a Black pass.
    TSearchRoot pinned("7k/8/8/8/3b4/8/1R6/K7 b - - 0 1", 10);
    EXPECT_EQ(Unchanged(pinned.Root(), [&] { return CountWhiteMobileFiguresAfterBlackPass(pinned.Root(), 1, 0); }), 1);
    TSearchRoot free("7k/8/8/8/8/8/1R6/K7 b - - 0 1", 10);
    EXPECT_EQ(CountWhiteMobileFiguresAfterBlackPass(free.Root(), 1, 0), 2);
    // Black in check: no pass, no count.
    TSearchRoot check("R6k/8/8/8/8/8/8/K7 b - - 0 1", 10);
    EXPECT_EQ(CountWhiteMobileFiguresAfterBlackPass(check.Root(), 1, 0), 0);

    struct TCase {
        const char* fen;
        const char* square;
        bool expected;
    };
    const TCase cases[] = {
        {"k7/8/8/8/8/7p/7n/K7 b - - 0 1", "h3", true},  // h-pawn blocked, nothing to take
        {"k7/8/8/8/8/7p/6Pn/K7 b - - 0 1", "h3", false}, // ... with g2 to take
        {"k7/8/8/8/8/1p6/2p5/n6K b - - 0 1", "a1", true}, // knight a1 with b3 and c2 held
        {"k7/8/8/8/8/1p6/8/n6K b - - 0 1", "a1", false},
        {"k7/8/8/8/8/8/p7/rn5K b - - 0 1", "a1", true},   // rook in its corner
        {"k7/8/8/8/8/8/pp6/qn5K b - - 0 1", "a1", true},  // and a queen
        {"k7/8/8/8/8/8/p7/qn5K b - - 0 1", "a1", false},
    };
    for (const TCase& c : cases) {
        TSearchRoot position(c.fen, 10);
        EXPECT_EQ(IsBlackPieceHemmedIn(position.Root(), Sq(c.square) & 7, Sq(c.square) >> 3), c.expected) << c.fen;
    }
}
