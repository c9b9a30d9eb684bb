#include "endgame/RandomAccessLZWBuffer.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <thread>
#include <unistd.h>

#include "board/node/ChessException.h"
#include "platform/MessageBox.h"
#include "platform/SafeFile.h"
#include "settings/LangText.h"

namespace RandomAccessLZWBuffer {

platform::TCriticalSection& DiskReadLock()
{
    static platform::TCriticalSection lock(4000);
    return lock;
}

namespace {

constexpr uint64_t kPlainDictionaryBit = 1ull << 63;
// Elements a chunk of PackFile reads at once: a multiple of both block sizes,
// so that a chunk's blocks are the table's.
constexpr uint64_t kChunkElements = 1ull << 29;

uint64_t GetU64(const uint8_t* p)
{
    uint64_t v = 0;
    for (int i = 7; i >= 0; --i)
        v = (v << 8) | p[i];
    return v;
}
uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0] | (p[1] << 8) | (p[2] << 16) | (static_cast<uint32_t>(p[3]) << 24));
}
void PutU64(uint8_t* p, uint64_t v)
{
    for (int i = 0; i < 8; ++i, v >>= 8)
        p[i] = static_cast<uint8_t>(v);
}
void PutU32(uint8_t* p, uint32_t v)
{
    for (int i = 0; i < 4; ++i, v >>= 8)
        p[i] = static_cast<uint8_t>(v);
}
void PutU16(uint8_t* p, uint16_t v)
{
    p[0] = static_cast<uint8_t>(v);
    p[1] = static_cast<uint8_t>(v >> 8);
}

bool ReadAll(std::FILE* f, void* p, uint64_t n)
{
    return n == 0 || std::fread(p, 1, n, f) == n;
}
bool WriteAll(std::FILE* f, const void* p, uint64_t n)
{
    return n == 0 || std::fwrite(p, 1, n, f) == n;
}

// The header of a packed image: size (without the dictionary bit), element
// count, elements per block.
void WriteHeader(uint8_t* p, uint64_t nImageSize, uint64_t nElements, uint32_t nPerBlock)
{
    PutU64(p, nImageSize);
    PutU64(p + 8, nElements);
    PutU32(p + 16, nPerBlock);
}

} // namespace

template <class E, uint32_t B, uint32_t S, bool L>
CRandomAccessLZWBuffer<E, B, S, L>::CRandomAccessLZWBuffer(bool bPlainDictionary)
    : m_pSlots(std::make_unique<TSlot[]>(S)), m_pInitial(std::make_unique<TDictionary>()),
      m_bPlainDictionary(bPlainDictionary || !L)
{
    if (m_bPlainDictionary)
        BuildPlainDictionary(*m_pInitial, sizeof(E) == 1 ? 255u : 1023u);
    else
        BuildTemplateDictionary(*m_pInitial, kNotGenerated);
}

template <class E, uint32_t B, uint32_t S, bool L>
CRandomAccessLZWBuffer<E, B, S, L>::~CRandomAccessLZWBuffer()
{
    Drop();
}

template <class E, uint32_t B, uint32_t S, bool L>
void CRandomAccessLZWBuffer<E, B, S, L>::Drop()
{
    m_pImage.reset();
    m_nImageSize = m_nAllocated = 0;
    if (m_pFile) {
        std::fclose(m_pFile);
        m_pFile = nullptr;
    }
    for (uint32_t s = 0; s < S; ++s)
        std::vector<uint8_t>().swap(m_pSlots[s].m_ReadBuffer);
    m_nElements = 0;
    m_nBlocks = 0;
}

template <class E, uint32_t B, uint32_t S, bool L>
uint64_t CRandomAccessLZWBuffer<E, B, S, L>::BlockOffset(uint32_t block) const
{
    return GetU64(m_pImage.get() + kHeaderBytes + 8ull * block);
}

template <class E, uint32_t B, uint32_t S, bool L>
uint64_t CRandomAccessLZWBuffer<E, B, S, L>::BlockEnd(uint32_t block) const
{
    return block + 1 < m_nBlocks ? BlockOffset(block + 1) : m_nImageSize;
}

