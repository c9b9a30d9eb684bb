// A table's storage modes answer alike: in memory, from its file, as the
// simple image, packed (in memory and read from disk) and from the LZ4 copy;
// and the queue of a 2-bit generation's details file.

#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <fstream>

#include "endgame/RandomAccessLZWBuffer.h"
#include "platform/MessageBox.h"
#include "registers/Lz4Codec.h"
#include "TableTestSupport.h"

using namespace table_tests;
using namespace RandomAccessLZWBuffer;

namespace {

std::unique_ptr<TGlobalRegister> Fresh(const char* type)
{
    return std::make_unique<TGlobalRegister>(TypeNumberOfLetters(type));
}

TEST(TableStorage, EveryModeAnswersAlike)
{
    TDataFolder folder("modes");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    // A position not generated reads as unknown in every mode.
    std::vector<uint8_t> table = FileBytes(A);
    ASSERT_EQ(table.size(), 40960u);
    table[1000] = TABLE_NOT_GENERATED;
    WriteBytes(A, table);
    platform::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return platform::IDYES; });

    std::vector<std::unique_ptr<TGlobalRegister>> modes;
    modes.push_back(Fresh("R"));
    ASSERT_TRUE(modes.back()->LoadPlainFile(A, true));
    modes.push_back(Fresh("R"));
    modes.back()->m_pDiskFile = std::fopen(A.c_str(), "rb");
    ASSERT_TRUE(modes.back()->HasOpenFile());
    // The simple run-length image, written from the plain table.
    {
        auto plain = Fresh("R");
        ASSERT_TRUE(plain->LoadPlainFile(A, true));
        ASSERT_TRUE(plain->PackSimple(A));
    }
    modes.push_back(Fresh("R"));
    ASSERT_TRUE(modes.back()->LoadSimpleImage(A + ".packed.lz4"));
    EXPECT_EQ(modes.back()->m_nStorage, TTableStorage::SimpleImage);
    // The packed image, in memory and with its blocks read from disk.
    {
        CLZWPacker8 packer;
        std::FILE* source = std::fopen(A.c_str(), "rb");
        ASSERT_TRUE(packer.PackFile(A + ".packed.lzw", source, table.size(), 0));
        std::fclose(source);
    }
    for (bool bDisk : {false, true}) {
        modes.push_back(Fresh("R"));
        ASSERT_TRUE(modes.back()->LoadPackedFile(A + ".packed.lzw", bDisk, true));
        EXPECT_EQ(modes.back()->GetPackedBuffer()->IsDiskAccess(), bDisk);
    }
    ASSERT_TRUE(WritePackedImage(table.data(), table.size(), A + ".lz4"));
    modes.push_back(Fresh("R"));
    ASSERT_TRUE(modes.back()->LoadLz4File(A + ".lz4"));
    platform::SetMessageBoxHandler({});

    uint64_t mates = 0;
    for (uint64_t i = 0; i < table.size(); ++i) {
        const uint16_t expected = table[i] == 255 ? TABLE_NO_ANSWER : table[i] == 0 ? 0 : 2 * table[i] - 1;
        if (i == 0)
            continue; // the flags byte
        mates += expected != 0;
        for (size_t m = 0; m < modes.size(); ++m) {
            // Packed reads decode their block up to the index: a sample will do.
            if (modes[m]->GetPackedBuffer() && i % 7 != 0 && i != 1000)
                continue;
            ASSERT_EQ(modes[m]->IsMateByIndexValue(i), expected) << "mode " << m << " index " << i;
        }
    }
    EXPECT_GT(mates, 10000u);
    EXPECT_EQ(modes[0]->IsMateByIndexValue(1000), TABLE_NO_ANSWER);
    // A simple image cannot hold values that read as run markers.
    table[2000] = 130;
    auto marked = Fresh("R");
    marked->AttachPlainData(std::unique_ptr<uint8_t[]>(new uint8_t[table.size()]), table.size());
    std::copy(table.begin(), table.end(), marked->PlainData());
    EXPECT_FALSE(marked->PackSimple(folder.Precalc("marked.precalc")));
}

