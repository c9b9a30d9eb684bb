// The packed copies of a table: the simple run-length image and the LZ4e
// container it is written in.

#include "endgame/GlobalRegister.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <memory>
#include <new>
#include <vector>

#include <unistd.h>

#include "platform/LogFile.h"
#include "platform/MessageBox.h"
#include "platform/SafeFile.h"
#include "registers/Lz4Codec.h"
#include "settings/LangText.h"

namespace {

constexpr uint32_t SIMPLE_BLOCK = 2048;

void PutU32(std::vector<uint8_t>& out, size_t at, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

void PutU64(std::vector<uint8_t>& out, size_t at, uint64_t v)
{
    for (int i = 0; i < 8; ++i)
        out[at + i] = static_cast<uint8_t>(v >> (8 * i));
}

constexpr uint64_t BUCKET_BYTES = 16777216;

// The one-line log beside a bucket file, rewritten after each bucket.
void WriteBucketLog(const std::string& packedName, uint64_t bucket, uint64_t done, uint64_t total, uint64_t packed)
{
    std::FILE* log = platform::OpenLogFile(packedName + ".log", false);
    if (!log)
        return;
    std::fprintf(log, "Compressed bucket %llu. Packed %llu of %llu (%llu%%). Compression ratio %0.1f%%\n",
                 static_cast<unsigned long long>(bucket), static_cast<unsigned long long>(done),
                 static_cast<unsigned long long>(total), static_cast<unsigned long long>(total ? done * 100 / total : 100),
                 done ? static_cast<double>(packed) * 100.0 / static_cast<double>(done) : 0.0);
    std::fclose(log);
}

} // namespace

bool MakePackedFileName(const std::string& name, bool bLzw, std::string& out)
{
    std::string base = name;
    if (base.find(".LZ4") != std::string::npos) {
        const size_t dot = base.find('.');
        if (dot == std::string::npos)
            return false;
        base.resize(dot);
    }
    out = base + (bLzw ? ".packed.lzw" : ".packed.lz4");
    return true;
}

bool WritePackedImage(const uint8_t* pImage, size_t nSize, const std::string& fileName)
{
    uint8_t* pContainer = nullptr;
    size_t nContainer = 0;
    if (!Lz4eCompress(pImage, nSize, &pContainer, nContainer))
        return false;
    platform::TSafeFileWriter writer;
    const bool bOk = writer.Open(fileName) && writer.Write(pContainer, nContainer) && writer.Commit();
    std::free(pContainer);
    return bOk;
}

bool PackFileToLz4eBuckets(const std::string& packedName, std::FILE* source, uint64_t count, uint16_t flags)
{
    // The count is of elements: a two-byte table packs twice its count in bytes.
    const uint64_t total = count * ((flags & TABLE_FLAG_TWO_BYTES) ? 2 : 1);
    if (!source || total == 0)
        return false;
    const uint64_t B = (total - 1) / BUCKET_BYTES + 1;
    const size_t head = static_cast<size_t>(32 + 8 * B);
    // The work area holds the compressor's worst case of a whole bucket.
    const size_t nWork = std::max(Lz4WorstCaseSize(BUCKET_BYTES), head);
    std::unique_ptr<uint8_t[]> bucket(new (std::nothrow) uint8_t[BUCKET_BYTES]);
    uint8_t* pWork = static_cast<uint8_t*>(std::malloc(nWork));
    // Built under a temporary name, the file takes its own once complete.
    std::filesystem::path temp;
    std::FILE* f = bucket && pWork ? platform::CreateTemporaryStream(packedName, temp) : nullptr;
    std::vector<uint8_t> header(head, 0);
    bool bOk = f && std::fwrite(header.data(), 1, head, f) == head;
    uint64_t done = 0, packed = 0;
    for (uint64_t b = 0; bOk && b < B; ++b) {
        const size_t n = static_cast<size_t>(std::min(total - done, BUCKET_BYTES));
        size_t nOut = nWork;
        bOk = std::fread(bucket.get(), 1, n, source) == n && Lz4eCompressNoShrink(bucket.get(), n, &pWork, nOut) &&
              nOut >= LZ4_SINGLE_HEADER_SIZE;
        if (!bOk)
            break;
        const size_t body = nOut - LZ4_SINGLE_HEADER_SIZE;
        PutU64(header, static_cast<size_t>(32 + 8 * b), head + packed);
        bOk = std::fwrite(pWork + LZ4_SINGLE_HEADER_SIZE, 1, body, f) == body;
        done += n;
        packed += body;
        WriteBucketLog(packedName, b, done, total, packed);
    }
    if (bOk) {
        PutU64(header, 0, 32 + packed);
        PutU64(header, 8, count);
        PutU32(header, 16, static_cast<uint32_t>(BUCKET_BYTES));
        header[24] = static_cast<uint8_t>(flags);
        header[25] = static_cast<uint8_t>(flags >> 8);
        std::memcpy(header.data() + 28, "LZ4e", 4);
        bOk = std::fseek(f, 0, SEEK_SET) == 0 && std::fwrite(header.data(), 1, head, f) == head &&
              std::fflush(f) == 0 && ::fsync(fileno(f)) == 0;
    }
    if (f)
        bOk = std::fclose(f) == 0 && bOk;
    std::free(pWork);
    if (bOk)
        bOk = std::rename(temp.c_str(), packedName.c_str()) == 0;
    if (!bOk && f)
        std::remove(temp.c_str());
    return bOk;
}

bool TGlobalRegister::PackSimple(const std::string& fileName)
{
    const uint64_t n = m_nElementCount;
    if (m_nElementSize != 1 || m_b2Bit || m_nStorage != TTableStorage::Plain)
        return false;
    if (!m_pData && m_pDiskFile) {
        std::unique_ptr<uint8_t[]> data(new (std::nothrow) uint8_t[n]);
        if (!data) {
            platform::ShowMessageBox("Not enough memory", CaptionErrorText(), platform::MB_OK | platform::MB_ICONERROR);
            return false;
        }
        std::rewind(m_pDiskFile);
        if (std::fread(data.get(), 1, n, m_pDiskFile) != n) {
            platform::ShowMessageBox(
                GetLangText("Błąd odczytu danych", "Error reading data from disk", "Error reading data from disk"),
                CaptionErrorText(), platform::MB_OK | platform::MB_ICONERROR);
            return false;
        }
        std::fclose(m_pDiskFile);
        m_pDiskFile = nullptr;
        AttachPlainData(std::move(data), n);
    }
    const uint8_t* values = PlainData();
    if (!values || PlainDataBytes() < n || n == 0)
        return false;
    const uint32_t blocks = static_cast<uint32_t>((n - 1) / SIMPLE_BLOCK + 1);
    std::vector<uint8_t> codes;
    std::vector<uint32_t> offsets(blocks);
    for (uint64_t i = 0; i < n;) {
        if (i % SIMPLE_BLOCK == 0)
            offsets[i / SIMPLE_BLOCK] = static_cast<uint32_t>(codes.size());
        const uint8_t v = values[i];
        if (v >= 128 && v <= 254)
            return false; // such a value would read as a run marker
        codes.push_back(v);
        const uint64_t blockEnd = (i / SIMPLE_BLOCK + 1) * SIMPLE_BLOCK;
        uint64_t j = i + 1;
        while (j < n && j < blockEnd && j - i <= 127 && values[j] == v)
            ++j;
        if (j - i > 1)
            codes.push_back(static_cast<uint8_t>(126 + (j - i)));
        i = j;
    }
    const uint64_t size = 8 + 4ull * blocks + codes.size();
    if (size > 0xFFFFFFFFull)
        return false;
    char question[96];
    std::snprintf(question, sizeof question, "Possible mem.save ratio = %0.2f%%. Continue?",
                  static_cast<double>(size) * 100.0 / static_cast<double>(n));
    if (platform::ShowMessageBox(question, CaptionQuestionText(), platform::MB_YESNO | platform::MB_ICONQUESTION) !=
        platform::IDYES)
        return false;
    std::vector<uint8_t> image(size);
    PutU32(image, 0, static_cast<uint32_t>(size));
    PutU32(image, 4, blocks);
    for (uint32_t b = 0; b < blocks; ++b)
        PutU32(image, 8 + 4ull * b, offsets[b]);
    std::memcpy(image.data() + 8 + 4ull * blocks, codes.data(), codes.size());
    std::string packedName;
    if (!MakePackedFileName(fileName, false, packedName) || !WritePackedImage(image.data(), image.size(), packedName)) {
        platform::ShowMessageBox(GetLangText("Wystąpił błąd", "An error occurred", "An error occurred"),
                                 CaptionInformationText(), platform::MB_OK | platform::MB_ICONINFORMATION);
        return false;
    }
    return true;
}

bool TGlobalRegister::LoadSimpleImage(const std::string& fileName)
{
    std::FILE* f = std::fopen(fileName.c_str(), "rb");
    if (!f)
        return false;
    std::vector<uint8_t> container;
    uint8_t buffer[65536];
    for (size_t got; (got = std::fread(buffer, 1, sizeof buffer, f)) > 0;)
        container.insert(container.end(), buffer, buffer + got);
    std::fclose(f);
    uint8_t* pOut = nullptr;
    size_t nOut = 0;
    if (container.empty() || !LZ4Block::Decode(container.data(), container.size(), &pOut, nOut) || nOut > 0xFFFFFFFFull) {
        std::free(pOut);
        return false;
    }
    std::unique_ptr<uint8_t[]> image(new (std::nothrow) uint8_t[nOut]);
    if (image)
        std::memcpy(image.get(), pOut, nOut);
    std::free(pOut);
    return image && AttachSimpleImage(std::move(image), static_cast<uint32_t>(nOut));
}
