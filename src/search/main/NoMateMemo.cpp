#include "search/main/NoMateMemo.h"

#include <algorithm>

#include "board/node/Chessboard.h"
#include "search/main/MateInOneMemo.h"
#include "search/main/PackedBoardTable.h"

namespace {

// 2^15 cache lines of two entries, 2 MB a thread: on the slowest #5s a few
// tens of thousands of positions with three plies left recur, and each hit
// saves a search of every White move below it.
constexpr int kIndexBits = 15;

// The plies proven are the entry's low bits.
constexpr uint64_t kPliesMask = 0xFF;

thread_local TPackedBoardTableOwner<kIndexBits> t_pTable;
// The same table as a plain pointer: null until the thread's first use.
thread_local TPackedBoardBucket* t_table = nullptr;

TPackedBoardBucket* ThisThreadTable()
{
    if (!t_table) [[unlikely]] {
        t_pTable = MakePackedBoardTable<kIndexBits>();
        t_table = t_pTable.get();
    }
    return t_table;
}

// The node's bucket and head (plies bits clear), false where the squares
// hold a code the packing does not know.
bool Locate(const TChessboard& node, TPackedSquares& packed, TPackedBoardBucket*& bucket, uint64_t& head)
{
    if (!PackSquares(node.m_squares, packed))
        return false;
    const uint64_t mixed = MixedPackedWord(packed);
    bucket = &ThisThreadTable()[PackedBoardLine<kIndexBits>(mixed)];
    head = PackedBoardHead(mixed);
    return true;
}

} // namespace

bool IsNoMateRemembered(const TChessboard& node, uint16_t plies)
{
    TPackedSquares packed;
    TPackedBoardBucket* bucket;
    uint64_t head;
    if (!Locate(node, packed, bucket, head))
        return false;
    const TPackedBoardEntry* entry = bucket->Find(head, packed, kPliesMask);
    return entry && (entry->m_head & kPliesMask) >= plies;
}

void RememberNoMate(const TChessboard& node, uint16_t plies)
{
    TPackedSquares packed;
    TPackedBoardBucket* bucket;
    uint64_t head;
    if (!Locate(node, packed, bucket, head))
        return;
    const uint64_t kept = std::min<uint64_t>(plies, kPliesMask);
    if (TPackedBoardEntry* entry = bucket->Find(head, packed, kPliesMask))
        entry->m_head = head | std::max(kept, entry->m_head & kPliesMask);
    else
        bucket->Insert(head | kept, packed);
}
