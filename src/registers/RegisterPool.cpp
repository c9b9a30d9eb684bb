#include "registers/RegisterPool.h"

#include <algorithm>
#include <bit>
#include <cstdlib>
#include <cstring>

namespace {

std::atomic<bool> g_bClosing{false};

uint64_t MaskBits(unsigned nLow, unsigned nCount)
{
    if (nCount == 0)
        return 0;
    const uint64_t bits = nCount >= 64 ? ~uint64_t{0} : (uint64_t{1} << nCount) - 1;
    return bits << nLow;
}

// The lowest position of nCount (1 to 64) consecutive clear bits; -1 none.
int FindClearRun(uint64_t word, unsigned nCount)
{
    uint64_t m = ~word;
    for (unsigned s = 1; s < nCount && m;) {
        const unsigned step = std::min(s, nCount - s);
        m &= m >> step;
        s += step;
    }
    return m ? std::countr_zero(m) : -1;
}

int LongestClearRun(uint64_t word)
{
    uint64_t x = ~word;
    int n = 0;
    while (x) {
        x &= x << 1;
        ++n;
    }
    return n;
}

bool IsClear(const uint64_t* words, int bit) { return (words[bit >> 6] >> (bit & 63) & 1) == 0; }

// Marks (or clears) the bits of blocks [nFirst, nFirst + nCount).
void SetBits(uint64_t* words, unsigned nFirst, unsigned nCount, bool bSet)
{
    const unsigned nEnd = nFirst + nCount;
    const uint64_t m0 = nFirst < 64 ? MaskBits(nFirst, std::min(nEnd, 64u) - nFirst) : 0;
    const uint64_t m1 = nEnd > 64 ? MaskBits(std::max(nFirst, 64u) - 64, nEnd - std::max(nFirst, 64u)) : 0;
    if (bSet) {
        words[0] |= m0;
        words[1] |= m1;
    } else {
        words[0] &= ~m0;
        words[1] &= ~m1;
    }
}

// A spin flag taken and given back within one scope any number of times.
class TRelockableFlag {
public:
    explicit TRelockableFlag(TSpinFlag& flag) : m_flag(flag) { Lock(); }
    ~TRelockableFlag()
    {
        if (m_bHeld)
            m_flag.Release();
    }
    void Lock()
    {
        m_flag.Acquire();
        m_bHeld = true;
    }
    void Unlock()
    {
        m_bHeld = false;
        m_flag.Release();
    }

private:
    TSpinFlag& m_flag;
    bool m_bHeld = false;
};

} // namespace

TRegisterPool::TRegisterPool()
{
    m_Spares.reserve(4096);
}

TRegisterPool::~TRegisterPool()
{
    for (auto& [key, pChunk] : m_Chunks) {
        std::free(pChunk->m_pBase);
        delete pChunk;
    }
    for (uint8_t* p : m_Spares)
        std::free(p);
}

TRegisterPool& GetRegisterPool()
{
    // Never destroyed: registers freed by static destructors or exiting
    // threads still give their storage back to it.
    static TRegisterPool* pPool = new TRegisterPool();
    return *pPool;
}

void SetRegisterPoolClosing(bool bClosing)
{
    g_bClosing.store(bClosing);
}

TSpinFlag& GetRegisterHeapFlag()
{
    static TSpinFlag flag;
    return flag;
}

size_t RegisterObjectPoolCapacity(bool bFirstInstance, uint64_t nPhysicalMemory)
{
    return bFirstInstance && nPhysicalMemory >= 0x3C0000000ull ? 0x400000 : 0x80000;
}

bool IsRegisterPoolClosing()
{
    return g_bClosing.load(std::memory_order_relaxed);
}

void* AllocateRegisterHeap(size_t nBytes)
{
    TSpinFlagGuard guard(GetRegisterHeapFlag());
    return std::malloc(nBytes);
}

void FreeRegisterHeap(void* p)
{
    if (!p || IsRegisterPoolClosing())
        return;
    TSpinFlagGuard guard(GetRegisterHeapFlag());
    std::free(p);
}

void* TRegisterPool::Allocate(size_t nBytes)
{
    if (void* p = AllocateFromChunks(nBytes))
        return p;
    return AllocateRegisterHeap(nBytes);
}

