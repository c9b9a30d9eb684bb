#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "search/main/PromotionKindList.h"
#include "search/heuristics/common/SquareGeometry.h"
#include "support/BoardFixtures.h"

namespace {

int Sq(const char* name) { return name[0] - 'a' + 8 * (name[1] - '1'); }

std::string Names(const TSquareList& list)
{
    std::string s;
    for (int i = 0; i < list.m_nCount; ++i)
        s += std::string{static_cast<char>('a' + list.m_squares[i] % 8), static_cast<char>('1' + list.m_squares[i] / 8), ' '};
    return s;
}

} // namespace

TEST(SquareGeometry, Between)
{
    const struct {
        const char *a, *b, *c;
        bool bBetween;
    } cases[] = {
        {"d1", "a1", "h1", true}, {"a1", "a1", "h1", false}, {"d4", "a1", "h8", true}, {"d5", "a1", "h8", false},
        {"e4", "e8", "e1", true}, {"b2", "c3", "c3", false}, {"c2", "a1", "d3", false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(IsSquareBetween(Sq(c.a), Sq(c.b), Sq(c.c)), c.bBetween) << c.a << " " << c.b << " " << c.c;
}

TEST(SquareGeometry, CommonNeighbours)
{
    const struct {
        const char *a, *b, *names;
    } cases[] = {
        {"a1", "c1", "b2 b1 "}, {"a1", "a3", "a2 b2 "}, {"c3", "e5", "d4 "}, {"d4", "f5", "e4 e5 "},
        {"d4", "e6", "d5 e5 "}, {"d4", "f4", "e5 e4 e3 "},
    };
    for (const auto& c : cases) {
        TSquareList list;
        GetCommonNeighbourSquares(Sq(c.a), Sq(c.b), list);
        EXPECT_EQ(Names(list), c.names) << c.a << " " << c.b;
    }
}

TEST(SquareGeometry, PromotionKindsAndMoveRemoval)
{
    uint8_t kinds[4];
    ASSERT_EQ(BuildPromotionKindList(0x8C, kinds), 3);
    EXPECT_EQ(std::vector<uint8_t>(kinds, kinds + 3), (std::vector<uint8_t>{4, 8, 16}));
    ASSERT_EQ(BuildPromotionKindList(16, kinds), 3);
    EXPECT_EQ(std::vector<uint8_t>(kinds, kinds + 3), (std::vector<uint8_t>{4, 8, 12}));
    EXPECT_EQ(BuildPromotionKindList(BLACK_PAWN, kinds), 0);

    TMove moves[] = {{uint8_t(Sq("e1")), uint8_t(Sq("e2")), 0, 0}, {uint8_t(Sq("e1")), uint8_t(Sq("d1")), 0, 0},
                     {uint8_t(Sq("a1")), uint8_t(Sq("d3")), 0, 0}, {uint8_t(Sq("e1")), uint8_t(Sq("f1")), 0, 0}};
    // The e1 moves next to d2 go; the a1 move and e1-f1 (two away) stay.
    ASSERT_EQ(RemoveMovesNearSquare(moves, 4, Sq("e1"), Sq("d2")), 2);
    EXPECT_EQ(moves[0].m_to, Sq("d3"));
    EXPECT_EQ(moves[1].m_to, Sq("f1"));
}

TEST(SquareGeometry, BoardQueries)
{
    // Rooks on e1 and e3 behind a black knight on e5 still make a battery
    // against the king on e8; the diagonal has one bishop only.
    const TChessboard b = test_support::BoardFromFen("4k3/8/8/4n3/8/4R3/6B1/4R1K1 w - - 0 1");
    EXPECT_TRUE(HasWhiteBatteryOnKingRay(b, 0, -1));
    EXPECT_FALSE(HasWhiteBatteryOnKingRay(b, 1, -1));
    EXPECT_EQ(FindFirstWhiteOfficer(b), Sq("e1"));
    EXPECT_TRUE(HasNeighbourSquareWithoutBlackPiece(b, 4, 7));
    const TChessboard corner = test_support::BoardFromFen("4k1nr/6bp/8/8/8/8/8/K7 w - - 0 1");
    EXPECT_FALSE(HasNeighbourSquareWithoutBlackPiece(corner, 7, 7));
    // Between d7 and f7 lie e8, e7 and e6, which the knight on e5 shields from the rooks.
    EXPECT_FALSE(TestCommonNeighbourSquares(b, Sq("d7"), Sq("f7")));
    EXPECT_TRUE(TestCommonNeighbourSquares(b, Sq("d2"), Sq("f2"))); // e3, e2 and e1 all guarded
    const uint8_t listed[] = {uint8_t(Sq("a4")), uint8_t(Sq("c6"))};
    EXPECT_TRUE(AreSquaresNearOrBridged(b, listed, 2, Sq("c4"))); // a4 to c4 through a free b-square
    EXPECT_FALSE(AreSquaresNearOrBridged(b, listed, 1, Sq("c4"))); // the last square counts only when near
    EXPECT_FALSE(AreSquaresNearOrBridged(b, listed, 0, Sq("b5")));
}
