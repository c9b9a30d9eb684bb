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