// Two-byte tables: 255 is a mate in 255 moves (509 plies), in memory, from
// disk and packed; a read past the end of a file is unknown.
TEST(TableStorage, TwoByteEntriesAndShortFiles)
{
    TDataFolder folder("wide");
    const uint64_t n = 40960;
    std::vector<uint8_t> bytes(2 * n, 0);
    bytes[2 * 5] = 255;
    bytes[2 * 6] = 0x2C; // 300
    bytes[2 * 6 + 1] = 0x01;
    const std::string name = (folder.Dir() / "wide.precalc").string();
    WriteBytes(name, bytes);

    auto memory = Fresh("Q");
    memory->m_nElementSize = 2;
    memory->AttachPlainData(std::unique_ptr<uint8_t[]>(new uint8_t[bytes.size()]), bytes.size());
    std::copy(bytes.begin(), bytes.end(), memory->PlainData());
    auto disk = Fresh("Q");
    disk->m_nElementSize = 2;
    disk->m_pDiskFile = std::fopen(name.c_str(), "rb");
    auto packed = Fresh("Q");
    {
        CLZWPacker16 packer;
        std::FILE* source = std::fopen(name.c_str(), "rb");
        ASSERT_TRUE(packer.PackFile(name + ".packed.lzw", source, n, TABLE_FLAG_TWO_BYTES));
        std::fclose(source);
        auto buffer = std::make_unique<CLZWBuffer16x16384>(true);
        ASSERT_TRUE(buffer->Load(name + ".packed.lzw", false, TABLE_FLAG_TWO_BYTES));
        packed->m_pPacked = std::move(buffer);
        packed->m_nStorage = TTableStorage::Packed;
    }
    for (TGlobalRegister* reg : {memory.get(), disk.get(), packed.get()}) {
        EXPECT_EQ(reg->IsMateByIndexValue(5), 509);
        EXPECT_EQ(reg->IsMateByIndexValue(6), 599);
        EXPECT_EQ(reg->IsMateByIndexValue(7), 0);
    }
    // A file cut short: the indexes past its end have no answer.
    std::filesystem::resize_file(name, 20);
    EXPECT_EQ(disk->IsMateByIndexValue(9), 0);
    EXPECT_EQ(disk->IsMateByIndexValue(10), TABLE_NO_ANSWER);
    EXPECT_EQ(disk->IsMateByIndexValue(n - 1), TABLE_NO_ANSWER);
}

// A one-byte table that still holds 255 (a position not generated) is said
// to be unfinished, once for its type; a two-byte table is not scanned: its
// entries hold 255 in a byte for a mate of 255 moves or one above 255.
TEST(TableStorage, OnlyAOneByteTableHoldingAnUnknownIsSaidToBeUnfinished)
{
    TDataFolder folder("unfinished");
    std::vector<std::string> told;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        told.push_back(text);
        return platform::IDOK;
    });
    const uint64_t n = Fresh("B")->GetElementCount();
    std::vector<uint8_t> narrow(n, 0);
    narrow[n / 2] = TABLE_NOT_GENERATED;
    const std::string B = (folder.Dir() / "narrow.precalc").string();
    WriteBytes(B, narrow);
    ASSERT_TRUE(Fresh("B")->LoadPlainFile(B, false));
    ASSERT_TRUE(Fresh("B")->LoadPlainFile(B, false));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0], "Dane dla pozycji typu B wyglądają na nie do końca wygenerowane.");
    ASSERT_TRUE(Fresh("B")->LoadPlainFile(B, true)) << "a tool reads it without a word";
    EXPECT_EQ(told.size(), 1u);

    told.clear();
    auto wide = Fresh("N");
    wide->m_nElementSize = 2;
    std::vector<uint8_t> bytes(2 * wide->GetElementCount(), 0);
    bytes[2 * 5] = 255;      // mate in 255
    bytes[2 * 6] = 0xFF;     // 511
    bytes[2 * 6 + 1] = 0x01;
    const std::string N = (folder.Dir() / "wide.precalc").string();
    WriteBytes(N, bytes);
    ASSERT_TRUE(wide->LoadPlainFile(N, false));
    EXPECT_TRUE(told.empty()) << told[0];
    platform::SetMessageBoxHandler({});
}

// The details file of a 2-bit generation: values are queued, and the call
// after 16384 queued ones writes them all before it queues its own.
TEST(TableStorage, TheDetailsQueueWritesInBatches)
{
    TDataFolder folder("details");
    auto reg = Fresh("R");
    const std::string name = (folder.Dir() / "R.precalc.details").string();
    ASSERT_NE(reg->OpenGenerationFile(name, reg->GetElementCount()), nullptr);
    EXPECT_EQ(FileBytes(name).size(), reg->GetElementCount());
    for (uint64_t i = 0; i < 16384; ++i)
        ASSERT_TRUE(SetBitData(*reg, i + 1, static_cast<uint16_t>(1 + i % 200)));
    std::fflush(reg->m_pGenFile);
    EXPECT_EQ(FileBytes(name)[1], 0); // only queued
    ASSERT_TRUE(SetBitData(*reg, 20000, 77));
    std::fflush(reg->m_pGenFile);
    auto written = FileBytes(name);
    EXPECT_EQ(written[1], 1);
    EXPECT_EQ(written[16384], 1 + 16383 % 200);
    EXPECT_EQ(written[20000], 0);
    ASSERT_TRUE(reg->WritePendingValues(false));
    std::fflush(reg->m_pGenFile);
    EXPECT_EQ(FileBytes(name)[20000], 77);
    // A file that is there is opened as it is.
    reg->Free();
    ASSERT_NE(reg->OpenGenerationFile(name, reg->GetElementCount()), nullptr);
    EXPECT_EQ(FileBytes(name)[20000], 77);
}

} // namespace

