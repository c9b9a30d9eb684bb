// The packed tables: the block coder against its fixed dictionaries and
// streams, tables packed and read back element by element (in memory, from
// disk, through a file packed in one go), and damaged files.

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <set>
#include <unistd.h>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <vector>

#include "board/node/ChessException.h"
#include "endgame/RandomAccessLZWBuffer.h"

using namespace RandomAccessLZWBuffer;

namespace {

using TDict8 = TLZWDictionary<uint8_t, 8192>;
using TDict8L = TLZWDictionary<uint8_t, 16384>;
using TDict16 = TLZWDictionary<uint16_t, 8192>;

// The code of an entry of a decoding (code-ordered) dictionary, by its string.
template <class TDict, class E>
int CodeOf(const TDict& d, std::vector<E> s)
{
    for (uint32_t c = 0; c < d.m_nEntries; ++c) {
        const uint32_t off = d.m_Offsets[c];
        if (d.Length(off) == s.size() && std::equal(s.begin(), s.end(), d.String(off)))
            return d.Code(off) == c ? static_cast<int>(c) : -2;
    }
    return -1;
}

template <class TDict>
bool InContentOrder(const TDict& d)
{
    for (uint32_t c = 1; c < d.m_nEntries; ++c) {
        const uint32_t a = d.m_Offsets[c - 1], b = d.m_Offsets[c];
        if (CompareLZWStrings(d.String(a), d.Length(a), d.String(b), d.Length(b)) >= 0)
            return false;
    }
    return true;
}

std::filesystem::path TempFile(const char* name)
{
    return std::filesystem::temp_directory_path() / (std::string("torvale-lzw-") + std::to_string(::getpid()) + name);
}

struct TFileGuard {
    std::filesystem::path path;
    ~TFileGuard()
    {
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
};

} // namespace

TEST(LZWDictionaries, TheFixedEntriesAndTheirCodes)
{
    auto d8 = std::make_unique<TDict8>();
    BuildTemplateDictionary(*d8, uint8_t{0xFF});
    auto code8 = [&](std::vector<uint8_t> s) { return CodeOf(*d8, s); };
    EXPECT_EQ(d8->m_nEntries, 403u);
    EXPECT_EQ(d8->m_nCodeWidth, 9u);
    EXPECT_EQ(d8->m_nPoolLength, 9760u);
    EXPECT_EQ(code8({0}), 0);
    EXPECT_EQ(code8({7}), 13);
    EXPECT_EQ(code8({7, 0xFF}), 14);
    EXPECT_EQ(code8({21}), 41);
    EXPECT_EQ(code8({0xFF}), 275);
    EXPECT_EQ(code8(std::vector<uint8_t>(128, 0xFF)), 402);
    EXPECT_TRUE(InContentOrder(*d8));

    auto d16 = std::make_unique<TDict16>();
    BuildTemplateDictionary(*d16, uint16_t{0xFFFF});
    auto code16 = [&](std::vector<uint16_t> s) { return CodeOf(*d16, s); };
    EXPECT_EQ(d16->m_nEntries, 1172u);
    EXPECT_EQ(d16->m_nCodeWidth, 11u);
    EXPECT_EQ(d16->m_nPoolLength, 11664u);
    EXPECT_EQ(code16({0xFFFF}), 0);
    EXPECT_EQ(code16({0}), 128);
    EXPECT_EQ(code16({3}), 133);
    EXPECT_EQ(code16({3, 0xFFFF}), 134);
    EXPECT_EQ(code16({21}), 169);
    EXPECT_EQ(code16({1023}), 1171);
    EXPECT_TRUE(InContentOrder(*d16));

    BuildPlainDictionary(*d8, 255);
    EXPECT_EQ(d8->m_nEntries, 256u);
    EXPECT_EQ(d8->m_nCodeWidth, 9u);
    BuildPlainDictionary(*d16, 1023);
    EXPECT_EQ(d16->m_nEntries, 1024u);
    EXPECT_EQ(d16->m_nCodeWidth, 11u);
    EXPECT_TRUE(InContentOrder(*d16));
}

TEST(LZWBlocks, StreamsOfKnownBlocks)
{
    auto initial = std::make_unique<TDict8>(), work = std::make_unique<TDict8>();
    BuildTemplateDictionary(*initial, uint8_t{0xFF});
    std::vector<uint8_t> in(8192, 0xFF), out(16384, 0);
    const uint32_t n = PackBlock(*work, *initial, out.data(), out.size(), in.data(), 8192);
    ASSERT_GT(n, 0u);
    // Runs of 128, 129, 130, ... F, each code 9 bits wide.
    uint64_t bits = 0;
    EXPECT_EQ(lzw_detail::GetBits(out.data(), bits, 9), 402u);
    EXPECT_EQ(lzw_detail::GetBits(out.data(), bits, 9), 403u);
    EXPECT_EQ(lzw_detail::GetBits(out.data(), bits, 9), 404u);

    // 5, 5, 5: the second code is the entry the encoder has just added.
    BuildPlainDictionary(*initial, 255);
    const uint8_t fives[3] = {5, 5, 5};
    std::vector<uint8_t> packed(16, 0);
    const uint32_t m = PackBlock(*work, *initial, packed.data(), packed.size(), fives, 3);
    bits = 0;
    EXPECT_EQ(lzw_detail::GetBits(packed.data(), bits, 9), 5u);
    EXPECT_EQ(lzw_detail::GetBits(packed.data(), bits, 9), 256u);
    uint8_t back[3] = {};
    EXPECT_EQ(UnpackBlock(*work, *initial, packed.data(), m, 3, back, 3), 3u);
    EXPECT_EQ(std::vector<uint8_t>(back, back + 3), std::vector<uint8_t>(fives, fives + 3));

    // A single element is a single code.
    EXPECT_EQ(PackBlock(*work, *initial, packed.data(), packed.size(), fives, 1), 2u);

    // Too little room for the stream: no block.
    std::vector<uint8_t> tight(2, 0);
    EXPECT_EQ(PackBlock(*work, *initial, tight.data(), tight.size(), in.data(), 8192), 0u);
}

TEST(LZWBlocks, RandomBytesFillTheDictionary)
{
    auto initial = std::make_unique<TDict8L>(), work = std::make_unique<TDict8L>();
    BuildPlainDictionary(*initial, 255);
    std::mt19937 rng(7);
    std::vector<uint8_t> in(16384), out(65536, 0), back(16384);
    for (uint8_t& b : in)
        b = static_cast<uint8_t>(rng());
    const uint32_t n = PackBlock(*work, *initial, out.data(), out.size(), in.data(), 16384);
    ASSERT_GT(n, 0u);
    EXPECT_EQ(work->m_nEntries, 4096u);
    EXPECT_EQ(work->m_nCodeWidth, 13u);
    EXPECT_EQ(UnpackBlock(*work, *initial, out.data(), n, 16384, back.data(), 16384), 16384u);
    EXPECT_EQ(back, in);
    // Decoding may stop early inside the block.
    EXPECT_LT(UnpackBlock(*work, *initial, out.data(), n, 100, back.data(), 16384), 16384u);
    // A stream cut short ends the decoding inside its bytes.
    EXPECT_LT(UnpackBlock(*work, *initial, out.data(), n / 2, 16384, back.data(), 16384), 16384u);
}

TEST(LZWBlocks, SixteenBitValuesTheDictionariesCanCode)
{
    auto plain = std::make_unique<TDict16>(), tmpl = std::make_unique<TDict16>(), work = std::make_unique<TDict16>();
    BuildPlainDictionary(*plain, 1023);
    BuildTemplateDictionary(*tmpl, uint16_t{0xFFFF});
    std::vector<uint8_t> out(65536, 0);
    const uint16_t big[2] = {3, 1024}, fill[2] = {3, 0xFFFF};
    EXPECT_EQ(PackBlock(*work, *plain, out.data(), out.size(), big, 2), 0u);
    EXPECT_EQ(PackBlock(*work, *tmpl, out.data(), out.size(), big, 2), 0u);
    std::fill(out.begin(), out.end(), 0);
    EXPECT_EQ(PackBlock(*work, *plain, out.data(), out.size(), fill, 2), 0u);
    std::fill(out.begin(), out.end(), 0);
    EXPECT_GT(PackBlock(*work, *tmpl, out.data(), out.size(), fill, 2), 0u);
}

namespace {

// Tables with a mate-length look: mostly small values, runs of not-generated.
template <class E>
std::vector<E> SampleTable(uint64_t n, unsigned seed, bool bWithFill)
{
    std::mt19937 rng(seed);
    std::vector<E> t(n);
    for (uint64_t i = 0; i < n; ++i) {
        const unsigned r = rng() % 16;
        t[i] = bWithFill && r < 5 ? static_cast<E>(~E{0}) : static_cast<E>(r < 10 ? 0 : rng() % 40);
    }
    return t;
}

// Each lookup decodes its block from the start: a sample of elements, with
// both ends of every block, is read one by one; the whole table unpacked.
template <class TBuffer, class E>
void ExpectEveryElement(TBuffer& buffer, const std::vector<E>& table)
{
    const uint64_t block = buffer.GetBlockSize();
    for (uint64_t i = 0; i < table.size(); ++i) {
        const bool bEdge = i % block == 0 || i % block == block - 1 || i + 1 == table.size();
        if ((bEdge || i % 61 == 0) && buffer.Get(i, i % 2 == 0) != table[i]) {
            ADD_FAILURE() << "element " << i;
            return;
        }
    }
    uint64_t bytes = 0;
    const std::unique_ptr<uint8_t[]> all = buffer.UnpackAll(bytes);
    ASSERT_EQ(bytes, table.size() * sizeof(E));
    EXPECT_TRUE(std::equal(table.begin(), table.end(), reinterpret_cast<const E*>(all.get())));
}

} // namespace

TEST(LZWBuffers, PackedTablesReadBackInMemoryAndFromDisk)
{
    TFileGuard file{TempFile("-a.packed.lzw")};
    for (const bool bPlain : {true, false}) {
        const auto table = SampleTable<uint8_t>(8192 * 3 + 1, 11, !bPlain);
        auto buffer = std::make_unique<CLZWBuffer8x8192>(bPlain);
        ASSERT_TRUE(buffer->Pack(table.size(), table.data(), false, 0, 0));
        EXPECT_EQ(buffer->GetBlockCount(), 4u);
        EXPECT_EQ(buffer->GetElementSize(), 8u);
        ExpectEveryElement(*buffer, table);
        buffer->SetHeaderField(0x1234);
        ASSERT_TRUE(buffer->Save(file.path, false, 4));

        for (const bool bDisk : {false, true}) {
            auto loaded = std::make_unique<CLZWBuffer8x8192>(bPlain);
            ASSERT_TRUE(loaded->Load(file.path, bDisk, 0)) << bPlain << bDisk;
            EXPECT_EQ(loaded->IsDiskAccess(), bDisk);
            EXPECT_EQ(loaded->GetHeaderField(), 0x1234u);
            EXPECT_EQ(loaded->GetMemoryUsed(), bDisk ? 8u * 4 + 40 : buffer->GetPackedSize());
            ExpectEveryElement(*loaded, table);
        }
        // The file says which dictionary it was packed with; another class refuses it.
        EXPECT_FALSE(std::make_unique<CLZWBuffer8x8192>(!bPlain)->Load(file.path, false, 0));
        EXPECT_FALSE(std::make_unique<CLZWBuffer8x16384>(bPlain)->Load(file.path, false, 0));
    }

    const auto wide = SampleTable<uint16_t>(16384 * 2, 5, true);
    auto buffer16 = std::make_unique<CLZWBuffer16x16384>(false);
    ASSERT_TRUE(buffer16->Pack(wide.size(), wide.data(), true, 0, 0));
    EXPECT_EQ(buffer16->GetBlockCount(), 2u);
    EXPECT_EQ(buffer16->GetElementSize(), 16u);
    ExpectEveryElement(*buffer16, wide);
    EXPECT_THROW(buffer16->Update(0, 1), ChessException);
    EXPECT_EQ(buffer16->Get(wide.size(), false), 0xFFFF);
}

TEST(LZWBuffers, LongestMatesOfATable)
{
    std::vector<uint8_t> table(8193, 255);
    table[0] = 9; // the flag byte never counts
    auto buffer = std::make_unique<CLZWBuffer8x8192>(false);
    ASSERT_TRUE(buffer->Pack(table.size(), table.data(), false, 0, 0));
    std::set<uint64_t> at;
    EXPECT_EQ(buffer->FindMax(at, 5), 0);
    EXPECT_TRUE(at.empty());

    std::fill(table.begin() + 1, table.end(), 0);
    ASSERT_TRUE(buffer->Pack(table.size(), table.data(), false, 0, 0));
    EXPECT_EQ(buffer->FindMax(at, 3), 0);
    EXPECT_EQ(at, (std::set<uint64_t>{1, 2, 3}));

    table[100] = table[8192] = table[9] = 7;
    ASSERT_TRUE(buffer->Pack(table.size(), table.data(), false, 0, 0));
    at.clear();
    EXPECT_EQ(buffer->FindMax(at, 2), 7);
    EXPECT_EQ(at, (std::set<uint64_t>{9, 100}));
}

TEST(LZWBuffers, AFilePackedInOneGoReadsBack)
{
    const auto table = SampleTable<uint16_t>(16384 + 300, 3, false);
    TFileGuard source{TempFile("-src.precalc")}, target{TempFile("-b.packed.lzw")};
    {
        std::ofstream s(source.path, std::ios::binary);
        s.write(reinterpret_cast<const char*>(table.data()), static_cast<std::streamsize>(table.size() * 2));
    }
    std::FILE* f = std::fopen(source.path.c_str(), "rb");
    ASSERT_TRUE(f);
    auto packer = std::make_unique<CLZWPacker16>();
    EXPECT_FALSE(packer->PackFile(target.path, f, table.size(), 0)); // the flags name 8-bit elements
    std::rewind(f);
    ASSERT_TRUE(packer->PackFile(target.path, f, table.size(), 4));
    std::fclose(f);

    // The chunk's block data is followed by 8 zero bytes, counted in the size.
    std::ifstream in(target.path, std::ios::binary);
    std::vector<uint8_t> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    ASSERT_GT(bytes.size(), 48u);
    uint64_t size = 0;
    for (int i = 7; i >= 0; --i)
        size = (size << 8) | bytes[i];
    EXPECT_EQ(size & ~(1ull << 63), bytes.size());
    EXPECT_NE(size >> 63, 0u);
    EXPECT_TRUE(std::all_of(bytes.end() - 8, bytes.end(), [](uint8_t b) { return b == 0; }));
    EXPECT_FALSE(std::filesystem::exists(target.path.string() + ".part"));

    auto loaded = std::make_unique<CLZWBuffer16x16384>(true);
    ASSERT_TRUE(loaded->Load(target.path, true, 0));
    ExpectEveryElement(*loaded, table);
}

TEST(LZWBuffers, DamagedFilesAreRefusedOrReadAsNotGenerated)
{
    const auto table = SampleTable<uint8_t>(8192 * 2, 17, true);
    auto buffer = std::make_unique<CLZWBuffer8x8192>(false);
    ASSERT_TRUE(buffer->Pack(table.size(), table.data(), false, 0, 0));
    TFileGuard file{TempFile("-c.packed.lzw")};
    ASSERT_TRUE(buffer->Save(file.path, false, 0));
    std::vector<uint8_t> bytes;
    {
        std::ifstream in(file.path, std::ios::binary);
        bytes.assign((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    }
    auto write = [&](const std::vector<uint8_t>& b) {
        std::ofstream out(file.path, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(b.data()), static_cast<std::streamsize>(b.size()));
    };
    auto loads = [&](bool bDisk) { return std::make_unique<CLZWBuffer8x8192>(false)->Load(file.path, bDisk, 0); };

    std::vector<uint8_t> cut(bytes.begin(), bytes.end() - 1);
    write(cut);
    EXPECT_FALSE(loads(false));
    EXPECT_FALSE(loads(true));

    std::vector<uint8_t> backwards = bytes;
    std::swap_ranges(backwards.begin() + 32, backwards.begin() + 40, backwards.begin() + 40);
    write(backwards);
    EXPECT_FALSE(loads(false));

    // Spoiled stream bytes never lead outside the data: each element reads as
    // a value or as not generated.
    std::vector<uint8_t> spoiled = bytes;
    for (size_t i = 48; i < spoiled.size(); i += 7)
        spoiled[i] ^= 0x5A;
    write(spoiled);
    auto damaged = std::make_unique<CLZWBuffer8x8192>(false);
    ASSERT_TRUE(damaged->Load(file.path, false, 0));
    size_t differing = 0;
    for (uint64_t i = 0; i < table.size(); ++i)
        differing += damaged->Get(i, false) != table[i];
    EXPECT_GT(differing, 0u);
}

TEST(LZWBufferThreads, ManyReadersShareTheSlots)
{
    const auto table = SampleTable<uint8_t>(8192 * 5, 23, true);
    auto buffer = std::make_unique<CLZWBuffer8x8192>(false);
    ASSERT_TRUE(buffer->Pack(table.size(), table.data(), false, 0, 0));
    TFileGuard file{TempFile("-d.packed.lzw")};
    ASSERT_TRUE(buffer->Save(file.path, false, 0));
    auto disk = std::make_unique<CLZWBuffer8x8192>(false);
    ASSERT_TRUE(disk->Load(file.path, true, 0));
    std::atomic<int> wrong{0};
    std::vector<std::thread> readers;
    for (unsigned t = 0; t < 16; ++t)
        readers.emplace_back([&, t] {
            std::mt19937 rng(t);
            for (int k = 0; k < 300; ++k) {
                const uint64_t i = rng() % table.size();
                CLZWBuffer8x8192& b = (k & 1) ? *disk : *buffer;
                if (b.Get(i, false) != table[i])
                    wrong.fetch_add(1);
            }
            if (t == 0) {
                std::set<uint64_t> at;
                buffer->FindMax(at, 4);
            }
        });
    for (std::thread& r : readers)
        r.join();
    EXPECT_EQ(wrong.load(), 0);
}
