// Trapped white knights, rooks and bishops: squares barred by pawns.

#include <gtest/gtest.h>

#include <cstring>

#include "board/texts/RootPosition.h"
#include "board/predicates/figures/TrappedWhitePieces.h"

namespace {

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

} // namespace

TEST(TrappedWhitePieces, KnightsRooksAndBishops)
{
    auto knightA1 = [](TChessboard& b) { return IsWhiteKnightTrapped(b, 0); };
    // c4 bars b3, d3 bars c2.
    EXPECT_TRUE(Ask("8/8/8/7k/2p5/3p4/8/N6K w - - 0 1", knightA1));
    EXPECT_FALSE(Ask("8/8/8/7k/8/3p4/8/N6K w - - 0 1", knightA1));      // without c4
    EXPECT_FALSE(Ask("8/8/8/7k/2p5/3p4/2b5/N6K w - - 0 1", knightA1));  // a bishop to take on c2
    // Ra1: a2 a blocked pawn, b1 a bishop the c2 pawn attacks, the rest off
    // the board.  Shut in asks only for blocked pawns: b1 lets it out.
    const char* rook = "8/8/8/4k3/8/p7/P1p5/RB5K w - - 0 1";
    EXPECT_TRUE(Ask(rook, [](TChessboard& b) { return IsWhiteRookTrapped(b, 0); }));
    EXPECT_FALSE(Ask(rook, [](TChessboard& b) { return IsWhiteRookShutIn(b, 0); }));
    EXPECT_FALSE(Ask("8/8/8/4k3/8/8/P1p5/RB5K w - - 0 1", [](TChessboard& b) { return IsWhiteRookTrapped(b, 0); }));
    // Ba1 behind the blocked b2 pawn; with b2 empty it gets out.
    auto bishopA1 = [](TChessboard& b) { return IsWhiteBishopShutIn(b, 0); };
    EXPECT_TRUE(Ask("8/8/8/7k/8/1p6/1P6/B6K w - - 0 1", bishopA1));
    EXPECT_FALSE(Ask("8/8/8/7k/8/1p6/8/B6K w - - 0 1", bishopA1));
}

// Ra1: a2 a blocked pawn, the way out past the king on b1 shut by the
// black pawn b2 that a3 guards.  A white man that takes on b2 opens it; the
// king itself does not.
TEST(TrappedWhitePieces, RookBehindItsKingUnderAGuardedPawn)
{
    auto rookA1 = [](TChessboard& b) { return IsWhiteRookTrapped(b, 0); };
    EXPECT_TRUE(Ask("7k/8/8/8/8/p7/Pp6/RK6 w - - 0 1", rookA1));
    EXPECT_FALSE(Ask("7k/8/8/8/8/p2N4/Pp6/RK6 w - - 0 1", rookA1)); // Nd3 takes on b2
    EXPECT_FALSE(Ask("8/8/8/8/8/r1k5/Pp6/RK6 w - - 0 1", rookA1));  // only the black king guards b2
}

TEST(TrappedWhitePieces, CountOfPiecesShutInByTheirOwnPawns)
{
    auto count = [](TChessboard& b) { return static_cast<int>(CountShutInWhitePieces(b)); };
    auto countOf = [&](const char* fen) {
        int n = 0;
        Ask(fen, [&](TChessboard& b) { n = count(b); return true; });
        return n;
    };
    // Na1 with b3 and c2 blocked and without captures; Bh1 behind the blocked g2.
    EXPECT_EQ(countOf("7k/8/8/8/1p6/1Pp3p1/2P3P1/N3K2B w - - 0 1"), 2);
    // A black knight on a4 gives b3 a capture: the knight gets out.
    EXPECT_EQ(countOf("7k/8/8/8/np6/1Pp3p1/2P3P1/N3K2B w - - 0 1"), 1);
    // An empty jump square frees the knight too (c2 gone).
    EXPECT_EQ(countOf("7k/8/8/8/1p6/1Pp3p1/6P1/N3K2B w - - 0 1"), 1);
    // Squares barred only by black pawns trap a knight but do not shut it in.
    EXPECT_EQ(countOf("8/8/8/7k/2p5/3p4/8/N6K w - - 0 1"), 0);
}
