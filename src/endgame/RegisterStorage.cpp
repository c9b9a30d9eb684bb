// A register's data in its storage modes: look-ups and stores, the details
// file of a 2-bit generation with its queue of pending values, and the names
// of the type's files.

#include "endgame/GlobalRegister.h"

#include <atomic>
#include <cerrno>
#include <cstring>
#include <filesystem>
#include <map>
#include <mutex>
#include <unistd.h>

#include "endgame/RandomAccessLZWBuffer.h"
#include "endgame/TableType.h"
#include "platform/FileQueries.h"
#include "platform/ProgramDirectory.h"
#include "platform/SafeFile.h"
#include "settings/Options.h"

namespace {

constexpr uint32_t STORED_UNREADABLE = 0xFFFFFFFF;
constexpr size_t PENDING_CAPACITY = 16384;
constexpr uint32_t SIMPLE_BLOCK = 2048;

uint32_t GetU32(const uint8_t* p)
{
    return static_cast<uint32_t>(p[0]) | static_cast<uint32_t>(p[1]) << 8 | static_cast<uint32_t>(p[2]) << 16 |
           static_cast<uint32_t>(p[3]) << 24;
}

const char* KindSuffix(TTableFileKind kind)
{
    switch (kind) {
    case TTableFileKind::Lz4: return ".lz4";
    case TTableFileKind::PackedLzw: return ".packed.lzw";
    case TTableFileKind::PackedLz4: return ".packed.lz4";
    default: return "";
    }
}

bool EndsWith(const std::string& s, const std::string& suffix)
{
    return s.size() >= suffix.size() && s.compare(s.size() - suffix.size(), suffix.size(), suffix) == 0;
}

} // namespace

platform::TCriticalSection& TwoBitWriteLock()
{
    static platform::TCriticalSection lock(4000);
    return lock;
}

TGlobalRegister::TGlobalRegister()
{
    SetUpLetters();
    ComputeStrides();
}

TGlobalRegister::TGlobalRegister(uint64_t typeNumber) : m_nTypeNumber(typeNumber)
{
    m_sType = PositionTypeNumberToText(typeNumber);
    SetUpLetters();
    // Six men and more are generated in 2-bit mode.
    m_b2Bit = m_nLetters >= 4;
    ComputeStrides();
}

TGlobalRegister::~TGlobalRegister()
{
    Free();
}

void TGlobalRegister::Free()
{
    if (m_pDiskFile)
        std::fclose(m_pDiskFile);
    if (m_pGenFile)
        std::fclose(m_pGenFile);
    m_pDiskFile = m_pGenFile = nullptr;
    m_bTwoBitLengths = 0;
    m_pData.reset();
    m_nDataBytes = 0;
    m_pPacked.reset();
    m_nStorage = TTableStorage::Plain;
    m_nSimpleSize = 0;
    m_vPendingIndex.clear();
    m_vPendingValue.clear();
    m_vFlushIndex.clear();
    m_vFlushValue.clear();
}

void TGlobalRegister::AttachPlainData(std::unique_ptr<uint8_t[]> data, uint64_t nBytes)
{
    m_pData = std::move(data);
    m_nDataBytes = m_pData ? nBytes : 0;
    m_nStorage = TTableStorage::Plain;
}

bool TGlobalRegister::AttachSimpleImage(std::unique_ptr<uint8_t[]> image, uint32_t nSize)
{
    if (!image || nSize < 8 || GetU32(image.get()) != nSize)
        return false;
    const uint32_t blocks = GetU32(image.get() + 4);
    if (m_nElementCount == 0 || blocks != (m_nElementCount - 1) / SIMPLE_BLOCK + 1 || 8 + 4ull * blocks > nSize)
        return false;
    const uint64_t codes = nSize - 8 - 4ull * blocks;
    for (uint32_t b = 0; b < blocks; ++b)
        if (GetU32(image.get() + 8 + 4 * b) >= codes)
            return false;
    m_pData = std::move(image);
    m_nDataBytes = nSize;
    m_nSimpleSize = nSize;
    m_nStorage = TTableStorage::SimpleImage;
    m_b2Bit = 0;
    return true;
}

std::string TGlobalRegister::GetFileName(TTableFileKind kind, bool bDetails, bool bExtraPath) const
{
    const std::filesystem::path start = platform::GetProgramDirectory();
    const std::string suffix = KindSuffix(kind);
    if (!m_sFileName.empty()) {
        const std::string name = (start / m_sFileName).string();
        if (kind == TTableFileKind::Plain || EndsWith(name, suffix))
            return name;
        return name + "_SKIPTHIS"; // names no file: the caller skips this kind
    }
    std::filesystem::path folder;
    if (IsCustom()) {
        // The tables of the game with Black's passes keep a folder of their
        // own: a type's name alone does not tell the two games apart.
        const std::filesystem::path custom = m_bBlackPasses ? start / "CustomPrecalc" / "BlackPasses" : start / "CustomPrecalc";
        return (custom / (MakeFileSafePattern(m_sType) + ".precalc" + (bDetails ? ".details" : "") + suffix)).string();
    }
    if (bExtraPath) {
        if (PrecalcPath.empty())
            return "";
        folder = PrecalcPath;
    } else {
        folder = start / "Precalc";
    }
    const std::filesystem::path sub =
        folder / (std::to_string(GetPieceCount()) + "pieces" + (m_bHasPawns ? "+pawns" : "-pawns"));
    if (platform::IsDirectoryCached(sub))
        folder = sub;
    return (folder / (MakeFileSafePattern(m_sType) + ".precalc" + (bDetails ? ".details" : "") + suffix)).string();
}

