// The safe-promotion rule and the promotion win, on small fixtures.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/pawns/PromotionPatterns.h"
#include "board/predicates/pawns/PromotionWins.h"

TEST(PromotionWins, SafePromotions)
{
    const struct {
        const char* fen;
        bool safe;
    } cases[] = {
        // b8 free and out of Black's reach.
        {"7k/1P6/8/8/8/8/8/K7 w - - 0 1", true},
        // The rook reaches b8, but the capture on a8 holds.
        {"r6k/1P6/8/8/8/8/8/K7 w - - 0 1", true},
        // With the rook defended by the king the capture is taken back.
        {"rk6/1P6/8/8/8/8/8/K7 w - - 0 1", false},
        // Pinned on the diagonal: the push is refused, the capture along
        // the pin line holds.
        {"3b4/4P3/8/8/7K/8/8/k7 w - - 0 1", true},
        {"3b4/4P3/2n5/8/7K/8/8/k7 w - - 0 1", false},
        // Along the king's file no pin test is needed.
        {"7k/P7/8/8/8/8/8/K7 w - - 0 1", true},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 3);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_EQ(CanWhitePromoteSafely(b), c.safe) << c.fen;
        EXPECT_EQ(IsPromotionWin(b), c.safe) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
    // A promoted queen on the line answers at once.
    TRootPosition queen("7k/8/8/8/8/8/8/KQ6 w - - 0 1", 3);
    EXPECT_FALSE(CanWhitePromoteSafely(queen.Root()));
    queen.Root().m_kingFlags |= KF_WHITE_PROMOTED_QUEEN;
    EXPECT_TRUE(CanWhitePromoteSafely(queen.Root()));
    // Black to move: a win when every reply leaves White a forced promotion;
    // the rook stepping to b8 stops it; stalemate is no win.
    TRootPosition black("7k/1P6/8/8/8/8/8/K7 b - - 0 1", 2);
    EXPECT_TRUE(IsPromotionWin(black.Root()));
    TRootPosition rook("r6k/1P6/8/8/8/8/8/K7 b - - 0 1", 2);
    EXPECT_FALSE(IsPromotionWin(rook.Root()));
    TRootPosition stalemate("k7/P7/1K6/8/8/8/8/8 b - - 0 1", 2);
    EXPECT_FALSE(IsPromotionWin(stalemate.Root()));
    // With the rook on a8 taken off, the push is free.
    TRootPosition without("r6k/1P6/8/8/8/8/8/K7 w - - 0 1", 3);
    EXPECT_TRUE(IsPromotionWinWithoutPiece(without.Root(), 56));
}

// Taking a man off the white king's line may uncover a check: the checker
// counts whether or not it is pinned against its own king, and White in
// check does not promote on e8 (the black king is too near the pawn for it to
// run on).  Two checkers stand only where White was in
// double check already.
TEST(PromotionWins, ALiftedManUncoversACheck)
{
    const struct {
        const char* fen;
        const char* lifted;
        bool win;
    } cases[] = {
        {"6k1/4P3/8/8/2B1N3/8/8/4K3 w - - 0 1", "e4", true},    // nothing behind the knight
        {"6k1/4P3/4r3/8/4N3/8/8/4K3 w - - 0 1", "e4", false},   // Re6 checks
        {"6k1/4P3/4r3/8/2B1N3/8/8/4K3 w - - 0 1", "e4", false}, // Re6 checks, pinned by Bc4
        {"6k1/4P3/4r3/8/4N3/8/6n1/4K3 w - - 0 1", "e4", false}, // Re6 and Ng2
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 3);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        const int square = (c.lifted[0] - 'a') + 8 * (c.lifted[1] - '1');
        EXPECT_EQ(IsPromotionWinWithoutPiece(b, square), c.win) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
}


// A pawn on the sixth rank beside the black king on the eighth: with White
// covering both squares ahead, only another black man that can move there
// stops it.  (The king itself always stands next to both squares.)
TEST(PromotionWins, SixthRankPawnBesideTheBlackKing)
{
    const struct {
        const char* fen;
        bool win;
    } cases[] = {
        {"4k3/6K1/5P2/8/8/8/8/8 w - - 0 1", true},
        // The knight reaches f7.
        {"4k3/6K1/3n1P2/8/8/8/8/8 w - - 0 1", false},
        // The bishop reaches f7 from afar.
        {"4k3/6K1/5P2/8/8/1b6/8/8 w - - 0 1", false},
        // A black man on f7 stops the pawn where it stands.
        {"4k3/5bK1/5P2/8/8/8/8/8 w - - 0 1", false},
        // Without the white king f8 is not covered.
        {"4k3/8/5P2/8/8/8/8/K7 w - - 0 1", false},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 3);
        TChessboard& b = p.Root();
        const TChessboard before = b;
        EXPECT_EQ(IsPromotionWin(b), c.win) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &b, sizeof b), 0) << c.fen;
    }
}

// White takes the knight on e5: nothing answers there, so the b-pawn
// promotes next; with the black queen taking back with check, it does not.
TEST(PromotionWins, CaptureThenPromote)
{
    TRootPosition free("4k3/1P6/8/4n3/8/8/8/K3R3 w - - 0 1", 5);
    EXPECT_TRUE(CanWhiteCaptureThenPromote(free.Root(), 36));
    TRootPosition retaken("4k3/1P6/8/4n2q/8/8/8/K3R3 w - - 0 1", 5);
    const TChessboard before = retaken.Root();
    EXPECT_FALSE(CanWhiteCaptureThenPromote(retaken.Root(), 36));
    EXPECT_EQ(std::memcmp(&before, &retaken.Root(), sizeof before), 0);
    TRootPosition late("4k3/1P6/8/4n3/8/8/8/K3R3 w - - 0 1", 1);
    EXPECT_FALSE(CanWhiteCaptureThenPromote(late.Root(), 36)) << "two plies or fewer";
}

// The exchange on the target is between the men other than the kings: a
// capture only the white king could make does not count, nor does the black
// king's recapture, even one that uncovers a check on the white king.
TEST(PromotionWins, CaptureThenPromoteLeavesTheKingsOut)
{
    const struct {
        const char* fen;
        int target;
        bool holds;
    } cases[] = {
        {"4k3/1P6/8/8/8/8/1n6/K7 w - - 0 1", 9, false},
        {"7b/1P6/8/R2n4/3k4/8/8/K7 w - - 0 1", 35, true},
    };
    for (const auto& c : cases) {
        TRootPosition p(c.fen, 5);
        EXPECT_EQ(CanWhiteCaptureThenPromote(p.Root(), c.target), c.holds) << c.fen;
    }
}
