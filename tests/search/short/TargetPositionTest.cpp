// Reaching a target position: the material counts, the match with pawns
// allowed to differ, and the short search towards it.

#include <gtest/gtest.h>

#include <array>
#include <cstring>

#include "board/texts/RootPosition.h"
#include "search/runtime/SearchRoot.h"
#include "search/short/TargetPosition.h"

namespace {

std::array<TPieceCode, 64> Squares(const char* fen)
{
    TRootPosition root(fen, 9);
    std::array<TPieceCode, 64> squares;
    std::memcpy(squares.data(), root.Root().m_squares, 64);
    return squares;
}

} // namespace

TEST(TargetPosition, CountsAndMatch)
{
    uint8_t none[24] = {};
    uint8_t out[24] = {};
    // One more white knight in the target: rejected by the count.
    TRootPosition board("7k/8/8/8/8/8/8/K6R w - - 0 1", 9);
    const auto withKnight = Squares("7k/8/8/8/8/8/8/KN5R w - - 0 1");
    EXPECT_EQ(CountMissingWhiteMen(board.Root(), withKnight.data(), none, out), 1);
    // The same men with the rook elsewhere: none missing, h1 differs.
    const auto moved = Squares("7R/7k/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(CountMissingWhiteMen(board.Root(), moved.data(), none, out), 0);
    ASSERT_EQ(out[23], 1);
    EXPECT_EQ(out[0], 7);
    // A white pawn off its target square: next to the black king it spoils
    // the match, three squares away it does not.
    const auto target = Squares("7k/8/8/8/8/8/P7/K7 w - - 0 1");
    EXPECT_FALSE(MatchesTargetPosition(TRootPosition("7k/6P1/8/8/8/8/8/K7 w - - 0 1", 9).Root(), target.data(), none));
    EXPECT_TRUE(MatchesTargetPosition(TRootPosition("7k/8/8/4P3/8/8/8/K7 w - - 0 1", 9).Root(), target.data(), none));
    EXPECT_TRUE(MatchesTargetPosition(TRootPosition("7k/8/8/8/8/8/P7/K7 w - - 0 1", 9).Root(), target.data(), none));
}

// A white pawn off its target square is explained by a listed black pawn
// that can come down to take it, judged on the target: through its own
// doubled pawn, but not past a white man that blocks the file.
TEST(TargetPosition, PawnDifferenceExplainedByBlackPawnPath)
{
    uint8_t d7[24] = {51};
    d7[23] = 1;
    uint8_t out[24] = {};
    TRootPosition open("7k/3p4/3p4/8/4P3/8/8/K7 w - - 0 1", 9);
    const auto openTarget = Squares("7k/3p4/3p4/8/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(CountMissingWhiteMen(open.Root(), openTarget.data(), d7, out), 0);
    EXPECT_EQ(out[23], 0);
    TRootPosition blocked("7k/3p4/3p4/3N4/4P3/8/8/K7 w - - 0 1", 9);
    const auto blockedTarget = Squares("7k/3p4/3p4/3N4/8/8/8/K7 w - - 0 1");
    EXPECT_EQ(CountMissingWhiteMen(blocked.Root(), blockedTarget.data(), d7, out), 0);
    ASSERT_EQ(out[23], 1);
    EXPECT_EQ(out[0], 28); // e4
}

TEST(TargetPosition, ForcingTheTarget)
{
    uint8_t none[24] = {};
    // Ra1-a8 reaches the target in one ply.
    TSearchRoot root("7k/8/8/8/8/8/8/R5K1 w - - 0 1", 9);
    const auto target = Squares("R6k/8/8/8/8/8/8/6K1 w - - 0 1");
    const TChessboard before = root.Root();
    EXPECT_TRUE(CanWhiteForceTargetPosition(root.Root(), 1, target.data(), none, false, false));
    EXPECT_EQ(std::memcmp(&before, &root.Root(), sizeof before), 0);
    // A target with the rook on b8 is out of reach in one move.
    const auto far = Squares("1R5k/7p/8/8/8/8/8/6K1 w - - 0 1");
    EXPECT_FALSE(CanWhiteForceTargetPosition(root.Root(), 1, far.data(), none, false, false));
    // Black to move can take the rook: the search ends with no.
    TSearchRoot capture("7k/r7/8/8/8/8/8/R5K1 b - - 0 1", 8);
    const auto after = Squares("7k/1r6/8/8/8/8/8/R5K1 w - - 0 1");
    EXPECT_FALSE(CanWhiteForceTargetPosition(capture.Root(), 2, after.data(), none, false, false));
}

// Black's only reply Kxa7 is a capture that leads away from the target, but
// Ra1 mates after it: with the quick test that reply is settled.
TEST(TargetPosition, QuickMateSettlesAReplyOffTheWay)
{
    uint8_t none[24] = {};
    TSearchRoot root("k7/N1K5/8/8/8/8/8/1R6 b - - 0 1", 8);
    const auto target = Squares("7k/8/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(CanWhiteForceTargetPosition(root.Root(), 2, target.data(), none, false, false));
    EXPECT_TRUE(CanWhiteForceTargetPosition(root.Root(), 2, target.data(), none, false, true));
    // Without the rook nothing mates, and the capture ends the search.
    TSearchRoot bare("k7/N1K5/8/8/8/8/8/8 b - - 0 1", 8);
    EXPECT_FALSE(CanWhiteForceTargetPosition(bare.Root(), 2, target.data(), none, false, true));
}