template <class E, uint32_t B, uint32_t S, bool L>
uint32_t CRandomAccessLZWBuffer<E, B, S, L>::BlockLength(uint32_t block) const
{
    return static_cast<uint32_t>(std::min<uint64_t>(B, m_nElements - static_cast<uint64_t>(block) * B));
}

// Offsets that run past the image or backwards would send a decoder outside
// the data: such a file is refused whole.
template <class E, uint32_t B, uint32_t S, bool L>
bool CRandomAccessLZWBuffer<E, B, S, L>::CheckBlockTable() const
{
    uint64_t previous = kHeaderBytes + 8ull * m_nBlocks;
    for (uint32_t b = 0; b < m_nBlocks; ++b) {
        const uint64_t off = BlockOffset(b);
        if (off < previous || off > m_nImageSize)
            return false;
        previous = off;
    }
    return true;
}

template <class E, uint32_t B, uint32_t S, bool L>
bool CRandomAccessLZWBuffer<E, B, S, L>::Load(const std::filesystem::path& file, bool bDiskAccess, uint32_t)
{
    ClearCache();
    std::FILE* f = std::fopen(file.c_str(), "rb");
    if (!f)
        return false;
    Drop();
    auto fail = [&] {
        std::fclose(f);
        Drop();
        return false;
    };
    uint8_t header[kHeaderBytes];
    if (!ReadAll(f, header, kHeaderBytes))
        return fail();
    const uint64_t sizeField = GetU64(header);
    const uint64_t nImageSize = sizeField & ~kPlainDictionaryBit;
    const uint64_t nElements = GetU64(header + 8);
    // A table packed from another dictionary cannot be read with this one.
    if (GetU32(header + 16) != B || ((sizeField & kPlainDictionaryBit) != 0) != m_bPlainDictionary)
        return fail();
    const uint64_t nBlocks = (nElements + B - 1) / B;
    const uint64_t nTableBytes = kHeaderBytes + 8 * nBlocks;
    if (nBlocks > 0xFFFFFFFFull || nImageSize < nTableBytes)
        return fail();
    if (std::fseek(f, 0, SEEK_END) != 0 || static_cast<uint64_t>(std::ftell(f)) < nImageSize ||
        std::fseek(f, kHeaderBytes, SEEK_SET) != 0)
        return fail();

    bool bDisk = bDiskAccess;
    if (!bDisk) {
        m_pImage.reset(new (std::nothrow) uint8_t[nImageSize]);
        bDisk = m_pImage == nullptr; // without the memory the blocks stay on disk
    }
    if (bDisk) {
        m_pImage.reset(new (std::nothrow) uint8_t[nTableBytes]);
        if (!m_pImage)
            return fail();
    }
    std::memcpy(m_pImage.get(), header, kHeaderBytes);
    PutU64(m_pImage.get(), nImageSize);
    if (!ReadAll(f, m_pImage.get() + kHeaderBytes, (bDisk ? nTableBytes : nImageSize) - kHeaderBytes))
        return fail();
    m_nElements = nElements;
    m_nBlocks = static_cast<uint32_t>(nBlocks);
    m_nImageSize = nImageSize;
    m_nAllocated = bDisk ? nTableBytes : nImageSize;
    if (!CheckBlockTable())
        return fail();
    if (!bDisk) {
        std::fclose(f);
        return true;
    }
    // Each slot reads a whole block stream, however long it is.
    uint64_t longest = 0;
    for (uint32_t b = 0; b < m_nBlocks; ++b)
        longest = std::max(longest, BlockEnd(b) - BlockOffset(b));
    try {
        for (uint32_t s = 0; s < S; ++s)
            m_pSlots[s].m_ReadBuffer.resize(longest);
    } catch (const std::bad_alloc&) {
        return fail();
    }
    m_pFile = f;
    return true;
}

