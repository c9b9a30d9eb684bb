#pragma once
#include <atomic>
#include <cstddef>
#include <cstdint>
#include <new>
#include <unordered_map>
#include <vector>

#include "board/node/Locks.h"

// Entry storage of the register tables comes in runs of 1,088-byte blocks
// (16 entries of 68 bytes) carved from chunks of 128 blocks, so that the
// millions of arrays a search creates and drops stay off the general heap.
constexpr size_t REGISTER_BLOCK_BYTES = 1088;
constexpr uint32_t REGISTER_CHUNK_BLOCKS = 128;
constexpr size_t REGISTER_CHUNK_BYTES = 139288; // the blocks, two occupancy words, a free count

class TRegisterPool {
public:
    TRegisterPool();
    ~TRegisterPool();
    TRegisterPool(const TRegisterPool&) = delete;
    TRegisterPool& operator=(const TRegisterPool&) = delete;

    // A run of blocks for a multiple of 1,088 bytes up to 128 blocks, else
    // (and when no chunk can be had) memory from the heap; null only when the
    // heap has nothing either.
    void* Allocate(size_t nBytes);
    // Returns a run to its chunk (true), or memory of no chunk to the heap
    // (false); while the program closes such memory is left alone.
    bool Free(void* p, size_t nBytes);
    // The chunk half of the two: null when the size is not served or no chunk
    // can be had; false for memory that no chunk holds (left untouched).
    void* AllocateFromChunks(size_t nBytes);
    bool ReturnToChunk(void* p, size_t nBytes);
    static bool ServesSize(size_t nBytes)
    {
        return nBytes != 0 && nBytes % REGISTER_BLOCK_BYTES == 0 &&
               nBytes / REGISTER_BLOCK_BYTES <= REGISTER_CHUNK_BLOCKS;
    }

    uint64_t GetFreeBlocks();
    size_t GetChunkCount();

private:
    struct TChunk {
        uint8_t* m_pBase = nullptr;
        int32_t m_nClass = -1; // an upper bound of (longest free run) - 1; -1 none
        TChunk* m_pPrev = nullptr;
        TChunk* m_pNext = nullptr;
    };
    static constexpr int CLASSES = 128;

    static uint64_t* Words(uint8_t* pBase) { return reinterpret_cast<uint64_t*>(pBase + 139264); }
    static uint8_t& FreeCount(uint8_t* pBase) { return pBase[139280]; }

    void* AllocateRun(uint32_t nBlocks);
    bool TryChunk(TChunk* pChunk, uint32_t nBlocks, int nClass, void*& pResult);
    bool AddChunk();
    TChunk* FindChunk(const uint8_t* p);
    void SetClass(TChunk* pChunk, int32_t nClass);
    static int32_t LongestFreeRun(uint8_t* pBase);

    TSpinFlag m_SpinFlag;    // everything below but the spares
    TSpinFlag m_CreateFlag;  // creation of chunks and the spares
    std::unordered_map<uint64_t, TChunk*> m_Chunks; // chunk address / REGISTER_CHUNK_BYTES -> chunk
    TChunk* m_ClassHeads[CLASSES] = {};
    uint64_t m_nFreeBlocks = 0;
    std::vector<uint8_t*> m_Spares;
};

// The process's block pool; it lives until the process ends.
TRegisterPool& GetRegisterPool();

// Set when the program closes: from then on freeing memory that no chunk
// holds does nothing.
void SetRegisterPoolClosing(bool bClosing);
bool IsRegisterPoolClosing();

// The one spin flag under which register entry storage comes from and goes
// back to the heap.
TSpinFlag& GetRegisterHeapFlag();
// Register entry storage from and back to the heap, under that flag; while
// the program closes nothing goes back.
void* AllocateRegisterHeap(size_t nBytes);
void FreeRegisterHeap(void* p);

// A pool of ready-made objects of one kind with a maximum size.  Allocate
// pops one (or makes a new one, outside the flag); Free resets an object and
// keeps it while the pool has room, else deletes it.
template <class T>
class TRegisterObjectPool {
public:
    explicit TRegisterObjectPool(size_t nMaxSize) : m_nMaxSize(nMaxSize) {}
    ~TRegisterObjectPool()
    {
        for (T* p : m_Free)
            delete p;
    }
    TRegisterObjectPool(const TRegisterObjectPool&) = delete;
    TRegisterObjectPool& operator=(const TRegisterObjectPool&) = delete;

