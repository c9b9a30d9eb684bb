// Black men reaching a square within two moves, pins, and a promotion that
// a black man can still reach.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/reach/BlackReach.h"
#include "board/predicates/pawns/PromotionPatterns.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

template <class F>
bool Ask(const char* fen, F&& test)
{
    TRootPosition root(fen, 9);
    TChessboard& b = root.Root();
    const TChessboard before = b;
    const bool answer = test(b);
    EXPECT_EQ(std::memcmp(&before, &b, sizeof before), 0) << fen;
    return answer;
}

bool Reaches(const char* fen, const char* square)
{
    return Ask(fen, [&](TChessboard& b) { return HasBlackPieceReachingSquare(b, Sq(square) & 7, Sq(square) >> 3); });
}

} // namespace

TEST(BlackReach, MenOnTheSquarePinsAndTwoMoves)
{
    // A rook on the square that can move counts; a pawn there does not.
    EXPECT_TRUE(Reaches("7k/8/8/8/r7/8/8/7K w - - 0 1", "a4"));
    EXPECT_FALSE(Reaches("7k/8/8/8/p7/8/8/7K w - - 0 1", "a4"));
    // Ne7 reaches h4 by g6, unless Re1 pins it to the e8 king.
    EXPECT_TRUE(Reaches("4k3/4n3/8/8/8/8/8/1K6 w - - 0 1", "h4"));
    EXPECT_FALSE(Reaches("4k3/4n3/8/8/8/8/8/1K2R3 w - - 0 1", "h4"));
    // A rook pinned on the file still goes along it.
    EXPECT_TRUE(Reaches("4k3/8/8/4r3/8/8/8/1K2R3 w - - 0 1", "e3"));
    // Two moves of a bishop, and a king two steps away.
    EXPECT_TRUE(Ask("7k/8/8/8/8/8/8/b6K w - - 0 1", [](TChessboard& b) { return CanBlackManReachSquareInTwo(b, 0, Sq("c5")); }));
    EXPECT_FALSE(Ask("7k/8/8/8/8/8/8/b6K w - - 0 1", [](TChessboard& b) { return CanBlackManReachSquareInTwo(b, 0, Sq("c6")); }));
    EXPECT_TRUE(Ask("7k/8/8/8/8/8/8/7K w - - 0 1", [](TChessboard& b) { return CanBlackManReachSquareInTwo(b, 63, Sq("f6")); }));
}

TEST(BlackReach, PromotionAgainstAMan)
{
    // b7-b8: the h1 rook gets to b8 by h8, the h1 knight does not.
    EXPECT_TRUE(Ask("7k/1P6/8/8/8/8/8/K6r w - - 0 1", [](TChessboard& b) { return CanWhitePromoteAgainstPiece(b, 7); }));
    EXPECT_FALSE(Ask("7k/1P6/8/8/8/8/8/K6n w - - 0 1", [](TChessboard& b) { return CanWhitePromoteAgainstPiece(b, 7); }));
    // A rook that already covers b8 spoils the promotion.
    EXPECT_FALSE(Ask("7k/1P6/8/8/8/8/8/Kr6 w - - 0 1", [](TChessboard& b) { return CanWhitePromoteAgainstPiece(b, 1); }));
}
