// The black king's walks to its pawns, and the pawn lists built on them.

#include <gtest/gtest.h>

#include <cstring>

#include "search/heuristics/preselectionpredicates/BlackKingPawnRoutes.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using test_support::SquareOf;

namespace {

TSquareList ListOf(std::initializer_list<const char*> squares)
{
    TSquareList list;
    for (const char* s : squares)
        list.m_squares[list.m_nCount++] = static_cast<uint8_t>(SquareOf(s));
    return list;
}

} // namespace

TEST(BlackKingPawnRoutes, WalksAndTheFarVerdict)
{
    const struct {
        const char* fen;
        const char* pawn;
        int steps;     // to stand on or next to the pawn; 255 none
        uint8_t far;
    } cases[] = {
        {"7k/8/8/8/2p5/8/8/K7 w - - 0 1", "c4", 4, 0},     // h8 to d5
        {"7k/8/8/8/8/8/p7/7K w - - 0 1", "a2", 6, 255},    // h8 to b3: a long walk
        {"7k/8/8/8/8/8/p7/6RK w - - 0 1", "a2", 255, 255}, // the rook walls the g-file, but a lone officer is lifted for the verdict
        {"7k/8/8/8/8/8/p5Q1/7K w - - 0 1", "a2", 255, 255},
        {"7k/8/8/8/3Q4/8/p7/R6K w - - 0 1", "a2", 255, 0}, // two white officers: no verdict
        {"7k/8/8/8/8/8/p5n1/7K w - - 0 1", "a2", 6, 0},    // Black has an officer
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 30);
        TChessboard& node = position.Root();
        const TChessboard before = node;
        if (c.steps != 255) {
            EXPECT_EQ(FindBlackKingPath(node, node.BlackKingSquare(), SquareOf(c.pawn), nullptr), c.steps) << c.fen;
        }
        EXPECT_EQ(IsBlackKingFarFromPawns(node, ListOf({c.pawn})), c.far) << c.fen;
        EXPECT_EQ(std::memcmp(&before, &node, sizeof before), 0) << c.fen;
    }
    // No listed pawn: far.
    TSearchRoot empty("7k/8/8/8/8/8/p7/7K w - - 0 1", 30);
    EXPECT_EQ(IsBlackKingFarFromPawns(empty.Root(), TSquareList {}), 1);
}

TEST(BlackKingPawnRoutes, TheRouteIsCopied)
{
    TSearchRoot position("7k/8/8/8/2p5/8/8/K7 w - - 0 1", 30);
    uint8_t route[64] = {};
    ASSERT_EQ(FindBlackKingPath(position.Root(), SquareOf("h8"), SquareOf("c4"), route), 4);
    EXPECT_EQ(route[0], SquareOf("h8"));
    // The king's own squares, ending next to the pawn.
    for (int i = 1; i <= 4; ++i)
        EXPECT_EQ(SquareDistance(route[i - 1], route[i]), 1) << i;
    EXPECT_EQ(SquareDistance(route[4], SquareOf("c4")), 1);
}

TEST(BlackKingPawnRoutes, WatchedPawnsAndTheRooksMiddleFile)
{
    TSearchRoot position("7k/8/8/8/5p2/1P5K/1p3p2/7R w - - 0 1", 30);
    TSquareList watched;
    CollectWatchedBlackPawns(position.Root(), ListOf({"b2"}), watched);
    // b2 as given, then f2 and f4, which no white pawn faces.
    ASSERT_EQ(watched.m_nCount, 3);
    EXPECT_EQ(watched.m_squares[0], SquareOf("b2"));
    EXPECT_EQ(watched.m_squares[1], SquareOf("f2"));
    EXPECT_EQ(watched.m_squares[2], SquareOf("f4"));

    TSearchRoot rook("7k/8/8/8/8/7K/1p3p2/7R w - - 0 1", 30);
    EXPECT_EQ(FindRookPawnsMiddleFile(rook.Root(), ListOf({"b2", "f2"})), 3);
    EXPECT_EQ(FindRookPawnsMiddleFile(rook.Root(), ListOf({"b2", "e2"})), 0) << "three files apart";
    TSearchRoot lifted("7k/8/8/8/8/7K/1p3p1R/8 w - - 0 1", 30);
    EXPECT_EQ(FindRookPawnsMiddleFile(lifted.Root(), ListOf({"b2", "f2"})), 0) << "the rook off the first rank";
    // Ranks are counted from the first: pawns on the third rank give no
    // files, and a pawn on the fourth beside f2 spoils the pattern.
    TSearchRoot third("7k/8/8/8/8/1p3p1K/8/7R w - - 0 1", 30);
    EXPECT_EQ(FindRookPawnsMiddleFile(third.Root(), ListOf({"b3", "f3"})), 0) << "third-rank pawns";
    TSearchRoot fourth("7k/8/8/8/6p1/7K/1p3p2/7R w - - 0 1", 30);
    EXPECT_EQ(FindRookPawnsMiddleFile(fourth.Root(), ListOf({"b2", "f2", "g4"})), 0) << "g4 beside f2";
    TSearchRoot fifth("7k/8/8/6p1/8/7K/1p3p2/7R w - - 0 1", 30);
    EXPECT_EQ(FindRookPawnsMiddleFile(fifth.Root(), ListOf({"b2", "f2", "g5"})), 3) << "g5 is too far up to matter";
}