    // Threads storing at once would queue on the flag for every object:
    // each thread takes a few at a time into a stash of its own, and an
    // empty pool is seen without the flag.
    T* Allocate()
    {
        TStash& stash = t_stash;
        if (stash.m_pOwner == this && stash.m_n > 0)
            return stash.Take();
        if (m_nSize.load(std::memory_order_relaxed) != 0) {
            TSpinFlagGuard guard(m_SpinFlag);
            if (stash.m_n == 0)
                stash.m_pOwner = this;
            if (stash.m_pOwner == this) {
                while (stash.m_n < TStash::kSize && !m_Free.empty()) {
                    stash.m_items[stash.m_n++] = m_Free.back();
                    m_Free.pop_back();
                }
                m_nSize.store(m_Free.size(), std::memory_order_relaxed);
                if (stash.m_n > 0)
                    return stash.Take();
            } else if (!m_Free.empty()) {
                T* p = m_Free.back();
                m_Free.pop_back();
                m_nSize.store(m_Free.size(), std::memory_order_relaxed);
                return p;
            }
        }
        return new T();
    }

    void Free(T* p)
    {
        if (!p)
            return;
        T::ResetForPool(*p);
        if (!Keep(p, m_nMaxSize.load(std::memory_order_relaxed)))
            delete p;
    }

    // Adds a new object while the pool holds at most nBelow; false when it
    // holds more or the object could not be made.
    bool Fill(size_t nBelow)
    {
        T* p = new (std::nothrow) T();
        if (!p || !T::PrepareForPool(*p) || !Keep(p, nBelow + 1)) {
            delete p;
            return false;
        }
        return true;
    }

    void SetMaxSize(size_t nMaxSize)
    {
        TSpinFlagGuard guard(m_SpinFlag);
        m_nMaxSize.store(nMaxSize, std::memory_order_relaxed);
        try {
            m_Free.reserve(nMaxSize);
        } catch (...) {
            // Without the reservation the array grows as objects come back.
        }
    }
    size_t GetMaxSize() const { return m_nMaxSize.load(std::memory_order_relaxed); }
    size_t GetSize()
    {
        TSpinFlagGuard guard(m_SpinFlag);
        return m_Free.size();
    }

private:
    bool Keep(T* p, size_t nLimit)
    {
        TSpinFlagGuard guard(m_SpinFlag);
        if (m_Free.size() >= nLimit)
            return false;
        try {
            m_Free.push_back(p);
        } catch (...) {
            return false;
        }
        m_nSize.store(m_Free.size(), std::memory_order_relaxed);
        return true;
    }

    // Objects a thread took from the pool and has not handed out yet; they
    // go back to their pool when the thread ends.  Sixty-four at a time keep
    // fifteen threads that refill a cleared register from queueing on the
    // flag, for some 37 KB of buckets a thread.
    struct TStash {
        static constexpr int kSize = 64;
        TRegisterObjectPool* m_pOwner = nullptr;
        T* m_items[kSize] = {};
        int m_n = 0;
        T* Take()
        {
            T* p = m_items[--m_n];
            // The object handed out next is cold (it came back in a clear,
            // long ago): its lines are asked for now, for writing, so that
            // the store that takes it does not wait on them.
            if constexpr (requires(T* q) { T::PrefetchForReuse(q); })
                if (m_n > 0)
                    T::PrefetchForReuse(m_items[m_n - 1]);
            return p;
        }
        ~TStash()
        {
            for (int i = 0; i < m_n; ++i)
                if (!m_pOwner->Keep(m_items[i], m_pOwner->m_nMaxSize.load(std::memory_order_relaxed)))
                    delete m_items[i];
        }
    };
    static thread_local TStash t_stash;

    TSpinFlag m_SpinFlag;
    std::atomic<size_t> m_nMaxSize;
    std::atomic<size_t> m_nSize{0}; // m_Free's size, written under the flag
    std::vector<T*> m_Free;
};

template <class T>
thread_local typename TRegisterObjectPool<T>::TStash TRegisterObjectPool<T>::t_stash;

// The object pools' capacity: 4,194,304 for the first running instance on a
// machine of at least 15 GiB, else 524,288.
size_t RegisterObjectPoolCapacity(bool bFirstInstance, uint64_t nPhysicalMemory);
