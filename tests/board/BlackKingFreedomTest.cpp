#include <gtest/gtest.h>

#include <cstring>
#include <functional>

#include "board/RootPosition.h"
#include "board/predicates/BlackKingFreedom.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

// Runs a predicate on the position and checks that it left the node's
// bytes exactly as they were.
template <class F>
auto OnNode(const char* fen, F&& ask)
{
    TRootPosition p(fen);
    const TChessboard before = p.Root();
    const auto answer = ask(p.Root());
    EXPECT_EQ(std::memcmp(&before, &p.Root(), sizeof before), 0) << fen;
    return answer;
}

} // namespace

TEST(BlackKingFreedom, RimFlightsCountOnceInTheEdgeForm)
{
    // King h8 with g7, g8, h7 free: g7 counts, g8 is the first rim square, h7 is skipped.
    const char* fen = "7k/8/8/8/8/8/8/K7 w - - 0 1";
    EXPECT_TRUE(OnNode(fen, [](TChessboard& b) { return HasMoreBlackKingFlightSquaresThanEdgeOnce(b, 1); }));
    EXPECT_FALSE(OnNode(fen, [](TChessboard& b) { return HasMoreBlackKingFlightSquaresThanEdgeOnce(b, 2); }));
    EXPECT_TRUE(OnNode(fen, [](TChessboard& b) { return HasMoreBlackKingFlightSquaresThan(b, 2); }));
    EXPECT_FALSE(OnNode(fen, [](TChessboard& b) { return HasMoreBlackKingFlightSquaresThan(b, 3); }));
    // The rook on the h-file takes h7: g7 and g8 are left.
    EXPECT_FALSE(OnNode("7k/8/8/8/8/8/8/K6R w - - 0 1", [](TChessboard& b) { return HasMoreBlackKingFlightSquaresThan(b, 2); }));
}

TEST(BlackKingFreedom, RatingCases)
{
    struct Case {
        const char* fen;
        int limit;
        uint8_t mode;
        int rating;
        const char* why;
    } cases[] = {
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3, 0, 3, "exactly the limit, mode 0"},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3, 1, 3, "exactly the limit, mode 1"},
        {"7k/8/8/8/8/8/8/K7 w - - 0 1", 3, 254, 3, "exactly the limit, mode -2"},
        {"8/8/8/7k/7p/8/8/K4R2 w - - 0 1", 3, 0, 3, "g4 g5 g6 h6: three on the g-file, the f-file held by the rook"},
        {"8/8/8/7k/7p/8/8/KR6 w - - 0 1", 3, 0, 4, "the same line, nothing on the f-file"},
        {"7k/6n1/8/8/8/8/1B6/K5R1 w - - 0 1", 1, 0, 1, "the loose knight on g7 is off for the recount: g8 falls"},
        {"7k/6n1/8/8/8/8/1B6/K5R1 w - - 0 1", 0, 0, 1, "the recount above the limit"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(OnNode(c.fen, [&](TChessboard& b) { return RateBlackKingFreedom(b, c.limit, c.mode, false); }), c.rating) << c.why;
    // Rim flights count half in the edge-weighted form: h8 with g7, g8, h7 is 3 - 1.
    EXPECT_EQ(OnNode("7k/8/8/8/8/8/8/K7 w - - 0 1", [](TChessboard& b) { return RateBlackKingFreedom(b, 1, 0, true); }), 2);
}

TEST(BlackKingFreedom, CentralNeighboursAndLooseMenBesideTheKing)
{
    EXPECT_EQ(OnNode("8/8/8/8/8/8/8/k6K w - - 0 1", [](TChessboard& b) { return CountBlackKingCentralNeighbours(b); }), 0);
    EXPECT_EQ(OnNode("7K/8/8/4k3/8/8/8/8 w - - 0 1", [](TChessboard& b) { return CountBlackKingCentralNeighbours(b); }), 1);
    // A king on b2 has c3 as its only central neighbour, and the rook on c8 covers it.
    EXPECT_EQ(OnNode("2R4K/8/8/8/8/8/1k6/8 w - - 0 1", [](TChessboard& b) { return CountBlackKingCentralNeighbours(b); }), 0);

    // The pawn on h7 is defended by nothing but its king; the white king is beside it.
    EXPECT_TRUE(OnNode("7k/7p/6K1/8/8/8/8/7R w - - 0 1", [](TChessboard& b) { return TestBlackPiecesBesideBlackKing(b); }));
    // The bishop on g8 defends it.
    EXPECT_FALSE(OnNode("6bk/7p/6K1/8/8/8/8/7R w - - 0 1", [](TChessboard& b) { return TestBlackPiecesBesideBlackKing(b); }));
}

TEST(BlackKingFreedom, CornerPatternAndGuardedLines)
{
    using king_freedom::IsFlightCornerPattern;
    const uint8_t cornerAndTwo[] = {uint8_t(Sq("a1")), uint8_t(Sq("a2")), uint8_t(Sq("b1"))};
    const uint8_t cornerAndOne[] = {uint8_t(Sq("a1")), uint8_t(Sq("a2"))};
    const uint8_t cornerOneAndRim[] = {uint8_t(Sq("a1")), uint8_t(Sq("a2")), uint8_t(Sq("a3"))};
    const uint8_t noCorner[] = {uint8_t(Sq("a2")), uint8_t(Sq("b1")), uint8_t(Sq("a3"))};
    EXPECT_TRUE(IsFlightCornerPattern(cornerAndTwo, 3));
    EXPECT_FALSE(IsFlightCornerPattern(cornerAndOne, 2));
    EXPECT_TRUE(IsFlightCornerPattern(cornerOneAndRim, 3));
    EXPECT_FALSE(IsFlightCornerPattern(noCorner, 3));

    TRootPosition p("8/8/8/7k/7p/8/5b2/K4R1R w - - 0 1");
    // The f-file: the bishop on f2 is met before the rook going down.
    EXPECT_FALSE(king_freedom::IsFileGuardedBeyondKing(p.Root(), 5));
    EXPECT_FALSE(king_freedom::IsFileGuardedBeyondKing(p.Root(), 8));
    // The first rank from h1 holds the rook; the second meets the bishop.
    EXPECT_TRUE(king_freedom::IsRankGuardedBeyondKing(p.Root(), 0));
    EXPECT_FALSE(king_freedom::IsRankGuardedBeyondKing(p.Root(), 1));
}
