#include "board/node/QueenCheckTable.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "board/texts/SquareNames.h"

namespace {

int Sq(const char* name)
{
    return String2Square(name);
}

struct TEntry {
    int m_square;
    bool m_bFirst;
};

std::vector<TEntry> ListOf(int p, int k)
{
    uint16_t entry = QueenCheckIndex[k * 64 + p];
    const uint8_t* list = &QueenCheckSquares[entry & QUEEN_CHECK_OFFSET_MASK];
    std::vector<TEntry> result;
    for (int i = 1; i <= list[0]; ++i)
        result.push_back({list[i] & QUEEN_CHECK_SQUARE_MASK, (list[i] & QUEEN_CHECK_FIRST_IN_DIRECTION) != 0});
    return result;
}

bool SameLine(int a, int b)
{
    int df = (a & 7) - (b & 7), dr = (a >> 3) - (b >> 3);
    return df == 0 || dr == 0 || std::abs(df) == std::abs(dr);
}

int Sign(int v)
{
    return (v > 0) - (v < 0);
}

// Index of the direction from a to b in the order (-1,-1), (-1,0), (-1,1),
// (0,-1), (0,1), (1,-1), (1,0), (1,1).
int DirectionIndex(int a, int b)
{
    int dx = Sign((b & 7) - (a & 7)), dy = Sign((b >> 3) - (a >> 3));
    return (dx + 1) * 3 + (dy + 1) - ((dx + 1) * 3 + (dy + 1) > 4 ? 1 : 0);
}

} // namespace

TEST(QueenCheckTable, ExamplesOfThePairs)
{
    auto squares = [](int p, int k) {
        std::vector<std::pair<int, bool>> v;
        for (const TEntry& e : ListOf(p, k))
            v.emplace_back(e.m_square, e.m_bFirst);
        return v;
    };
    using V = std::vector<std::pair<int, bool>>;

    EXPECT_EQ(QueenCheckIndex[Sq("b3") * 64 + Sq("a1")] & QUEEN_CHECK_SHARES_LINE, 0);
    EXPECT_EQ(squares(Sq("a1"), Sq("b3")), (V {{Sq("a2"), true}, {Sq("a3"), false}, {Sq("a4"), false},
                                               {Sq("b1"), true}, {Sq("d1"), false},
                                               {Sq("b2"), true}, {Sq("c3"), false}}));

    EXPECT_NE(QueenCheckIndex[Sq("h8") * 64 + Sq("a1")] & QUEEN_CHECK_SHARES_LINE, 0);
    EXPECT_EQ(squares(Sq("a1"), Sq("h8")), (V {{Sq("a8"), true}, {Sq("h1"), true}}));

    EXPECT_NE(QueenCheckIndex[Sq("e8") * 64 + Sq("e1")] & QUEEN_CHECK_SHARES_LINE, 0);
    EXPECT_TRUE(ListOf(Sq("e1"), Sq("e8")).empty());
}

TEST(QueenCheckTable, NoListExactlyForTheSameAndNeighbouringSquares)
{
    for (int k = 0; k < 64; ++k) {
        for (int p = 0; p < 64; ++p) {
            bool bNear = std::abs((k & 7) - (p & 7)) <= 1 && std::abs((k >> 3) - (p >> 3)) <= 1;
            EXPECT_EQ(QueenCheckIndex[k * 64 + p] == QUEEN_CHECK_NO_LIST, bNear) << "K " << k << " P " << p;
        }
    }
}

TEST(QueenCheckTable, ListsAreContiguousInBuildOrderAndFillTheArray)
{
    size_t expected = 0;
    uint16_t largest = 0;
    for (int p = 0; p < 64; ++p) {
        for (int k = 0; k < 64; ++k) {
            uint16_t entry = QueenCheckIndex[k * 64 + p];
            if (entry == QUEEN_CHECK_NO_LIST)
                continue;
            uint16_t offset = entry & QUEEN_CHECK_OFFSET_MASK;
            ASSERT_EQ(offset, expected);
            largest = std::max(largest, offset);
            expected += 1 + QueenCheckSquares[offset];
        }
    }
    EXPECT_EQ(largest, 25920);
    EXPECT_EQ(expected, QueenCheckSquares.size());
    EXPECT_EQ(QueenCheckSquares.size(), 25924u);
}

// Every list against a direct description: the squares a queen on P reaches on
// an empty board from which it would attack K, without those on the line
// through P and K; grouped by direction in the fixed order, nearest first,
// the first of each group marked.
TEST(QueenCheckTable, EveryListMatchesADirectComputation)
{
    for (int p = 0; p < 64; ++p) {
        for (int k = 0; k < 64; ++k) {
            uint16_t entry = QueenCheckIndex[k * 64 + p];
            if (entry == QUEEN_CHECK_NO_LIST)
                continue;
            bool bLine = SameLine(p, k);
            EXPECT_EQ((entry & QUEEN_CHECK_SHARES_LINE) != 0, bLine);

            std::vector<int> wanted;
            for (int x = 0; x < 64; ++x) {
                if (x == p || !SameLine(p, x) || !SameLine(x, k))
                    continue;
                if (bLine && SameLine(x, k) && DirectionIndex(p, x) == DirectionIndex(p, k))
                    continue;
                if (bLine && DirectionIndex(x, p) == DirectionIndex(p, k)) // away from K on the same line
                    continue;
                wanted.push_back(x);
            }

            std::vector<TEntry> list = ListOf(p, k);
            std::vector<int> got;
            int lastDirection = -1, lastDistance = 0;
            for (const TEntry& e : list) {
                got.push_back(e.m_square);
                int direction = DirectionIndex(p, e.m_square);
                int distance = std::max(std::abs((e.m_square & 7) - (p & 7)), std::abs((e.m_square >> 3) - (p >> 3)));
                ASSERT_GE(direction, lastDirection) << "P " << p << " K " << k;
                EXPECT_EQ(e.m_bFirst, direction != lastDirection) << "P " << p << " K " << k;
                if (direction == lastDirection) {
                    EXPECT_GT(distance, lastDistance) << "P " << p << " K " << k;
                }
                lastDirection = direction;
                lastDistance = distance;
            }
            std::sort(got.begin(), got.end());
            EXPECT_EQ(got, wanted) << "P " << p << " K " << k;
        }
    }
}