bool TRegisterPool::Free(void* p, size_t nBytes)
{
    if (ReturnToChunk(p, nBytes))
        return true;
    FreeRegisterHeap(p);
    return false;
}

void* TRegisterPool::AllocateFromChunks(size_t nBytes)
{
    return ServesSize(nBytes) ? AllocateRun(static_cast<uint32_t>(nBytes / REGISTER_BLOCK_BYTES)) : nullptr;
}

void* TRegisterPool::AllocateRun(uint32_t nBlocks)
{
    TRelockableFlag lock(m_SpinFlag);
    for (int attempt = 0;; ++attempt) {
        if (m_nFreeBlocks >= nBlocks) {
            for (int c = static_cast<int>(nBlocks) - 1; c < CLASSES; ++c) {
                for (TChunk* pChunk = m_ClassHeads[c]; pChunk;) {
                    TChunk* pNext = pChunk->m_pNext;
                    void* pResult = nullptr;
                    if (TryChunk(pChunk, nBlocks, c, pResult))
                        return pResult;
                    pChunk = pNext;
                }
            }
        }
        if (attempt == 1)
            return nullptr;
        lock.Unlock();
        const bool bAdded = AddChunk();
        lock.Lock();
        if (!bAdded)
            return nullptr;
    }
}

bool TRegisterPool::TryChunk(TChunk* pChunk, uint32_t nBlocks, int nClass, void*& pResult)
{
    uint8_t* pBase = pChunk->m_pBase;
    uint8_t& nFree = FreeCount(pBase);
    if (nFree < nBlocks)
        return false;
    uint64_t* words = Words(pBase);
    int nStart = -1;
    if (nBlocks <= 64) {
        const int u0 = FindClearRun(words[0], nBlocks);
        if (u0 >= 0) {
            nStart = u0;
        } else {
            const int u1 = FindClearRun(words[1], nBlocks);
            if (u1 >= 0)
                nStart = 64 + u1;
        }
    }
    if (nStart < 0) {
        // A run across the middle: the top of word 0 and the bottom of word 1.
        const unsigned k = std::countl_zero(words[0]);
        const unsigned j = std::countr_zero(words[1]);
        if (k + j >= nBlocks && k < nBlocks)
            nStart = 64 - static_cast<int>(k);
    }
    if (nStart < 0) {
        if (nClass > 0)
            SetClass(pChunk, std::min(LongestFreeRun(pBase), static_cast<int32_t>(nClass)) - 1);
        return false;
    }
    SetBits(words, static_cast<unsigned>(nStart), nBlocks, true);
    nFree = static_cast<uint8_t>(nFree - nBlocks);
    SetClass(pChunk, nFree == 0 ? -1 : nFree - 1);
    m_nFreeBlocks -= nBlocks;
    pResult = pBase + REGISTER_BLOCK_BYTES * static_cast<size_t>(nStart);
    return true;
}

int32_t TRegisterPool::LongestFreeRun(uint8_t* pBase)
{
    const uint64_t* words = Words(pBase);
    const int across = std::countl_zero(words[0]) + std::countr_zero(words[1]);
    return std::max({LongestClearRun(words[0]), LongestClearRun(words[1]), std::min(across, 128)});
}

void TRegisterPool::SetClass(TChunk* pChunk, int32_t nClass)
{
    if (pChunk->m_nClass == nClass)
        return;
    if (pChunk->m_nClass >= 0) {
        if (pChunk->m_pPrev)
            pChunk->m_pPrev->m_pNext = pChunk->m_pNext;
        else
            m_ClassHeads[pChunk->m_nClass] = pChunk->m_pNext;
        if (pChunk->m_pNext)
            pChunk->m_pNext->m_pPrev = pChunk->m_pPrev;
    }
    pChunk->m_pPrev = pChunk->m_pNext = nullptr;
    pChunk->m_nClass = nClass;
    if (nClass >= 0) {
        pChunk->m_pNext = m_ClassHeads[nClass];
        if (pChunk->m_pNext)
            pChunk->m_pNext->m_pPrev = pChunk;
        m_ClassHeads[nClass] = pChunk;
    }
}

