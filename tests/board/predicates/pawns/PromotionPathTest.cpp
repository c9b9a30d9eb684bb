// Will a white pawn promote whatever Black does?

#include <gtest/gtest.h>

#include "board/texts/RootPosition.h"
#include "support/BruteForce.h"
#include "board/predicates/pawns/PromotionPath.h"

using namespace test_support;

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

bool Unstoppable(const char* fen, int plies, const char* pawn)
{
    TRootPosition position(fen, plies);
    TChessboard& node = position.Root();
    return Unchanged(node, [&] { return IsWhitePawnUnstoppable(node, Sq(pawn)); });
}

} // namespace

TEST(PromotionPath, UnstoppablePawns)
{
    // g8 free and unguarded: at once, whatever else stands on the board.
    EXPECT_TRUE(Unstoppable("q3k3/6P1/8/8/8/8/8/K7 w - - 0 1", 9, "g7"));
    // b7 takes the loose rook on a8.
    EXPECT_TRUE(Unstoppable("r3k3/1P6/8/8/8/8/8/K7 w - - 0 1", 9, "b7"));
    // Five moves left, the black king behind the c3 pawn and no black man
    // to stop it: 7 - 2 = 5 moves suffice.
    EXPECT_TRUE(Unstoppable("8/8/8/8/8/2P5/8/k6K w - - 0 1", 9, "c3"));
    EXPECT_FALSE(Unstoppable("8/8/8/8/8/2P5/8/k6K w - - 0 1", 7, "c3"));
    // A black queen elsewhere, and the pawn short of the seventh rank.
    EXPECT_FALSE(Unstoppable("q3k3/8/8/4P3/8/8/8/K7 w - - 0 1", 9, "e5"));
}

TEST(PromotionPath, TheScanAndTheKingsReach)
{
    // The e5 pawn runs with a knight's help; the black king two ranks ahead
    // on its file keeps the flag at 1.
    TRootPosition ahead("8/4k3/8/4P3/8/8/8/KN6 w - - 0 1", 41);
    uint8_t clear = 7;
    EXPECT_TRUE(Unchanged(ahead.Root(), [&] { return TestWhitePawnPromotionPath(ahead.Root(), &clear); }));
    EXPECT_EQ(clear, 1);
    // Far from the black king: the flag drops to 0.
    TRootPosition far("k7/8/8/7P/8/8/8/KN6 w - - 0 1", 41);
    EXPECT_TRUE(TestWhitePawnPromotionPath(far.Root(), &clear));
    EXPECT_EQ(clear, 0);
    TRootPosition none("k7/8/8/8/8/8/8/KN6 w - - 0 1", 41);
    EXPECT_FALSE(TestWhitePawnPromotionPath(none.Root(), nullptr));
}
