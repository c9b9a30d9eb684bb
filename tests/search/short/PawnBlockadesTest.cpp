// Black's safe moves of men other than the king, and the bishop's hold on
// black pawns.

#include <gtest/gtest.h>

#include <cstring>

#include "board/predicates/pawns/PromotionPatterns.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/PawnBlockades.h"

TEST(PawnBlockades, SafeNonKingMoves)
{
    // b6-b5 runs into Ra8 mate; the king's own steps do not count.
    TSearchRoot pawn("7k/8/1p4K1/8/8/8/8/R7 b - - 0 1", 8);
    const TChessboard before = pawn.Root();
    EXPECT_FALSE(HasBlackSafeNonKingMove(pawn.Root()));
    EXPECT_EQ(std::memcmp(&before, &pawn.Root(), sizeof before), 0);
    // A black rook has quiet moves that stop the mate.
    TSearchRoot rook("7k/8/1p4K1/8/8/8/4r3/R7 b - - 0 1", 8);
    EXPECT_TRUE(HasBlackSafeNonKingMove(rook.Root()));
    // With White to move the question follows a White pass.
    TSearchRoot white("7k/8/1p4K1/8/8/8/4r3/R7 w - - 0 1", 9);
    EXPECT_TRUE(HasBlackSafeNonKingMove(white.Root()));
    // The bishop test needs more than 15 plies and no such move.
    TSearchRoot shallow("7k/8/1p4K1/8/8/8/4r3/R1B5 b - - 0 1", 14);
    EXPECT_FALSE(AreBlackPawnsHeldByWhiteBishop(shallow.Root()));
}

TEST(PawnBlockades, BlackPawnsBlockingAWhitePawn)
{
    uint8_t list[24];
    // d5 stands in front of d4: taken, the d-pawn would run.
    TSearchRoot open("7k/8/8/3p4/3P4/8/8/K7 w - - 0 1", 9);
    ListBlockingBlackPawnsToWin(open.Root(), list);
    ASSERT_EQ(list[23], 1);
    EXPECT_EQ(list[0], 35);
    // A black pawn on e6 guards d5 and would take the d-pawn on its way.
    TSearchRoot guarded("7k/8/4p3/3p4/3P4/8/8/K7 w - - 0 1", 9);
    ListBlockingBlackPawnsToWin(guarded.Root(), list);
    EXPECT_EQ(list[23], 0);
    // Two squares below with the square between empty counts too.
    TSearchRoot twoBelow("7k/8/8/3p4/8/3P4/8/K7 w - - 0 1", 9);
    ListBlockingBlackPawnsToWin(twoBelow.Root(), list);
    EXPECT_EQ(list[23], 1);
}

// A blocked black pawn is a black pawn to these tests: it still blocks a
// white pawn, captures diagonally and stands in front of the first rank.
TEST(PawnBlockades, BlockedBlackPawnsCountAsPawns)
{
    auto blocked = [](TSearchRoot& p, const char* square) -> TChessboard& {
        TChessboard& b = p.Root();
        b.m_squares[MakeSquare(square[0] - 'a', square[1] - '1')] = BLOCKED_BLACK_PAWN;
        EXPECT_TRUE(b.RecountPieces(false));
        return b;
    };
    uint8_t list[24];
    TSearchRoot front("7k/8/8/3p4/3P4/8/8/K7 w - - 0 1", 9);
    ListBlockingBlackPawnsToWin(blocked(front, "d5"), list);
    ASSERT_EQ(list[23], 1);
    EXPECT_EQ(list[0], 35);
    // The blocked e6 pawn guards d5 and would take the d-pawn on its way.
    TSearchRoot guard("7k/8/4p3/3p4/3P4/8/8/K7 w - - 0 1", 9);
    ListBlockingBlackPawnsToWin(blocked(guard, "e6"), list);
    EXPECT_EQ(list[23], 0);
    // h2 behind the bishop on h1, the rook on h6 backing it up the file;
    // a blocked pawn beside it on g2 spoils it.
    TSearchRoot backed("k7/8/7r/8/8/8/7p/K6B w - - 0 1", 9);
    EXPECT_TRUE(IsBlockedBlackPawnBackedByHeavyPiece(blocked(backed, "h2")));
    TSearchRoot beside("k7/8/7r/8/8/8/6pp/K6B w - - 0 1", 9);
    blocked(beside, "h2");
    EXPECT_FALSE(IsBlockedBlackPawnBackedByHeavyPiece(blocked(beside, "g2")));
}

TEST(PawnBlockades, TheOneGuardOfAPromotionSquare)
{
    const struct {
        const char* fen;
        uint8_t square;
    } cases[] = {
        {"7r/1P6/6k1/8/8/8/8/K7 w - - 0 1", 63},   // the rook on h8 alone guards b8
        {"8/1P6/6k1/8/8/8/8/K7 w - - 0 1", 0},     // nothing guards b8
        {"7r/1P1n4/6k1/8/8/8/8/K7 w - - 0 1", 255}, // two guards
        {"7r/1P4k1/8/8/8/8/8/K7 w - - 0 1", 255},  // the king beside the rook
        {"1r6/1P6/6k1/8/8/8/8/K7 w - - 0 1", 255}, // b8 taken: no push
    };
    for (const auto& c : cases) {
        TSearchRoot p(c.fen, 9);
        EXPECT_EQ(FindPromotionSupportSquare(p.Root()), c.square) << c.fen;
    }
}

TEST(PawnBlockades, ThreeBlackPawnsHeldByTheBishop)
{
    // Re8 mates whatever a black pawn does, and the a3 bishop covers b4, c5
    // and d6, the squares the three pawns would step onto.
    const struct {
        const char* fen;
        int plies;
        bool bHeld;
    } cases[] = {
        {"7k/3p4/2p3K1/1p6/8/B7/8/4R3 w - - 0 1", 17, true},
        {"7k/3p4/2p3K1/1p6/8/B7/8/4R3 w - - 0 1", 15, false}, // too short to matter
        {"7k/8/2p3K1/1p6/8/B7/8/4R3 w - - 0 1", 17, false},    // two pawns only
        {"7k/3p4/2p3K1/1p6/8/1B6/8/4R3 w - - 0 1", 17, false}, // b4 is not covered
        {"7k/3p4/2p3K1/1p6/2N5/B7/8/4R3 w - - 0 1", 17, false}, // b5 can take on c4
        {"7k/3p4/2p3K1/1p6/8/B7/7r/4R3 w - - 0 1", 17, false},  // the rook stops the mate
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, c.plies);
        EXPECT_EQ(AreBlackPawnsHeldByWhiteBishop(root.Root()), c.bHeld) << c.fen << " " << c.plies;
    }
}
