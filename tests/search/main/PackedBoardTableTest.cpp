// The table of packed boards that grows with its use must keep, through
// each doubling, every board it held, found where a probe of the larger
// table looks for it, and no other.

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

#include "search/main/PackedBoardTable.h"

namespace {

struct TBoard {
    uint64_t mixed;
    TPackedSquares packed;
};

// The board's entry in the table at its present size, or null.
template <class TTable>
const TPackedBoardEntry* Find(TTable& table, const TBoard& board)
{
    return table.Lines()[table.LineOf(board.mixed)].Find(PackedBoardHead(board.mixed), board.packed, 0);
}

} // namespace

// The table doubles each time the inserts since it was made reach its line
// count: here at 2^14 and 2^14 + 2^15 inserts, and no more past 2^16 lines.
TEST(GrowingPackedBoardTable, DoublesUpToItsSizeAndKeepsEveryBoardItHeld)
{
    TGrowingPackedBoardTable<14, 16> table;
    EXPECT_EQ(table.LinesIfMade(), nullptr) << "nothing is made before the first use";
    std::mt19937_64 random(8117);
    std::vector<TBoard> boards;
    std::vector<int> sizes{table.IndexBits()};
    int nextDoubling = 1 << 14;
    // Four times the largest table's lines: doublings, evictions, then a full table.
    for (int n = 1; n <= 4 << 16; ++n) {
        TBoard board{random(), {{0, random(), random(), random()}}};
        if (n % 7 == 0)
            board.mixed = boards[n / 2].mixed; // the same line and head bits, another board
        table.Lines()[table.LineOf(board.mixed)].Insert(PackedBoardHead(board.mixed), board.packed);
        boards.push_back(board);
        std::vector<bool> held;
        if (n == nextDoubling)
            for (const TBoard& b : boards)
                held.push_back(Find(table, b) != nullptr);
        const int before = table.IndexBits();
        table.CountInsert();
        if (table.IndexBits() == before)
            continue;
        ASSERT_EQ(n, nextDoubling);
        sizes.push_back(table.IndexBits());
        nextDoubling += 1 << table.IndexBits();
        for (size_t i = 0; i < boards.size(); ++i)
            ASSERT_EQ(Find(table, boards[i]) != nullptr, held[i]) << i << " at " << table.IndexBits() << " bits";
    }
    EXPECT_EQ(sizes, (std::vector<int>{14, 15, 16}));
    // The last boards, fewer than a line count ago, were never pushed out.
    for (size_t i = boards.size() - 100; i < boards.size(); ++i)
        EXPECT_NE(Find(table, boards[i]), nullptr) << i;
}

// A table left by an owner that ended goes to the next one that needs a
// table, with its size, its boards and its count to the next doubling.
TEST(GrowingPackedBoardTable, TheNextOwnerTakesOverTheTableLeft)
{
    std::mt19937_64 random(40487);
    std::vector<TBoard> boards;
    {
        TGrowingPackedBoardTable<14, 15> first;
        for (int n = 0; n < (1 << 14) + 100; ++n) {
            TBoard board{random(), {{0, random(), random(), random()}}};
            first.Lines()[first.LineOf(board.mixed)].Insert(PackedBoardHead(board.mixed), board.packed);
            first.CountInsert();
            boards.push_back(board);
        }
        ASSERT_EQ(first.IndexBits(), 15);
    }
    TGrowingPackedBoardTable<14, 15> next;
    TGrowingPackedBoardTable<14, 15> another;
    EXPECT_EQ(next.LinesIfMade(), nullptr);
    next.Lines();
    EXPECT_EQ(next.IndexBits(), 15);
    for (size_t i = boards.size() - 100; i < boards.size(); ++i)
        EXPECT_NE(Find(next, boards[i]), nullptr) << i;
    // One table was left: the other new owner makes its own, empty.
    another.Lines();
    EXPECT_EQ(another.IndexBits(), 14);
    EXPECT_EQ(Find(another, boards.back()), nullptr);
}

// The pool gives back the largest table and keeps no more than it may.
TEST(SpareTablePool, GivesTheLargestAndKeepsABoundedNumber)
{
    TSpareTablePool pool;
    TSpareTablePool::TTable table;
    EXPECT_FALSE(pool.Take(table));
    std::vector<TPackedBoardBucket> lines(3);
    EXPECT_TRUE(pool.Give({&lines[0], 15, 7}));
    EXPECT_TRUE(pool.Give({&lines[1], 17, 8}));
    EXPECT_TRUE(pool.Give({&lines[2], 16, 9}));
    ASSERT_TRUE(pool.Take(table));
    EXPECT_EQ(table.m_pLines, &lines[1]);
    EXPECT_EQ(table.m_nIndexBits, 17);
    EXPECT_EQ(table.m_nState, 8u);
    ASSERT_TRUE(pool.Take(table));
    EXPECT_EQ(table.m_nIndexBits, 16);
    ASSERT_TRUE(pool.Take(table));
    EXPECT_EQ(table.m_nIndexBits, 15);
    EXPECT_FALSE(pool.Take(table));
    int kept = 0;
    while (pool.Give({&lines[0], 15, 0}) && kept < 100000)
        ++kept;
    EXPECT_GE(kept, 2);
    EXPECT_LT(kept, 100000);
}
