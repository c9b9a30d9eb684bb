#pragma once
#include <atomic>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <vector>

#include "endgame/LZWBlockCodec.h"
#include "platform/CriticalSection.h"
#include "registers/PackedBuffer.h"

namespace RandomAccessLZWBuffer {

// The one lock for every read of a table from disk, held only for the seek
// and read of one block.
platform::TCriticalSection& DiskReadLock();

// One precalculated table packed in blocks of nBlockElements elements, each
// coded alone (LZWBlockCodec.h) and found through a table of block offsets.
// It lives in memory or, in disk-access mode, keeps the block table only and
// reads a block from the open file when it is needed.  Up to nSlots elements
// are decoded at once, one block a slot; nothing decoded is kept between
// calls.
//
// The packed file (little-endian, offsets from the file's start): image size
// (bit 63 set in the file when the plain dictionary was used), element count,
// elements per block (u32), the owner's value (u32), the owner's flags (u16),
// zeros to byte 32, then one u64 offset a block, ascending, then the blocks'
// streams.  Block i runs to block i + 1, the last one to the image size.
//
// bLocked instances serve many threads: their whole-table scans (FindMax,
// UnpackAll) exclude each other; the others pack a table on one thread.
template <class TElement, uint32_t nBlockElements, uint32_t nSlots, bool bLocked>
class CRandomAccessLZWBuffer final : public CRandomAccessPackedBufferBase {
public:
    using TDictionary = TLZWDictionary<TElement, nBlockElements>;
    static constexpr uint32_t kHeaderBytes = 32;
    static constexpr TElement kNotGenerated = static_cast<TElement>(~TElement{0});

    // The plain dictionary (every value) or the template one (runs of the
    // not-generated value); the packing instances always use the plain one.
    explicit CRandomAccessLZWBuffer(bool bPlainDictionary = true);
    ~CRandomAccessLZWBuffer() override;
    CRandomAccessLZWBuffer(const CRandomAccessLZWBuffer&) = delete;
    CRandomAccessLZWBuffer& operator=(const CRandomAccessLZWBuffer&) = delete;

    bool Load(const std::filesystem::path& file, bool bDiskAccess, uint32_t flags) override;
    bool Save(const std::filesystem::path& file, bool bCallHook, uint16_t flags) override;
    uint16_t Get(uint64_t index, bool bWholeBlock) override;
    [[noreturn]] void Update(uint64_t index, uint16_t value) override;
    std::unique_ptr<uint8_t[]> UnpackAll(uint64_t& nBytes) override;
    uint16_t FindMax(std::set<uint64_t>& indexes, size_t limit) override;
    bool Pack(uint64_t nElements, const void* pElements, bool bShrink, uint32_t nMinBlockBytes,
              uint32_t nSpareBytes) override;
    uint64_t GetPackedSize() const override { return m_pImage ? m_nImageSize + 8 : 8; }
    uint64_t GetMemoryUsed() const override { return IsDiskAccess() ? 8ull * m_nBlocks + 40 : GetPackedSize(); }
    void Reserved(const std::filesystem::path&, bool, uint16_t) override {}
    void ClearCache() override {}
    void SetHeaderField(uint32_t value) override;
    uint32_t GetHeaderField() const override;
    uint32_t GetBlockSize() const override { return nBlockElements; }
    bool IsDiskAccess() const override { return m_pFile != nullptr; }
    bool PackFile(const std::filesystem::path& target, std::FILE* source, uint64_t nElements, uint16_t flags) override;
    uint32_t GetElementSize() const override { return 8 * sizeof(TElement); }

    uint64_t GetElementCount() const { return m_nElements; }
    uint32_t GetBlockCount() const { return m_nBlocks; }
    bool UsesPlainDictionary() const { return m_bPlainDictionary; }

private:
    struct TSlot {
        std::atomic<int32_t> m_nOwner{-1}; // the block being decoded, -1 when free
        TElement m_Decoded[nBlockElements];
        TDictionary m_Work;
        std::vector<uint8_t> m_ReadBuffer; // disk access: one block's stream
    };

    void Drop();
    uint64_t BlockOffset(uint32_t block) const;
    uint64_t BlockEnd(uint32_t block) const;
    uint32_t BlockLength(uint32_t block) const;
    TSlot& ClaimSlot(uint32_t block);
    // Decodes the block in the slot up to nWanted elements; the count written.
    uint32_t DecodeInto(TSlot& slot, uint32_t block, uint32_t nWanted, TElement* pOut);
    bool CheckBlockTable() const;

    uint64_t m_nElements = 0;
    std::unique_ptr<uint8_t[]> m_pImage; // header, block table and (in memory) the blocks
    uint64_t m_nImageSize = 0;
    uint64_t m_nAllocated = 0;
    std::FILE* m_pFile = nullptr; // disk access only
    uint32_t m_nBlocks = 0;
    std::unique_ptr<TSlot[]> m_pSlots;
    std::unique_ptr<TDictionary> m_pInitial;
    bool m_bPlainDictionary = true;
    std::mutex m_mtxWhole; // FindMax and UnpackAll
};

using CLZWBuffer8x8192 = CRandomAccessLZWBuffer<uint8_t, 8192, 8, true>;
using CLZWBuffer8x16384 = CRandomAccessLZWBuffer<uint8_t, 16384, 8, true>;
using CLZWBuffer16x8192 = CRandomAccessLZWBuffer<uint16_t, 8192, 8, true>;
using CLZWBuffer16x16384 = CRandomAccessLZWBuffer<uint16_t, 16384, 8, true>;
using CLZWPacker8 = CRandomAccessLZWBuffer<uint8_t, 16384, 1, false>;
using CLZWPacker16 = CRandomAccessLZWBuffer<uint16_t, 16384, 1, false>;

extern template class CRandomAccessLZWBuffer<uint8_t, 8192, 8, true>;
extern template class CRandomAccessLZWBuffer<uint8_t, 16384, 8, true>;
extern template class CRandomAccessLZWBuffer<uint16_t, 8192, 8, true>;
extern template class CRandomAccessLZWBuffer<uint16_t, 16384, 8, true>;
extern template class CRandomAccessLZWBuffer<uint8_t, 16384, 1, false>;
extern template class CRandomAccessLZWBuffer<uint16_t, 16384, 1, false>;

} // namespace RandomAccessLZWBuffer