bool TRegisterPool::AddChunk()
{
    uint8_t* pBase = nullptr;
    {
        TSpinFlagGuard create(m_CreateFlag);
        if (!m_Spares.empty()) {
            pBase = m_Spares.back();
            m_Spares.pop_back();
        }
    }
    if (!pBase)
        pBase = static_cast<uint8_t*>(std::malloc(REGISTER_CHUNK_BYTES));
    if (!pBase)
        return false;
    Words(pBase)[0] = Words(pBase)[1] = 0;
    FreeCount(pBase) = static_cast<uint8_t>(REGISTER_CHUNK_BLOCKS);

    TChunk* pChunk = new (std::nothrow) TChunk;
    bool bMapped = false;
    if (pChunk) {
        pChunk->m_pBase = pBase;
        TSpinFlagGuard guard(m_SpinFlag);
        try {
            m_Chunks.emplace(reinterpret_cast<uintptr_t>(pBase) / REGISTER_CHUNK_BYTES, pChunk);
            bMapped = true;
            SetClass(pChunk, CLASSES - 1);
            m_nFreeBlocks += REGISTER_CHUNK_BLOCKS;
        } catch (...) {
        }
    }
    if (bMapped)
        return true;
    // Without bookkeeping the chunk waits among the spares; a full list gives one up.
    delete pChunk;
    TSpinFlagGuard create(m_CreateFlag);
    if (m_Spares.size() >= 1024 || m_Spares.size() >= m_Spares.capacity())
        std::free(pBase);
    else
        m_Spares.push_back(pBase);
    return false;
}

TRegisterPool::TChunk* TRegisterPool::FindChunk(const uint8_t* p)
{
    const uint64_t key = reinterpret_cast<uintptr_t>(p) / REGISTER_CHUNK_BYTES;
    for (uint64_t k : {key, key - 1}) {
        auto it = m_Chunks.find(k);
        if (it == m_Chunks.end())
            continue;
        const uint8_t* pBase = it->second->m_pBase;
        if (p >= pBase && p < pBase + REGISTER_BLOCK_BYTES * REGISTER_CHUNK_BLOCKS)
            return it->second;
    }
    return nullptr;
}

bool TRegisterPool::ReturnToChunk(void* p, size_t nBytes)
{
    if (p && ServesSize(nBytes)) {
        TSpinFlagGuard guard(m_SpinFlag);
        if (TChunk* pChunk = FindChunk(static_cast<const uint8_t*>(p))) {
            uint8_t* pBase = pChunk->m_pBase;
            uint64_t* words = Words(pBase);
            const unsigned nFirst = static_cast<unsigned>((static_cast<uint8_t*>(p) - pBase) / REGISTER_BLOCK_BYTES);
            const unsigned nCount = static_cast<unsigned>(nBytes / REGISTER_BLOCK_BYTES);
            SetBits(words, nFirst, nCount, false);
            uint8_t& nFree = FreeCount(pBase);
            const int32_t nOldFree = nFree;
            nFree = static_cast<uint8_t>(nFree + nCount);
            m_nFreeBlocks += nCount;
            if (pChunk->m_nClass == nOldFree - 1) {
                SetClass(pChunk, nFree - 1);
            } else {
                int nLow = static_cast<int>(nFirst);
                while (nLow > 0 && IsClear(words, nLow - 1))
                    --nLow;
                int nHigh = static_cast<int>(nFirst + nCount);
                while (nHigh < static_cast<int>(REGISTER_CHUNK_BLOCKS) && IsClear(words, nHigh))
                    ++nHigh;
                const int32_t nRunClass = nHigh - nLow - 1;
                if (pChunk->m_nClass < 0 || nRunClass > pChunk->m_nClass)
                    SetClass(pChunk, nRunClass);
            }
            return true;
        }
    }
    return false;
}

uint64_t TRegisterPool::GetFreeBlocks()
{
    TSpinFlagGuard guard(m_SpinFlag);
    return m_nFreeBlocks;
}

size_t TRegisterPool::GetChunkCount()
{
    TSpinFlagGuard guard(m_SpinFlag);
    return m_Chunks.size();
}
