#pragma once
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <set>

namespace RandomAccessLZWBuffer {

// A table of 8- or 16-bit elements held packed, read back one element at a
// time.  The owner of a table reaches its packed form only through these
// operations.
class CRandomAccessPackedBufferBase {
public:
    virtual ~CRandomAccessPackedBufferBase() = default;

    // Reads a packed file, whole into memory or (bDiskAccess, or when the
    // memory is not there) only its block table, reading blocks on demand.
    virtual bool Load(const std::filesystem::path& file, bool bDiskAccess, uint32_t flags) = 0;
    // Writes the packed image held in memory as a packed file.
    virtual bool Save(const std::filesystem::path& file, bool bCallHook, uint16_t flags) = 0;
    // The element at the index (bWholeBlock: its block is decoded whole).
    virtual uint16_t Get(uint64_t index, bool bWholeBlock) = 0;
    // Packed tables are read-only: throws.
    virtual void Update(uint64_t index, uint16_t value) = 0;
    // The whole table unpacked, with its size in bytes; (null, 0) on failure.
    virtual std::unique_ptr<uint8_t[]> UnpackAll(uint64_t& nBytes) = 0;
    // The largest element (element 0 and the not-generated value left out),
    // and in the set the first limit indexes that hold it.
    virtual uint16_t FindMax(std::set<uint64_t>& indexes, size_t limit) = 0;
    // Packs a table held in memory.
    virtual bool Pack(uint64_t nElements, const void* pElements, bool bShrink, uint32_t nMinBlockBytes,
                      uint32_t nSpareBytes) = 0;
    virtual uint64_t GetPackedSize() const = 0;
    virtual uint64_t GetMemoryUsed() const = 0;
    virtual void Reserved(const std::filesystem::path& file, bool bCallHook, uint16_t flags) = 0;
    virtual void ClearCache() = 0;
    // The owner's value in the image header.
    virtual void SetHeaderField(uint32_t value) = 0;
    virtual uint32_t GetHeaderField() const = 0;
    virtual uint32_t GetBlockSize() const = 0;
    virtual bool IsDiskAccess() const = 0;
    // Packs a table read from an open file straight into a packed file.
    virtual bool PackFile(const std::filesystem::path& target, std::FILE* source, uint64_t nElements,
                          uint16_t flags) = 0;
    // The element width in bits: 8 or 16.
    virtual uint32_t GetElementSize() const = 0;
};

} // namespace RandomAccessLZWBuffer