TEST(BlackKingPawnRoutes, RookAgainstPawnsPattern)
{
    const struct {
        const char* fen;
        bool bMatch;
    } cases[] = {
        {"8/8/8/4k3/8/1p5K/1p3p2/7R w - - 0 1", true},
        {"8/8/8/1p2k3/8/7K/1p3p2/7R w - - 0 1", false},   // b2 and b5 too far apart
        {"8/8/8/4k3/2p5/1p5K/1p3p2/7R w - - 0 1", false}, // a low pawn beside the b-file
        {"8/8/8/4k3/8/1p4pK/1p3p2/7R w - - 0 1", false},  // g3 beside f2, not above it
        {"8/8/8/4k1p1/8/1p5K/1p3p2/7R w - - 0 1", false}, // g5 beside the f-file, unblocked
        {"8/8/8/4k1p1/6P1/1p5K/1p3p2/7R w - - 0 1", true}, // ... blocked by a white pawn
        {"8/8/8/7K/8/1p1k4/1p3p2/7R w - - 0 1", false},   // the white king above the black
        {"8/8/8/4k3/7R/1p5K/1p3p2/8 w - - 0 1", false},   // the rook off the first rank
    };
    for (const auto& c : cases) {
        TSearchRoot position(c.fen, 30);
        int files[2] = {-1, -1};
        EXPECT_EQ(MatchRookAgainstPawnsPattern(position.Root(), files), c.bMatch) << c.fen;
        if (c.bMatch) {
            EXPECT_EQ(files[0], 1) << c.fen;
            EXPECT_EQ(files[1], 5) << c.fen;
        }
    }
    // Without valid tracked squares the pattern is not read at all.
    TSearchRoot untracked(cases[0].fen, 30);
    untracked.Root().m_bWhitePieceSquaresValid = 0;
    int files[2] = {-1, -1};
    EXPECT_FALSE(MatchRookAgainstPawnsPattern(untracked.Root(), files));
}

TEST(BlackKingPawnRoutes, PawnWaysDownAndGuardedChains)
{
    // The knight a3 reaches b1, so b4's way down is barred; g2 runs free.
    TSearchRoot position("7k/8/8/8/1p6/N7/6p1/4K3 w - - 0 1", 30);
    TSquareList barred, free;
    SplitBlackPawnsByPath(position.Root(), barred, free);
    ASSERT_EQ(barred.m_nCount, 1);
    EXPECT_EQ(barred.m_squares[0], SquareOf("b4"));
    ASSERT_EQ(free.m_nCount, 1);
    EXPECT_EQ(free.m_squares[0], SquareOf("g2"));

    // The pawn d4 above d3 is guarded by the knight b5; without it the
    // chain ends unguarded at d5.
    TSearchRoot guarded("7k/8/8/1n6/3p4/3p4/8/4K3 w - - 0 1", 30);
    EXPECT_TRUE(IsBlackPawnChainDefended(guarded.Root(), SquareOf("d3")));
    TSearchRoot bare("7k/8/8/8/3p4/3p4/8/4K3 w - - 0 1", 30);
    EXPECT_FALSE(IsBlackPawnChainDefended(bare.Root(), SquareOf("d3")));
}