uint32_t TGlobalRegister::SimpleImageValue(uint64_t index) const
{
    const uint8_t* image = m_pData.get();
    const uint32_t blocks = GetU32(image + 4);
    const uint64_t block = index / SIMPLE_BLOCK;
    if (block >= blocks)
        return STORED_UNREADABLE;
    const uint8_t* codes = image + 8 + 4ull * blocks;
    const uint8_t* end = image + m_nSimpleSize;
    const uint8_t* p = codes + GetU32(image + 8 + 4 * block);
    const uint64_t t = index % SIMPLE_BLOCK;
    uint64_t count = 0;
    uint32_t value = 0;
    for (; p < end; ++p) {
        const uint8_t b = *p;
        if (b >= 128 && b <= 254)
            count += b - 128;
        else
            value = b;
        if (count >= t)
            return value;
        ++count;
    }
    return STORED_UNREADABLE;
}

uint32_t TGlobalRegister::GetStoredValue(uint64_t index) const
{
    if (index >= m_nElementCount && !m_b2Bit)
        return STORED_UNREADABLE;
    if (m_pDiskFile) {
        uint8_t bytes[2] = {};
        const off_t at = static_cast<off_t>(index * m_nElementSize);
        if (::pread(fileno(m_pDiskFile), bytes, m_nElementSize, at) != static_cast<ssize_t>(m_nElementSize))
            return STORED_UNREADABLE;
        return m_nElementSize == 2 ? static_cast<uint32_t>(bytes[0] | bytes[1] << 8) : bytes[0];
    }
    if (m_b2Bit) {
        if (index / 4 >= m_nDataBytes)
            return STORED_UNREADABLE;
        const uint8_t byte = std::atomic_ref<uint8_t>(m_pData[index / 4]).load(std::memory_order_relaxed);
        const uint8_t bits = (byte >> (2 * (index % 4))) & 3;
        return m_bTwoBitLengths ? TwoBitStoredValue(index, bits) : bits;
    }
    switch (m_nStorage) {
    case TTableStorage::Plain:
        if ((index + 1) * m_nElementSize > m_nDataBytes)
            return STORED_UNREADABLE;
        if (m_nElementSize == 2)
            return std::atomic_ref<uint16_t>(reinterpret_cast<uint16_t*>(m_pData.get())[index]).load(std::memory_order_relaxed);
        return std::atomic_ref<uint8_t>(m_pData[index]).load(std::memory_order_relaxed);
    case TTableStorage::SimpleImage:
        return SimpleImageValue(index);
    case TTableStorage::Packed:
        return m_pPacked ? m_pPacked->Get(index, false) : STORED_UNREADABLE;
    }
    throw std::string("Unknown random access buffer in TGlobalRegister::IsMateByIndex()");
}

uint32_t TGlobalRegister::TwoBitStoredValue(uint64_t index, uint8_t bits) const
{
    if (index >= m_nElementCount || !m_pGenFile)
        return STORED_UNREADABLE;
    uint8_t bytes[2] = {};
    const off_t at = static_cast<off_t>(index * m_nElementSize);
    if (::pread(fileno(m_pGenFile), bytes, m_nElementSize, at) != static_cast<ssize_t>(m_nElementSize))
        return STORED_UNREADABLE;
    const uint32_t v = m_nElementSize == 2 ? static_cast<uint32_t>(bytes[0] | bytes[1] << 8) : bytes[0];
    // The generation sets the mate bit of each length it records: a bit and
    // a length that disagree are of two tables, and answer nothing.  A 2-bit
    // file is a generation still under way, so a clear bit is a position not
    // settled yet, never a position without a mate.
    if ((bits & 1) == 0 || v == 0)
        return STORED_UNREADABLE;
    return v;
}

uint16_t TGlobalRegister::PliesOfStored(uint32_t v) const
{
    if (v == STORED_UNREADABLE)
        return TABLE_NO_ANSWER;
    if (m_b2Bit && !m_pDiskFile && !m_bTwoBitLengths)
        return static_cast<uint16_t>(v);
    if (m_nStorage == TTableStorage::Packed && !m_pDiskFile) {
        const int16_t s = static_cast<int16_t>(v);
        if (s == 255)
            return m_pPacked->GetElementSize() == 8 ? TABLE_NO_ANSWER : 509;
        return s <= 0 ? static_cast<uint16_t>(s) : static_cast<uint16_t>(2 * s - 1);
    }
    if (v == 0)
        return 0;
    if (m_nElementSize == 1 && v == TABLE_NOT_GENERATED)
        return TABLE_NO_ANSWER;
    return static_cast<uint16_t>(2 * v - 1);
}

