#include "search/main/NoMateMemo.h"

#include <algorithm>
#include <cstring>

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

// A thread starts with an empty memo, but not with a new table: it takes
// the table of a thread that ended, if any, whose entries then stand for
// nothing.  Every entry carries in its head the generation of the thread
// that wrote it, and a probe, whose head carries its own, finds no other:
// an older entry is as good as an empty one.  Once the generations run
// out, the table is zeroed and they start again.
constexpr int kGenerationShift = 8;
constexpr uint64_t kGenerations = 32;
static_assert((((kGenerations - 1) << kGenerationShift) & (kPliesMask | kPackedBoardWritten)) == 0);
static_assert(((kGenerations - 1) << kGenerationShift) < (uint64_t{1} << kPackedBoardLowBits));

struct TNoMateTables {
    // The next generation's head bits, or the first's again on a table zeroed.
    static uint64_t TakeOver(TPackedBoardBucket* pLines, uint64_t nGenerationBits)
    {
        nGenerationBits += uint64_t{1} << kGenerationShift;
        if (nGenerationBits < (kGenerations << kGenerationShift))
            return nGenerationBits;
        std::memset(static_cast<void*>(pLines), 0, kPackedBoardTableBytes<kIndexBits>);
        return 0;
    }
};

// The table's state is its owner's generation, in place in the head.
thread_local TPooledPackedBoardTable<kIndexBits, TNoMateTables> t_table;

// The node's bucket and head (plies bits clear), false where the squares
// hold a code the packing does not know.
bool Locate(const TChessboard& node, TPackedSquares& packed, TPackedBoardBucket*& bucket, uint64_t& head)
{
    if (!PackSquares(node.m_squares, packed))
        return false;
    const uint64_t mixed = MixedPackedWord(packed);
    bucket = &t_table.Lines()[PackedBoardLine<kIndexBits>(mixed)];
    head = PackedBoardHead(mixed) | t_table.State();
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
