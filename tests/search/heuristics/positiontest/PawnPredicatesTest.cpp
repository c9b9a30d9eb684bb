// Pawn predicates of the position test.

#include <gtest/gtest.h>

#include <cstring>

#include "board/node/NodeStack.h"
#include "search/heuristics/common/PromotedPieceTrace.h"
#include "board/nodetests/SmallPositionPredicates.h"
#include "search/heuristics/positiontest/PositionTest.h"
#include "search/runtime/SearchRoot.h"
#include "support/TestMoves.h"

using namespace test_support;

TEST(PawnPredicates, PromotionAgainstABareKing)
{
    const struct {
        const char* fen;
        int plies;
        bool bPromotes;
        const char* why;
    } cases[] = {
        {"7k/8/8/8/8/8/P7/K1QN4 w - - 0 1", 11, true, "six moves from the second rank"},
        {"7k/8/8/8/8/8/P7/K1QN4 w - - 0 1", 9, false, "five are not enough"},
        {"7k/8/8/8/8/8/P7/K1Q5 w - - 0 1", 11, false, "one officer only"},
        {"7k/6p1/8/8/8/8/P7/K1QN4 w - - 0 1", 11, false, "the black king is not bare"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, c.plies);
        EXPECT_EQ(CanPawnPromoteAgainstBareKing(root.Root()), c.bPromotes) << c.why;
    }
}

TEST(PawnPredicates, BlackPawnPathBlocked)
{
    const struct {
        const char* fen;
        const char* pawn;
        bool bBlocked;
        const char* why;
    } cases[] = {
        {"7k/4p3/8/4N3/8/4b3/8/K7 w - - 0 1", "e7", true, "the knight on the file does not stop the walk, the bishop does"},
        {"7k/4p3/8/8/8/8/8/K7 w - - 0 1", "e7", false, "an open file"},
        {"7k/4p3/8/8/4K3/8/8/8 w - - 0 1", "e7", true, "the white king stops it"},
        {"7k/4p3/3N4/8/4b3/8/8/K7 w - - 0 1", "e7", false, "it can take the knight on d6 and run down the d-file"},
        {"7k/4p3/3N4/3b4/4b3/8/8/K7 w - - 0 1", "e7", true, "the d-file is blocked below the knight too"},
        {"7k/4p3/8/8/8/4b3/8/K7 w - - 0 1", "e1", false, "on the first rank"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 9);
        const int s = SquareOf(c.pawn);
        EXPECT_EQ(IsBlackPawnPathBlocked(root.Root(), s & 7, s >> 3), c.bBlocked) << c.why;
    }
}

TEST(PawnPredicates, PromotionSquareSafeOnTheEighthRank)
{
    const struct {
        const char* fen;
        bool bSafe;
        const char* why;
    } cases[] = {
        {"8/6K1/8/8/8/8/8/k7 w - - 0 1", true, "no black man bears on e8"},
        {"5r2/6K1/8/8/8/8/8/k7 w - - 0 1", true, "the king takes the lone rook unguarded"},
        {"5r2/3n2K1/8/8/8/8/8/k7 w - - 0 1", false, "the knight guards the rook"},
        {"5r2/3n2K1/8/8/8/8/8/k4R2 w - - 0 1", true, "the rook on f1 takes it"},
        {"5r2/6K1/3n4/8/8/8/8/k2R4 w - - 0 1", false, "two attackers, though each can be taken"},
        {"3R4/8/3n4/8/8/8/3k4/K7 w - - 0 1", true, "the knight is pinned to its king"},
        {"7R/8/3n4/8/8/8/3k4/K7 w - - 0 1", false, "the free knight holds e8"},
        {"r7/6K1/8/8/8/7k/8/R7 w - - 0 1", true, "the rook on a1 takes the attacker"},
        {"r7/6K1/8/4b3/8/7k/8/R7 w - - 0 1", false, "in check from the bishop only the king's capture counts"},
        {"r7/6K1/4n3/8/8/7k/8/R7 w - - 0 1", false, "in check from the knight, the same"},
        {"5r2/6K1/8/4b3/8/8/8/k7 w - - 0 1", true, "in check, the king still takes the rook beside it"},
    };
    for (const auto& c : cases) {
        TSearchRoot root(c.fen, 9);
        const TChessboard before = root.Root();
        EXPECT_EQ(CanWinCoverOfSquare(root.Root(), 4, 7), c.bSafe) << c.why;
        EXPECT_EQ(std::memcmp(&before, &root.Root(), sizeof before), 0) << c.why;
    }
}

namespace {

// A line by hand (only squares, last moves and parents count): White's king
// shuttles h1-h2, Black promotes on b1 and then moves the queen b1-c1-b1
// `quiet` times.  The node after the queen's last move.
TChessboard& AfterQuietQueenMoves(TSearchRoot& position, int quiet)
{
    TChessboard* node = &position.Root();
    const auto play = [&](int from, int to, TPieceCode arrives) {
        TChessboard& child = CopyToChildSlot(*node);
        --child.m_shPliesLeft;
        child.m_squares[from] = EMPTY;
        child.m_squares[to] = arrives;
        child.m_lastMove = PackMove(static_cast<uint8_t>(from), static_cast<uint8_t>(to));
        node = &child;
    };
    const int h1 = SquareOf("h1"), h2 = SquareOf("h2"), b1 = SquareOf("b1"), c1 = SquareOf("c1");
    for (int i = 0; i <= quiet; ++i) {
        play(i % 2 ? h2 : h1, i % 2 ? h1 : h2, WHITE_KING);
        if (i == 0)
            play(SquareOf("b2"), b1, BLACK_QUEEN);
        else
            play(i % 2 ? b1 : c1, i % 2 ? c1 : b1, BLACK_QUEEN);
    }
    return *node;
}

} // namespace

// The position test follows a promoted black piece over the last 34 Black
// moves, the first pass over the last 7: the promotion itself and 33 (6)
// quiet moves after it.
TEST(PawnPredicates, APieceStemsFromABlackPawnPromotedUpTo33MovesBefore)
{
    const struct {
        int quiet;
        bool bStems, bPromoted;
    } cases[] = {{0, true, true}, {3, true, true}, {6, true, true}, {7, true, false}, {33, true, false}, {34, false, false}};
    for (const auto& c : cases) {
        TSearchRoot position("4k3/8/8/8/8/8/1p6/7K w - - 0 1", 81);
        TChessboard& node = AfterQuietQueenMoves(position, c.quiet);
        const int at = c.quiet % 2 ? SquareOf("c1") : SquareOf("b1");
        ASSERT_EQ(node.m_squares[at], BLACK_QUEEN) << c.quiet;
        EXPECT_EQ(DoesPieceStemFromBlackPawn(node, at), c.bStems) << c.quiet;
        EXPECT_EQ(IsPromotedBlackPiece(node, at), c.bPromoted) << c.quiet;
        EXPECT_FALSE(DoesPieceStemFromBlackPawn(node, SquareOf("e8"))) << c.quiet;
    }
    // At the root of a solve of the start position the answer is no at once.
    TSearchRoot position("4k3/8/8/8/8/8/8/1q5K w - - 0 1", 81);
    EXPECT_FALSE(DoesPieceStemFromBlackPawn(position.Root(), SquareOf("b1")));
}