namespace {

uint64_t GetLE(const std::vector<uint8_t>& b, size_t at, int n)
{
    uint64_t v = 0;
    for (int i = n - 1; i >= 0; --i)
        v = (v << 8) | b[at + i];
    return v;
}

// The buckets of a bucket file, each given back its 16-byte container header
// and decoded.
std::vector<uint8_t> UnpackBuckets(const std::vector<uint8_t>& file, uint64_t nBytes)
{
    const uint64_t B = (nBytes - 1) / 16777216 + 1;
    std::vector<uint8_t> out;
    for (uint64_t b = 0; b < B; ++b) {
        const size_t from = GetLE(file, 32 + 8 * b, 8);
        const size_t to = b + 1 < B ? GetLE(file, 32 + 8 * (b + 1), 8) : file.size();
        const size_t n = std::min<uint64_t>(nBytes - out.size(), 16777216);
        std::vector<uint8_t> container(16 + to - from);
        std::memcpy(container.data(), "LZ4e", 4);
        for (int i = 0; i < 4; ++i) {
            container[4 + i] = static_cast<uint8_t>(n >> (8 * i));
            container[8 + i] = static_cast<uint8_t>(container.size() >> (8 * i));
        }
        std::memcpy(container.data() + 16, file.data() + from, to - from);
        uint8_t* p = nullptr;
        size_t got = 0;
        if (!LZ4Block::Decode(container.data(), container.size(), &p, got) || got != n)
            return {};
        out.insert(out.end(), p, p + got);
        std::free(p);
    }
    return out;
}

} // namespace

// A table file packed into 16 MiB buckets reads back byte for byte: the
// header, the offsets, each bucket alone; two-byte tables pack all their bytes.
TEST(TableStorage, BucketFileReadsBackWhole)
{
    TDataFolder folder("buckets");
    struct TCase {
        uint64_t count;
        uint16_t flags;
    } cases[] = {{16777216 + 1000, 0}, {8388608 + 7, TABLE_FLAG_TWO_BYTES | TABLE_FLAG_COMBINATIONS}};
    for (const TCase& c : cases) {
        const uint64_t nBytes = c.count * ((c.flags & TABLE_FLAG_TWO_BYTES) ? 2 : 1);
        std::vector<uint8_t> table(nBytes);
        for (uint64_t i = 0; i < nBytes; ++i)
            table[i] = static_cast<uint8_t>((i * 2654435761u) >> 29 & (i % 5 ? 0x3 : 0x7F));
        const std::string source = (folder.Dir() / "T.precalc").string();
        const std::string packed = (folder.Dir() / "T.precalc.packed.lz4").string();
        WriteBytes(source, table);
        std::FILE* f = std::fopen(source.c_str(), "rb");
        ASSERT_TRUE(f);
        ASSERT_TRUE(PackFileToLz4eBuckets(packed, f, c.count, c.flags));
        std::fclose(f);
        const std::vector<uint8_t> file = FileBytes(packed);
        ASSERT_GT(file.size(), 48u);
        EXPECT_EQ(GetLE(file, 0, 8), file.size() - 8 * 2) << "32 + the buckets' bytes";
        EXPECT_EQ(GetLE(file, 8, 8), c.count);
        EXPECT_EQ(GetLE(file, 16, 4), 16777216u);
        EXPECT_EQ(GetLE(file, 24, 2), c.flags);
        EXPECT_EQ(std::string(file.begin() + 28, file.begin() + 32), "LZ4e");
        EXPECT_EQ(GetLE(file, 32, 8), 48u) << "the first bucket follows the two offsets";
        EXPECT_TRUE(UnpackBuckets(file, nBytes) == table);
        std::ifstream log(packed + ".log");
        std::string line;
        std::getline(log, line);
        EXPECT_EQ(line.rfind("Compressed bucket 1. Packed " + std::to_string(nBytes) + " of " + std::to_string(nBytes) + " (100%)", 0), 0u)
            << line;
    }
    // A source shorter than its count leaves no file.
    const std::string source = (folder.Dir() / "S.precalc").string();
    const std::string packed = (folder.Dir() / "S.precalc.packed.lz4").string();
    WriteBytes(source, std::vector<uint8_t>(1000, 0));
    std::FILE* f = std::fopen(source.c_str(), "rb");
    ASSERT_TRUE(f);
    EXPECT_FALSE(PackFileToLz4eBuckets(packed, f, 2000, 0));
    std::fclose(f);
    EXPECT_FALSE(std::filesystem::exists(packed));
}
