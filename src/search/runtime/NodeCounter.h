#pragma once
#include <atomic>
#include <cstdint>

#include "board/node/Locks.h"

// A node count that every searching thread adds to once per node.  Each
// thread adds to a slot of its own cache line, so that the threads of one
// solve do not pass one shared line between their cores; a read sums the
// slots.  A thread's slot is its live-thread shard number, so threads that
// run at the same time keep apart however many level and scheduler threads
// came and went before them.  Its owner is the only thread that writes a
// slot, so the count of one node is a plain load and store: a locked add
// on every node costs the search more than all the rest of the counting.
// Threads past 64 live ones, which own no number, share one further slot
// with atomic adds, so the sum is exact however many threads a run starts.
// The slots are made at the first node counted: a problem that is only
// loaded keeps one word.  Bulk changes go to the caller's slot as well, and
// the counter has a cache line of its own: the slot pointer that every
// count reads then shares its line with nothing another thread writes while
// the searches run.  The members read and set it as an atomic count is read
// and set; a write that replaces the count is meant for the times no thread
// counts.
class alignas(64) TNodeCounter {
public:
    static constexpr unsigned kSlots = 64;

    TNodeCounter() = default;
    ~TNodeCounter() { delete[] m_pSlots.load(); }
    TNodeCounter(const TNodeCounter&) = delete;
    TNodeCounter& operator=(const TNodeCounter&) = delete;

    // The calling thread's one node.
    void CountOne()
    {
        const unsigned k = SlotOfThisThread();
        std::atomic<uint64_t>& n = SlotAt(k);
        if (k < kSlots)
            n.store(n.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
        else
            n.fetch_add(1, std::memory_order_relaxed);
    }

    uint64_t load(std::memory_order order = std::memory_order_seq_cst) const
    {
        uint64_t sum = m_base.load(order);
        if (const TSlot* pSlots = m_pSlots.load(std::memory_order_acquire))
            for (unsigned i = 0; i <= kSlots; ++i)
                sum += pSlots[i].m_n.load(order);
        return sum;
    }
    operator uint64_t() const { return load(); }

    void store(uint64_t value, std::memory_order order = std::memory_order_seq_cst)
    {
        if (TSlot* pSlots = m_pSlots.load(std::memory_order_acquire))
            for (unsigned i = 0; i <= kSlots; ++i)
                pSlots[i].m_n.store(0, order);
        m_base.store(value, order);
    }
    TNodeCounter& operator=(uint64_t value)
    {
        store(value);
        return *this;
    }
    uint64_t exchange(uint64_t value)
    {
        const uint64_t before = load();
        store(value);
        return before;
    }
    // Bulk changes, such as the nodes a register hit stands for,
    // which every searching thread makes often.  They answer nothing: the
    // count before would cost a sum that no caller needs.  A slot may go
    // below zero (it wraps); the sum stays right.
    void fetch_add(uint64_t n, std::memory_order order = std::memory_order_seq_cst) { SlotAt(SlotOfThisThread()).fetch_add(n, order); }
    void fetch_sub(uint64_t n, std::memory_order order = std::memory_order_seq_cst) { SlotAt(SlotOfThisThread()).fetch_sub(n, order); }

    // The calling thread's slot: its shard number, or kSlots, the shared
    // slot, for a thread that owns no number.
    static unsigned SlotOfThisThread()
    {
        thread_local const unsigned t_nSlot = IsThisThreadShardOwned() ? ThisThreadShard() % kSlots : kSlots;
        return t_nSlot;
    }

private:
    struct alignas(64) TSlot {
        std::atomic<uint64_t> m_n{0};
    };

    std::atomic<uint64_t>& SlotAt(unsigned k)
    {
        TSlot* pSlots = m_pSlots.load(std::memory_order_acquire);
        if (!pSlots) [[unlikely]]
            pSlots = MakeSlots();
        return pSlots[k].m_n;
    }

    // The first thread to count puts its slots in place; one that comes
    // second takes those and drops its own.
    TSlot* MakeSlots()
    {
        TSlot* pMine = new TSlot[kSlots + 1];
        TSlot* pExpected = nullptr;
        if (m_pSlots.compare_exchange_strong(pExpected, pMine, std::memory_order_acq_rel))
            return pMine;
        delete[] pMine;
        return pExpected;
    }

    // The count a store set.
    std::atomic<uint64_t> m_base{0};
    std::atomic<TSlot*> m_pSlots{nullptr};
};
