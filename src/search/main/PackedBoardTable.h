#pragma once

#include <cassert>
#include <cstddef>
#include <cstdint>
#include <mutex>
#include <new>
#include <vector>

#include "platform/LargeBlocks.h"
#include "search/main/MateInOneMemo.h"

// The tables of the per-thread memos of positions: boards packed as
// TPackedSquares, two entries to a cache line, the later written first.  A
// table of 2^k lines takes its line from the top k bits of the mixed first
// word (MixedPackedWord); an entry's head keeps that word shifted up by
// kPackedBoardLowBits, and with the other three words stands for the whole
// board.  The low bits are the memo's own (its answer, the written mark).
constexpr int kPackedBoardLowBits = 14;
// Set in every written head, so that a zeroed entry holds no board.
constexpr uint64_t kPackedBoardWritten = 1u << 13;

struct TPackedBoardEntry {
    uint64_t m_head;
    uint64_t m_words[3];

    // Whether the entry holds the board of `head` and `packed`, the head's
    // answer bits aside.
    bool Holds(uint64_t head, const TPackedSquares& packed, uint64_t answerBits) const
    {
        return (((m_head ^ head) & ~answerBits) | (m_words[0] ^ packed.m_words[1]) | (m_words[1] ^ packed.m_words[2]) |
                (m_words[2] ^ packed.m_words[3])) == 0;
    }
};

struct alignas(64) TPackedBoardBucket {
    TPackedBoardEntry m_entries[2];

    // The entry that holds the board, or null.
    TPackedBoardEntry* Find(uint64_t head, const TPackedSquares& packed, uint64_t answerBits)
    {
        for (TPackedBoardEntry& entry : m_entries)
            if (entry.Holds(head, packed, answerBits))
                return &entry;
        return nullptr;
    }

    // The board in front; the older entry moves back, the oldest goes.
    void Insert(uint64_t head, const TPackedSquares& packed)
    {
        m_entries[1] = m_entries[0];
        TPackedBoardEntry& entry = m_entries[0];
        entry.m_head = head;
        entry.m_words[0] = packed.m_words[1];
        entry.m_words[1] = packed.m_words[2];
        entry.m_words[2] = packed.m_words[3];
    }
};
static_assert(sizeof(TPackedBoardBucket) == 64);

// The line of a mixed word in a table of 2^kIndexBits lines, and the head
// bits of its board.
template <int kIndexBits>
constexpr size_t PackedBoardLine(uint64_t mixed)
{
    // The head keeps 50 bits of the mixed word; the line must give the rest.
    static_assert(kIndexBits >= kPackedBoardLowBits);
    return static_cast<size_t>(mixed >> (64 - kIndexBits));
}
constexpr uint64_t PackedBoardHead(uint64_t mixed) { return (mixed << kPackedBoardLowBits) | kPackedBoardWritten; }

template <int kIndexBits>
constexpr size_t kPackedBoardTableBytes = sizeof(TPackedBoardBucket) << kIndexBits;

// A zeroed table of 2^kIndexBits lines, its pages mapped as entries are
// written, on large pages where the system grants them: the probes fall all
// over the table, and small pages would cost a translation miss on most of
// them.  Freed with FreePackedBoardTable.  Throws std::bad_alloc when no
// memory can be had.
template <int kIndexBits>
TPackedBoardBucket* MakePackedBoardTable()
{
    void* p = platform::AllocateLargeBlock(kPackedBoardTableBytes<kIndexBits>);
    if (!p)
        throw std::bad_alloc();
    return static_cast<TPackedBoardBucket*>(p);
}

template <int kIndexBits>
void FreePackedBoardTable(TPackedBoardBucket* p) noexcept
{
    platform::FreeLargeBlock(p, kPackedBoardTableBytes<kIndexBits>);
}

// Tables of threads that ended, kept for the threads that come next, which
// then find their pages mapped and zeroed already: a solve starts its
// workers afresh for every problem, and each new thread's first probes
// zeroed a large page apiece.  As many are kept as the searches run threads
// at once, and one for the solving thread; a table past that is freed.
class TSpareTablePool {
public:
    struct TTable {
        TPackedBoardBucket* m_pLines = nullptr;
        uint64_t m_nState = 0; // the owner's own state, handed on with the lines
    };
    // The spare table given last, whose lines are the likeliest still to be
    // in a cache; false when there is none.
    bool Take(TTable& table);
    // Keeps the table; false when the pool is full, and the caller frees it.
    bool Give(const TTable& table);

private:
    std::mutex m_mutex;
    std::vector<TTable> m_tables;
};

// A table of 2^kIndexBits lines as above, made at its first use; an owner
// that ends leaves it, boards and all, with a state of its own, to the next
// owner of the same kind that needs one, which then finds its pages mapped and
// zeroed already.  Each kind (TKind) has a pool of its own, since what one
// memo's entries mean another's would misread.  TKind::TakeOver(lines, state)
// gives the state of an owner that takes over a table left with `state`; a
// new table's state is 0.
template <int kIndexBits, class TKind>
class TPooledPackedBoardTable {
public:
    TPooledPackedBoardTable() = default;
    ~TPooledPackedBoardTable()
    {
        if (m_pLines && !Spares().Give({m_pLines, m_nState}))
            FreePackedBoardTable<kIndexBits>(m_pLines);
    }
    TPooledPackedBoardTable(const TPooledPackedBoardTable&) = delete;
    TPooledPackedBoardTable& operator=(const TPooledPackedBoardTable&) = delete;

    // The lines, made or taken over at the first call.  Throws
    // std::bad_alloc when no memory can be had.
    TPackedBoardBucket* Lines()
    {
        if (!m_pLines) [[unlikely]]
            Make();
        return m_pLines;
    }
    // The lines, or null before the first use (the tests of the lazy making
    // ask it).
    TPackedBoardBucket* LinesIfMade() const { return m_pLines; }
    // The owner's state, known once the table is: read after Lines().
    uint64_t State() const
    {
        assert(m_pLines);
        return m_nState;
    }

private:
    // Never destroyed: threads may still end while the program exits.
    static TSpareTablePool& Spares()
    {
        static TSpareTablePool* pSpares = new TSpareTablePool;
        return *pSpares;
    }

    [[gnu::noinline]] void Make()
    {
        TSpareTablePool::TTable spare;
        if (Spares().Take(spare)) {
            m_pLines = spare.m_pLines;
            m_nState = TKind::TakeOver(m_pLines, spare.m_nState);
            return;
        }
        m_pLines = MakePackedBoardTable<kIndexBits>();
        m_nState = 0;
    }

    TPackedBoardBucket* m_pLines = nullptr;
    uint64_t m_nState = 0;
};
