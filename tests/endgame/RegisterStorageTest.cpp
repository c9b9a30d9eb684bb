// A table's storage modes answer alike: in memory, from its file, as the
// simple image, packed (in memory and read from disk) and from the LZ4 copy;
// and the queue of a 2-bit generation's details file.

#include <gtest/gtest.h>

#include <fstream>

#include "endgame/RandomAccessLZWBuffer.h"
#include "platform/MessageBox.h"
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