template <class E, uint32_t B, uint32_t S, bool L>
bool CRandomAccessLZWBuffer<E, B, S, L>::Save(const std::filesystem::path& file, bool bCallHook, uint16_t flags)
{
    if (!m_pImage || IsDiskAccess())
        return false;
    if (bCallHook)
        Reserved(file, bCallHook, flags);
    uint8_t* p = m_pImage.get();
    PutU16(p + 24, flags);
    PutU16(p + 26, 0);
    PutU32(p + 28, 0);
    uint8_t first[8];
    PutU64(first, m_nImageSize | (m_bPlainDictionary ? kPlainDictionaryBit : 0));
    platform::TSafeFileWriter out;
    return out.Open(file) && out.Write(first, 8) && out.Write(p + 8, m_nImageSize - 8) && out.Commit();
}

template <class E, uint32_t B, uint32_t S, bool L>
typename CRandomAccessLZWBuffer<E, B, S, L>::TSlot& CRandomAccessLZWBuffer<E, B, S, L>::ClaimSlot(uint32_t block)
{
    for (;;) {
        for (uint32_t s = 0; s < S; ++s) {
            int32_t expected = -1;
            if (m_pSlots[s].m_nOwner.compare_exchange_strong(expected, static_cast<int32_t>(block)))
                return m_pSlots[s];
        }
        std::this_thread::yield();
    }
}

template <class E, uint32_t B, uint32_t S, bool L>
uint32_t CRandomAccessLZWBuffer<E, B, S, L>::DecodeInto(TSlot& slot, uint32_t block, uint32_t nWanted, E* pOut)
{
    const uint64_t off = BlockOffset(block);
    const uint64_t nBytes = BlockEnd(block) - off;
    const uint8_t* pStream = nullptr;
    if (m_pFile) {
        std::lock_guard<platform::TCriticalSection> lock(DiskReadLock());
        if (fseeko(m_pFile, static_cast<off_t>(off), SEEK_SET) != 0 || !ReadAll(m_pFile, slot.m_ReadBuffer.data(), nBytes))
            return 0;
        pStream = slot.m_ReadBuffer.data();
    } else {
        pStream = m_pImage.get() + off;
    }
    return UnpackBlock(slot.m_Work, *m_pInitial, pStream, nBytes, nWanted, pOut, BlockLength(block));
}

template <class E, uint32_t B, uint32_t S, bool L>
uint16_t CRandomAccessLZWBuffer<E, B, S, L>::Get(uint64_t index, bool bWholeBlock)
{
    // Beyond the table, or in a block that does not decode: not generated,
    // never a mate length.
    if (index >= m_nElements || !m_pImage)
        return kNotGenerated;
    const uint32_t block = static_cast<uint32_t>(index / B);
    const uint32_t position = static_cast<uint32_t>(index % B);
    TSlot& slot = ClaimSlot(block);
    const uint32_t wanted = bWholeBlock ? BlockLength(block) : position + 1;
    const uint32_t n = DecodeInto(slot, block, wanted, slot.m_Decoded);
    const uint16_t value = n > position ? slot.m_Decoded[position] : kNotGenerated;
    slot.m_nOwner.store(-1);
    return value;
}

template <class E, uint32_t B, uint32_t S, bool L>
void CRandomAccessLZWBuffer<E, B, S, L>::Update(uint64_t, uint16_t)
{
    throw ChessException("Call to Update for non-update'able instance of CRandomAccessLZWBuffer.");
}

