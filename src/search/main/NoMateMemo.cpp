#include "search/main/NoMateMemo.h"

#include <algorithm>
#include <memory>
#include <new>

#include "board/node/Chessboard.h"
#include "platform/LargeBlocks.h"
#include "search/main/MateInOneMemo.h"

namespace {

// 2^15 cache lines of two entries, 2 MB a thread: on the slowest #5s a few
// tens of thousands of positions with three plies left recur, and each hit
// saves a search of every White move below it.
constexpr int kIndexBits = 15;

// The low bits of the head hold the plies and a written mark; the rest keep
// the bits of the mixed first word the index does not give.
constexpr int kLowBits = 14;
constexpr uint64_t kWritten = 1u << 13;
constexpr uint64_t kPliesMask = 0xFF;
static_assert(kIndexBits >= kLowBits);

struct TNoMateEntry {
    uint64_t m_head;
    uint64_t m_words[3];

    bool Holds(uint64_t head, const TPackedSquares& packed) const
    {
        return (((m_head ^ head) & ~kPliesMask) | (m_words[0] ^ packed.m_words[1]) | (m_words[1] ^ packed.m_words[2]) |
                (m_words[2] ^ packed.m_words[3])) == 0;
    }
    uint16_t Plies() const { return static_cast<uint16_t>(m_head & kPliesMask); }
};

// Two entries to a cache line, the later written first.
struct alignas(64) TNoMateBucket {
    TNoMateEntry m_entries[2];
};
static_assert(sizeof(TNoMateBucket) == 64);

constexpr size_t kTableBytes = sizeof(TNoMateBucket) << kIndexBits;

struct TFreeTable {
    void operator()(TNoMateBucket* p) const { platform::FreeLargeBlock(p, kTableBytes); }
};

thread_local std::unique_ptr<TNoMateBucket[], TFreeTable> t_pTable;

TNoMateBucket* ThisThreadTable()
{
    if (!t_pTable) [[unlikely]] {
        void* p = platform::AllocateLargeBlock(kTableBytes);
        if (!p)
            throw std::bad_alloc();
        t_pTable.reset(static_cast<TNoMateBucket*>(p));
    }
    return t_pTable.get();
}

// The node's bucket and head (plies bits clear), false where the squares
// hold a code the packing does not know.
bool Locate(const TChessboard& node, TPackedSquares& packed, TNoMateBucket*& bucket, uint64_t& head)
{
    if (!PackSquares(node.m_squares, packed))
        return false;
    const uint64_t mixed = MixedPackedWord(packed);
    bucket = &ThisThreadTable()[mixed >> (64 - kIndexBits)];
    head = (mixed << kLowBits) | kWritten;
    return true;
}

} // namespace

bool IsNoMateRemembered(const TChessboard& node, uint16_t plies)
{
    TPackedSquares packed;
    TNoMateBucket* bucket;
    uint64_t head;
    if (!Locate(node, packed, bucket, head))
        return false;
    for (const TNoMateEntry& entry : bucket->m_entries)
        if (entry.Holds(head, packed))
            return entry.Plies() >= plies;
    return false;
}

void RememberNoMate(const TChessboard& node, uint16_t plies)
{
    TPackedSquares packed;
    TNoMateBucket* bucket;
    uint64_t head;
    if (!Locate(node, packed, bucket, head))
        return;
    const uint64_t kept = std::min<uint64_t>(plies, kPliesMask);
    for (TNoMateEntry& entry : bucket->m_entries)
        if (entry.Holds(head, packed)) {
            entry.m_head = head | std::max<uint64_t>(kept, entry.Plies());
            return;
        }
    bucket->m_entries[1] = bucket->m_entries[0];
    TNoMateEntry& entry = bucket->m_entries[0];
    entry.m_head = head | kept;
    entry.m_words[0] = packed.m_words[1];
    entry.m_words[1] = packed.m_words[2];
    entry.m_words[2] = packed.m_words[3];
}
