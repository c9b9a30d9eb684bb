// A table of packed boards that an owner leaves as it ends must reach the
// next owner with every board it held, and no owner may share another's.

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "search/main/PackedBoardTable.h"

namespace {

constexpr int kBits = 14;

struct TBoard {
    uint64_t mixed;
    TPackedSquares packed;
};

// Two kinds of table: each owner that takes one over counts one more.
template <int kTag>
struct TCountingTables {
    static uint64_t TakeOver(TPackedBoardBucket*, uint64_t nState) { return nState + 1; }
};
using TTable = TPooledPackedBoardTable<kBits, TCountingTables<0>>;
using TOtherTable = TPooledPackedBoardTable<kBits, TCountingTables<1>>;

template <class T>
const TPackedBoardEntry* Find(T& table, const TBoard& board)
{
    return table.Lines()[PackedBoardLine<kBits>(board.mixed)].Find(PackedBoardHead(board.mixed), board.packed, 0);
}

} // namespace

// A table left by an owner that ended goes, with its boards and its state,
// to the next owner of its kind that needs a table; an owner that finds none
// left makes its own, empty.
TEST(PooledPackedBoardTable, TheNextOwnerTakesOverTheTableLeft)
{
    // Tables left by earlier runs in this process are taken first, and kept
    // until the end, so that the pool starts empty: a new table's state is 0,
    // one taken over has more.
    std::vector<std::unique_ptr<TTable>> earlier;
    do {
        ASSERT_LT(earlier.size(), 1000u) << "the pool never runs dry";
        earlier.push_back(std::make_unique<TTable>());
        earlier.back()->Lines();
    } while (earlier.back()->State() != 0);
    std::mt19937_64 random(40487);
    std::vector<TBoard> boards;
    {
        TTable first;
        EXPECT_EQ(first.LinesIfMade(), nullptr) << "nothing is made before the first use";
        for (int n = 0; n < 200; ++n) {
            TBoard board{random(), {{0, random(), random(), random()}}};
            first.Lines()[PackedBoardLine<kBits>(board.mixed)].Insert(PackedBoardHead(board.mixed), board.packed);
            boards.push_back(board);
        }
    }
    {
        // An owner between hands on the state it was given.
        TTable relay;
        EXPECT_NE(Find(relay, boards.front()), nullptr);
    }
    TOtherTable otherKind;
    TTable next;
    TTable another;
    EXPECT_EQ(next.LinesIfMade(), nullptr);
    // An owner of another kind never takes the table left.
    EXPECT_EQ(Find(otherKind, boards.back()), nullptr);
    for (size_t i = 0; i < boards.size(); ++i)
        EXPECT_NE(Find(next, boards[i]), nullptr) << i;
    EXPECT_EQ(next.State(), 2u) << "the taker's state comes from the one handed on";
    // One table was left: the other new owner makes its own, empty.
    EXPECT_NE(another.Lines(), next.Lines());
    EXPECT_NE(another.Lines(), otherKind.Lines());
    EXPECT_EQ(another.State(), 0u);
    EXPECT_EQ(Find(another, boards.back()), nullptr);
}

// The pool gives back the table given last, with its state, and keeps no
// more than it may.
TEST(SpareTablePool, GivesTheLastGivenAndKeepsABoundedNumber)
{
    TSpareTablePool pool;
    TSpareTablePool::TTable table;
    EXPECT_FALSE(pool.Take(table));
    std::vector<TPackedBoardBucket> lines(3);
    EXPECT_TRUE(pool.Give({&lines[0], 7}));
    EXPECT_TRUE(pool.Give({&lines[1], 8}));
    EXPECT_TRUE(pool.Give({&lines[2], 9}));
    for (int i = 2; i >= 0; --i) {
        ASSERT_TRUE(pool.Take(table));
        EXPECT_EQ(table.m_pLines, &lines[i]);
        EXPECT_EQ(table.m_nState, static_cast<uint64_t>(7 + i));
    }
    EXPECT_FALSE(pool.Take(table));
    int kept = 0;
    while (pool.Give({&lines[0], 0}) && kept < 100000)
        ++kept;
    EXPECT_GE(kept, 2);
    EXPECT_LT(kept, 100000);
}