template <class E, uint32_t B, uint32_t S, bool L>
std::unique_ptr<uint8_t[]> CRandomAccessLZWBuffer<E, B, S, L>::UnpackAll(uint64_t& nBytes)
{
    std::unique_lock<std::mutex> lock(m_mtxWhole, std::defer_lock);
    if constexpr (L)
        lock.lock();
    nBytes = 0;
    if (!m_pImage)
        return nullptr;
    const uint64_t size = m_nElements * sizeof(E);
    std::unique_ptr<uint8_t[]> out(new (std::nothrow) uint8_t[size]);
    if (!out)
        return nullptr;
    E* pOut = reinterpret_cast<E*>(out.get());
    uint64_t total = 0;
    for (uint32_t b = 0; b < m_nBlocks; ++b) {
        TSlot& slot = ClaimSlot(b);
        total += DecodeInto(slot, b, BlockLength(b), pOut + static_cast<uint64_t>(b) * B);
        slot.m_nOwner.store(-1);
    }
    if (total != m_nElements) {
        platform::ShowMessageBox(GetLangText("Błąd podczas rozpakowywania danych LZW do pamięci", "Error unpacking LZW data",
                                             "Error unpacking LZW data"),
                                 "Error", platform::MB_OK | platform::MB_ICONERROR);
        return nullptr;
    }
    nBytes = size;
    return out;
}

template <class E, uint32_t B, uint32_t S, bool L>
uint16_t CRandomAccessLZWBuffer<E, B, S, L>::FindMax(std::set<uint64_t>& indexes, size_t limit)
{
    std::unique_lock<std::mutex> lock(m_mtxWhole, std::defer_lock);
    if constexpr (L)
        lock.lock();
    E m = 0;
    if (!m_pImage)
        return m;
    for (uint32_t b = 0; b < m_nBlocks; ++b) {
        TSlot& slot = ClaimSlot(b);
        const uint32_t n = DecodeInto(slot, b, BlockLength(b), slot.m_Decoded);
        const uint64_t base = static_cast<uint64_t>(b) * B;
        for (uint32_t k = 0; k < n; ++k) {
            const E v = slot.m_Decoded[k];
            // Element 0 is the owner's flag byte, not a mate length.
            if (base + k == 0 || v == kNotGenerated)
                continue;
            if (v > m) {
                indexes.clear();
                m = v;
            }
            if (v == m && indexes.size() < limit)
                indexes.insert(base + k);
        }
        slot.m_nOwner.store(-1);
    }
    return m;
}

template <class E, uint32_t B, uint32_t S, bool L>
bool CRandomAccessLZWBuffer<E, B, S, L>::Pack(uint64_t nElements, const void* pElements, bool bShrink,
                                              uint32_t nMinBlockBytes, uint32_t nSpareBytes)
{
    Drop();
    const uint64_t nBlocks = (nElements + B - 1) / B;
    if (nBlocks > 0xFFFFFFFFull)
        return false;
    const uint64_t nAllocated = nBlocks * (std::max<uint64_t>(nMinBlockBytes, B) + 16) + 64;
    m_pImage.reset(new (std::nothrow) uint8_t[nAllocated]());
    if (!m_pImage)
        return false;
    m_nElements = nElements;
    m_nBlocks = static_cast<uint32_t>(nBlocks);
    m_nAllocated = nAllocated;
    uint8_t* p = m_pImage.get();
    uint64_t size = kHeaderBytes + 8 * nBlocks;
    const E* pData = static_cast<const E*>(pElements);
    for (uint32_t b = 0; b < m_nBlocks; ++b) {
        PutU64(p + kHeaderBytes + 8ull * b, size);
        const uint32_t r = PackBlock(m_pSlots[0].m_Work, *m_pInitial, p + size, nAllocated - size,
                                     pData + static_cast<uint64_t>(b) * B, BlockLength(b));
        if (r == 0) {
            Drop();
            return false;
        }
        size += std::max(r, nMinBlockBytes);
    }
    WriteHeader(p, size, nElements, B);
    m_nImageSize = size;
    if (nSpareBytes != 0)
        m_nImageSize = std::min(size + nSpareBytes, nAllocated);
    if (bShrink && m_nImageSize < nAllocated) {
        std::unique_ptr<uint8_t[]> shrunk(new (std::nothrow) uint8_t[m_nImageSize]);
        if (shrunk) {
            std::memcpy(shrunk.get(), p, m_nImageSize);
            m_pImage = std::move(shrunk);
            m_nAllocated = m_nImageSize;
        }
    }
    return true;
}