uint16_t TGlobalRegister::IsMateByIndexValue(uint64_t index) const
{
    return PliesOfStored(GetStoredValue(index));
}

uint16_t TGlobalRegister::IsMateByIndex(const TChessboard& node) const
{
    uint64_t index = 0;
    if (!IndexOfBoard(node, index))
        return TABLE_NO_ANSWER;
    return IsMateByIndexValue(index);
}

void TGlobalRegister::SetMateByIndex(uint64_t index, int16_t value)
{
    if (m_b2Bit) {
        if (index / 4 >= m_nDataBytes)
            return;
        std::lock_guard lock(TwoBitWriteLock());
        std::atomic_ref<uint8_t>(m_pData[index / 4])
            .fetch_or(static_cast<uint8_t>((value & 3) << (2 * (index % 4))), std::memory_order_relaxed);
        return;
    }
    if (m_pPacked) {
        m_pPacked->Update(index, static_cast<uint16_t>(value)); // packed tables refuse: throws
        return;
    }
    if ((index + 1) * m_nElementSize > m_nDataBytes)
        return;
    if (m_nElementSize == 2)
        std::atomic_ref<uint16_t>(reinterpret_cast<uint16_t*>(m_pData.get())[index])
            .store(static_cast<uint16_t>(value), std::memory_order_relaxed);
    else
        std::atomic_ref<uint8_t>(m_pData[index]).store(static_cast<uint8_t>(value), std::memory_order_relaxed);
}

uint64_t TGlobalRegister::GetMemoryUsed() const
{
    if (m_pPacked)
        return m_pPacked->GetMemoryUsed();
    return m_nDataBytes;
}

std::FILE* TGlobalRegister::OpenGenerationFile(const std::string& fileName, uint64_t nBytes)
{
    try {
        for (auto* v : {&m_vPendingIndex, &m_vFlushIndex})
            v->reserve(PENDING_CAPACITY);
        for (auto* v : {&m_vPendingValue, &m_vFlushValue})
            v->reserve(PENDING_CAPACITY);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    // An existing file is taken up where it was left; a new one is filled.
    std::FILE* file = platform::OpenStreamForWriting(fileName, platform::EWriteOpen::Create);
    if (!file && errno == EEXIST) {
        file = platform::OpenStreamForWriting(fileName, platform::EWriteOpen::Update);
        if (!file)
            return nullptr;
    } else if (file) {
        std::vector<uint8_t> zeros(std::min<uint64_t>(nBytes, 1 << 20), 0);
        for (uint64_t left = nBytes; left > 0;) {
            const size_t n = static_cast<size_t>(std::min<uint64_t>(left, zeros.size()));
            if (std::fwrite(zeros.data(), 1, n, file) != n) {
                std::fclose(file);
                std::remove(fileName.c_str());
                return nullptr;
            }
            left -= n;
        }
        if (std::fflush(file) != 0) {
            std::fclose(file);
            std::remove(fileName.c_str());
            return nullptr;
        }
    } else {
        return nullptr;
    }
    if (m_pGenFile)
        std::fclose(m_pGenFile);
    m_pGenFile = file;
    m_nGenFilePos = 0;
    std::rewind(file);
    return file;
}

bool TGlobalRegister::WritePendingValues(bool bFlushBatch)
{
    const std::vector<uint64_t>& indexes = bFlushBatch ? m_vFlushIndex : m_vPendingIndex;
    const std::vector<uint16_t>& values = bFlushBatch ? m_vFlushValue : m_vPendingValue;
    if (!m_pGenFile)
        return indexes.empty();
    for (size_t k = 0; k < indexes.size(); ++k) {
        const uint64_t at = indexes[k] * m_nElementSize;
        if (at != m_nGenFilePos && fseeko(m_pGenFile, static_cast<off_t>(at), SEEK_SET) != 0)
            return false;
        const uint8_t bytes[2] = {static_cast<uint8_t>(values[k]), static_cast<uint8_t>(values[k] >> 8)};
        if (std::fwrite(bytes, 1, m_nElementSize, m_pGenFile) != m_nElementSize)
            return false;
        m_nGenFilePos = at + m_nElementSize;
    }
    return true;
}

bool SetBitData(TGlobalRegister& reg, uint64_t index, uint16_t value)
{
    for (;;) {
        std::unique_lock pending(reg.m_csPending);
        if (reg.m_vPendingIndex.size() < PENDING_CAPACITY) {
            reg.m_vPendingIndex.push_back(index);
            reg.m_vPendingValue.push_back(value);
            return true;
        }
        // The queue is full: hand it to the writer and let others queue on.
        std::lock_guard flush(reg.m_csFlush);
        reg.m_vFlushIndex.swap(reg.m_vPendingIndex);
        reg.m_vFlushValue.swap(reg.m_vPendingValue);
        reg.m_vPendingIndex.clear();
        reg.m_vPendingValue.clear();
        pending.unlock();
        if (!reg.WritePendingValues(true))
            return false;
    }
}