template <class E, uint32_t B, uint32_t S, bool L>
bool CRandomAccessLZWBuffer<E, B, S, L>::PackFile(const std::filesystem::path& target, std::FILE* source,
                                                  uint64_t nElements, uint16_t flags)
{
    if (((flags & 4) ? 2u : 1u) != sizeof(E) || !source)
        return false;
    const uint64_t nBlocks = (nElements + B - 1) / B;
    const uint64_t nTableBytes = kHeaderBytes + 8 * nBlocks;
    std::vector<E> chunk;
    std::vector<uint8_t> table;
    try {
        chunk.resize(std::max<uint64_t>(1, std::min(nElements, kChunkElements)));
        table.assign(nTableBytes, 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    // The file is built under a temporary name and takes the target's name
    // only once complete.
    std::filesystem::path partial;
    std::FILE* out = platform::CreateTemporaryStream(target, partial);
    if (!out)
        return false;
    auto fail = [&] {
        std::fclose(out);
        std::error_code ec;
        std::filesystem::remove(partial, ec);
        return false;
    };
    if (!WriteAll(out, table.data(), nTableBytes))
        return fail();
    static const uint8_t zeros[8] = {};
    uint64_t nData = 0;
    uint32_t nextBlock = 0;
    for (uint64_t done = 0; done < nElements;) {
        const uint64_t n = std::min(nElements - done, kChunkElements);
        if (!ReadAll(source, chunk.data(), n * sizeof(E)) || !Pack(n, chunk.data(), false, 0, 0))
            return fail();
        const uint64_t chunkTable = kHeaderBytes + 8ull * m_nBlocks;
        const uint64_t blockBytes = m_nImageSize - chunkTable;
        for (uint32_t b = 0; b < m_nBlocks; ++b)
            PutU64(table.data() + kHeaderBytes + 8ull * nextBlock++, BlockOffset(b) - chunkTable + nTableBytes + nData);
        // Each chunk's data is followed by 8 zero bytes.
        if (!WriteAll(out, m_pImage.get() + chunkTable, blockBytes) || !WriteAll(out, zeros, 8))
            return fail();
        nData += blockBytes + 8;
        done += n;
    }
    WriteHeader(table.data(), 0, nElements, B);
    PutU64(table.data(), (nTableBytes + nData) | (m_bPlainDictionary ? kPlainDictionaryBit : 0));
    PutU16(table.data() + 24, flags);
    if (std::fseek(out, 0, SEEK_SET) != 0 || !WriteAll(out, table.data(), nTableBytes) || std::fflush(out) != 0 ||
        fsync(fileno(out)) != 0)
        return fail();
    if (std::fclose(out) != 0) {
        std::error_code ec;
        std::filesystem::remove(partial, ec);
        return false;
    }
    std::error_code ec;
    std::filesystem::rename(partial, target, ec);
    if (ec) {
        std::filesystem::remove(partial, ec);
        return false;
    }
    return true;
}

template <class E, uint32_t B, uint32_t S, bool L>
void CRandomAccessLZWBuffer<E, B, S, L>::SetHeaderField(uint32_t value)
{
    if (m_pImage)
        PutU32(m_pImage.get() + 20, value);
}

template <class E, uint32_t B, uint32_t S, bool L>
uint32_t CRandomAccessLZWBuffer<E, B, S, L>::GetHeaderField() const
{
    return m_pImage ? GetU32(m_pImage.get() + 20) : 0;
}

template class CRandomAccessLZWBuffer<uint8_t, 8192, 8, true>;
template class CRandomAccessLZWBuffer<uint8_t, 16384, 8, true>;
template class CRandomAccessLZWBuffer<uint16_t, 8192, 8, true>;
template class CRandomAccessLZWBuffer<uint16_t, 16384, 8, true>;
template class CRandomAccessLZWBuffer<uint8_t, 16384, 1, false>;
template class CRandomAccessLZWBuffer<uint16_t, 16384, 1, false>;

} // namespace RandomAccessLZWBuffer
