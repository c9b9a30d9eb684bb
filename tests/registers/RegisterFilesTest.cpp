#include <gtest/gtest.h>

#include <array>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <random>
#include <string>
#include <unistd.h>
#include <vector>

#include "board/node/ChessException.h"
#include "board/node/Chessboard.h"
#include "platform/MessageBox.h"
#include "platform/PrivateProfile.h"
#include "platform/SafeFileFault.h"
#include "platform/ProgramDirectory.h"
#include "platform/Ticks.h"
#include "registers/AutoSave.h"
#include "registers/Lz4Codec.h"
#include "registers/ProblemRegisters.h"
#include "registers/RegisterFiles.h"
#include "registers/RegisterSettings.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"

namespace fs = std::filesystem;

namespace {

using TKey = std::array<uint8_t, 64>;
using TContents = std::map<uint64_t, std::map<TKey, TRegisterDepthWord>>; // table key -> entries

TKey KeyOf(const uint8_t* squares)
{
    TKey k;
    std::memcpy(k.data(), squares, 64);
    return k;
}

TContents ContentsOf(TAggregatedTemporaryChessboardRegister& reg)
{
    TContents c;
    auto collect = [](const THashedRegister& table, std::map<TKey, TRegisterDepthWord>& out) {
        table.ForEachEntry([&](const uint8_t* squares, TRegisterDepthWord w) {
            out[KeyOf(squares)] = w;
            return true;
        });
    };
    collect(reg.m_hashTable, c[0]);
    for (auto& [key, pSub] : reg.m_subregisters)
        collect(pSub->m_hashTable, c[key]);
    return c;
}

TKey RandomPosition(std::mt19937& rng)
{
    static constexpr uint8_t pieces[] = {0x42, 0x82, 0x44, 0x48, 0x4C, 0x50, 0x84, 0x88, 0x8C, 0x90};
    TKey k{};
    k[rng() % 64] = WHITE_KING;
    for (int n = 2 + rng() % 5; n > 0; --n)
        k[rng() % 64] = pieces[rng() % 10];
    k[rng() % 64] = BLACK_KING;
    return k;
}

// A register of nMain main entries and nSub entries under two heuristics
// keys, depths odd and at most 15.
void Fill(TAggregatedTemporaryChessboardRegister& reg, uint32_t nMain, uint32_t nSub, uint32_t seed)
{
    std::mt19937 rng(seed);
    for (uint32_t i = 0; i < nMain; ++i) {
        const TKey k = RandomPosition(rng);
        const uint16_t d = static_cast<uint16_t>(1 + 2 * (rng() % 7));
        switch (rng() % 3) {
        case 0: reg.StoreLoaded(d, k.data(), true); break;
        case 1: reg.StoreLoaded(d, k.data(), false); break;
        default:
            reg.StoreLoaded(d, k.data(), false);
            reg.StoreLoaded(static_cast<uint16_t>(d + 2), k.data(), true);
        }
    }
    for (uint32_t i = 0; i < nSub; ++i) {
        const TKey k = RandomPosition(rng);
        reg.InsertSection(static_cast<uint16_t>(5 + 2 * (rng() % 5)), k.data(), i % 2 ? 0x4 : 0x80, 7, true);
    }
}

struct TTempDir {
    fs::path m_path;
    fs::path m_oldCwd = fs::current_path();
    TTempDir()
    {
        m_path = fs::temp_directory_path() / ("torvale-registers-" + std::to_string(::getpid()) + "-" +
                                              std::to_string(reinterpret_cast<uintptr_t>(this)));
        fs::create_directories(m_path);
        fs::current_path(m_path);
    }
    ~TTempDir()
    {
        fs::current_path(m_oldCwd);
        std::error_code e;
        fs::remove_all(m_path, e);
    }
};

struct RegisterFiles : ::testing::Test {
    TTempDir dir;
    std::vector<std::string> boxes;
    void SetUp() override
    {
        platform::SetMessageBoxHandler([this](const std::string& text, const std::string& caption, unsigned) {
            boxes.push_back(caption + ": " + text);
            return platform::IDOK;
        });
    }
    void TearDown() override { platform::SetMessageBoxHandler(nullptr); }

    static std::unique_ptr<TAggregatedTemporaryChessboardRegister> NewRegister()
    {
        auto p = std::make_unique<TAggregatedTemporaryChessboardRegister>();
        p->m_nMaxElements.store(0);
        p->SetHashTableSize(0x4000, false);
        return p;
    }

    // Loads a file into a new register; the message of a thrown error in *pError.
    static std::unique_ptr<TAggregatedTemporaryChessboardRegister> Load(const fs::path& file, TPositionSetStats& stats,
                                                                        bool& bValid, std::string* pError = nullptr,
                                                                        bool bLog = false)
    {
        auto reg = NewRegister();
        std::FILE* f = std::fopen(file.c_str(), "rb");
        EXPECT_NE(f, nullptr);
        try {
            bValid = bLog ? reg->Load(f, 0x4000, fs::file_size(file), stats)
                          : reg->LoadNoLog(f, 0x4000, fs::file_size(file), stats);
        } catch (const ChessException& e) {
            if (pError) {
                *pError = e.what();
            } else {
                ADD_FAILURE() << e.what();
            }
        }
        std::fclose(f);
        return reg;
    }

    static std::string Magic(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        char m[4] = {};
        in.read(m, 4);
        return std::string(m, 4);
    }
    static void WriteBytes(const fs::path& file, const std::vector<uint8_t>& bytes)
    {
        std::ofstream out(file, std::ios::binary);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    static std::vector<uint8_t> ReadBytes(const fs::path& file)
    {
        std::ifstream in(file, std::ios::binary);
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }
};

void AppendRecord(std::vector<uint8_t>& v, int16_t mate, uint16_t noMate, const TKey& squares)
{
    uint8_t r[68];
    std::memcpy(r, &mate, 2);
    std::memcpy(r + 2, &noMate, 2);
    std::memcpy(r + 4, squares.data(), 64);
    v.insert(v.end(), r, r + 68);
}

void AppendMarker(std::vector<uint8_t>& v, uint32_t mask, uint32_t heurParams)
{
    uint8_t m[12] = {0xFF, 0xFF, 0xFF, 0xFF};
    std::memcpy(m + 4, &mask, 4);
    std::memcpy(m + 8, &heurParams, 4);
    v.insert(v.end(), m, m + 12);
}

} // namespace

TEST_F(RegisterFiles, SavesAndLoadsBackEqualInEveryContainer)
{
    auto big = NewRegister();
    Fill(*big, 40000, 3000, 1);
    auto small = NewRegister();
    Fill(*small, 800, 200, 2);
    const TContents bigContents = ContentsOf(*big);
    ASSERT_EQ(bigContents.size(), 3u);

    struct TCase {
        TAggregatedTemporaryChessboardRegister* reg;
        bool bCompress;
        const char* magic;
    };
    const TCase cases[] = {
        {big.get(), false, nullptr},
        {big.get(), true, "lz4 "},
        {small.get(), true, "LZ4 "},
        {small.get(), false, nullptr},
    };
    int i = 0;
    for (const TCase& c : cases) {
        const fs::path file = "saved" + std::to_string(i++) + ".tmpReg";
        ASSERT_EQ(SaveTemporaryRegisterData(*c.reg, 15, file, c.bCompress, true, 256), SAVE_DONE);
        if (c.magic) {
            EXPECT_EQ(Magic(file), c.magic);
        }
        TPositionSetStats stats;
        bool bValid = false;
        auto loaded = Load(file, stats, bValid);
        EXPECT_TRUE(bValid);
        EXPECT_EQ(stats.m_nInvalidRecords, 0u);
        EXPECT_TRUE(ContentsOf(*loaded) == ContentsOf(*c.reg)) << file;
        EXPECT_EQ(loaded->GetElementsCount(), c.reg->GetElementsCount());
        EXPECT_EQ(stats.m_wSmallestDepth, 1);
        EXPECT_EQ(stats.m_wLargestDepth, 15);
    }
    EXPECT_TRUE(boxes.empty()) << "silent saves";
}

// A sub-register under the empty key holds results judged under no mask;
// the file's marker 0 is the exact table's, so they stay out of the file
// rather than come back as exact mates.
TEST_F(RegisterFiles, TheEmptyKeysSubregisterDoesNotComeBackAsExactResults)
{
    auto reg = NewRegister();
    std::mt19937 rng(5);
    const TKey exact = RandomPosition(rng), judged = RandomPosition(rng), masked = RandomPosition(rng);
    reg->StoreLoaded(7, exact.data(), true);
    reg->InsertSection(5, judged.data(), 0, 0, false);
    reg->InsertSection(5, masked.data(), 0x4, 7, false);
    ASSERT_EQ(ContentsOf(*reg).count(0), 1u);
    ASSERT_EQ(reg->m_subregisters.size(), 2u);
    // Raw, and through the memory image that the compressed form writes.
    for (const bool bCompress : {false, true}) {
        SCOPED_TRACE(bCompress);
        const fs::path file = bCompress ? "empty-key-lz4.tmpReg" : "empty-key.tmpReg";
        ASSERT_EQ(SaveTemporaryRegisterData(*reg, 15, file, bCompress, true, 256), SAVE_DONE);
        if (bCompress) {
            EXPECT_EQ(Magic(file), "LZ4 ");
        }
        TPositionSetStats stats;
        bool bValid = false;
        auto loaded = Load(file, stats, bValid);
        EXPECT_TRUE(bValid);
        const TContents contents = ContentsOf(*loaded);
        ASSERT_EQ(contents.count(0), 1u);
        EXPECT_EQ(contents.at(0).count(exact), 1u);
        EXPECT_EQ(contents.at(0).count(judged), 0u) << "a judged mate read back as an exact one";
        EXPECT_EQ(loaded->m_subregisters.size(), 1u);
    }
    EXPECT_TRUE(boxes.empty());
}

TEST_F(RegisterFiles, TruncatedAndCorruptFilesLoadOnlyWhatCanBeVerified)
{
    auto reg = NewRegister();
    Fill(*reg, 2000, 100, 3);
    ASSERT_EQ(SaveTemporaryRegisterData(*reg, 15, "raw.tmpReg", false, true, 256), SAVE_DONE);
    ASSERT_EQ(SaveTemporaryRegisterData(*reg, 15, "packed.tmpReg", true, true, 256), SAVE_DONE);
    const std::vector<uint8_t> raw = ReadBytes("raw.tmpReg");
    const std::vector<uint8_t> packed = ReadBytes("packed.tmpReg");

    // A raw stream cut inside a record: what precedes loads, the rest is reported.
    std::vector<uint8_t> cut(raw.begin(), raw.begin() + static_cast<std::ptrdiff_t>(raw.size() / 2));
    while (cut.size() % 68 != 30)
        cut.pop_back();
    WriteBytes("cut.tmpReg", cut);
    TPositionSetStats stats;
    bool bValid = true;
    auto partial = Load("cut.tmpReg", stats, bValid);
    EXPECT_FALSE(bValid);
    EXPECT_EQ(stats.m_nInvalidRecords, 1u);
    EXPECT_GT(partial->GetElementsCount(), 0u);
    EXPECT_LT(partial->GetElementsCount(), reg->GetElementsCount());

    // A packed file cut or damaged is refused whole.
    for (size_t n : {packed.size() - 1, packed.size() / 2, size_t{20}}) {
        WriteBytes("bad.tmpReg", std::vector<uint8_t>(packed.begin(), packed.begin() + static_cast<std::ptrdiff_t>(n)));
        std::string error;
        TPositionSetStats s;
        auto none = Load("bad.tmpReg", s, bValid, &error);
        EXPECT_EQ(error, "An error occurred during LZ4 decompression.") << n;
        EXPECT_EQ(none->GetElementsCount(), 0u);
    }
    std::vector<uint8_t> damaged = packed;
    damaged[4] ^= 0x10; // the declared size
    WriteBytes("bad.tmpReg", damaged);
    std::string error;
    auto none = Load("bad.tmpReg", stats, bValid, &error);
    EXPECT_EQ(error, "An error occurred during LZ4 decompression.");

    // Records with a square byte of no piece or a negative depth are skipped and counted.
    std::mt19937 rng(4);
    std::vector<uint8_t> mixed;
    AppendMarker(mixed, 0, 0);
    TKey good = RandomPosition(rng);
    TKey unknown = RandomPosition(rng);
    unknown[17] = 0x43;
    TKey noColour = RandomPosition(rng);
    noColour[40] = 0x08;
    AppendRecord(mixed, 5, 0, good);
    AppendRecord(mixed, 7, 0, unknown);
    AppendRecord(mixed, 0, 9, noColour);
    AppendRecord(mixed, -3, 0, RandomPosition(rng));
    AppendRecord(mixed, 0, 3, RandomPosition(rng));
    WriteBytes("mixed.tmpReg", mixed);
    TPositionSetStats m;
    auto loaded = Load("mixed.tmpReg", m, bValid);
    EXPECT_FALSE(bValid);
    EXPECT_EQ(m.m_nInvalidRecords, 3u);
    EXPECT_EQ(m.m_nRecords, 2u);
    EXPECT_EQ(loaded->GetElementsCount(), 2u);
    EXPECT_EQ(loaded->GetDepthWord(good.data()), MakeDepthWord(5, 0));
    EXPECT_EQ(loaded->GetDepthWord(unknown.data()), 0u);

    // Fewer than four bytes.
    WriteBytes("tiny.tmpReg", {1, 2, 3});
    TPositionSetStats t;
    Load("tiny.tmpReg", t, bValid, &error);
    EXPECT_EQ(error, "Error - data file is empty.");
}

TEST_F(RegisterFiles, AFileCutAtARecordBoundaryIsToldFromAWholeOne)
{
    auto reg = NewRegister();
    Fill(*reg, 300, 60, 11);
    ASSERT_EQ(SaveTemporaryRegisterData(*reg, 15, "whole.tmpReg", false, true, 256), SAVE_DONE);
    const std::vector<uint8_t> whole = ReadBytes("whole.tmpReg");
    TPositionSetStats stats;
    bool bValid = false;
    Load("whole.tmpReg", stats, bValid);
    EXPECT_TRUE(bValid);
    EXPECT_FALSE(stats.m_bCut);

    // The boundaries of the stream: after the header, after every marker and
    // record, and inside the end marker.
    std::vector<size_t> cuts;
    for (size_t pos = 12; pos < whole.size() - 12;)
        cuts.push_back(pos += (whole[pos] == 0xFF && whole[pos + 1] == 0xFF && whole[pos + 2] == 0xFF &&
                               whole[pos + 3] == 0xFF) ? 12 : 68);
    cuts.push_back(12);
    cuts.push_back(whole.size() - 5);
    for (const size_t n : cuts) {
        WriteBytes("cut.tmpReg", std::vector<uint8_t>(whole.begin(), whole.begin() + static_cast<std::ptrdiff_t>(n)));
        TPositionSetStats s;
        bool bCutValid = true;
        auto loaded = Load("cut.tmpReg", s, bCutValid);
        EXPECT_FALSE(bCutValid) << n;
        EXPECT_TRUE(s.m_bCut) << n;
        EXPECT_EQ(s.m_nInvalidRecords, 0u) << n;
        EXPECT_LE(loaded->GetElementsCount(), reg->GetElementsCount());
    }
    // The same inside a container: the decoded stream is checked the same way.
    const std::vector<uint8_t> body(whole.begin(), whole.end() - 12 - 68);
    uint8_t* pPacked = nullptr;
    size_t nPacked = 0;
    ASSERT_TRUE(Lz4Compress(body.data(), body.size(), &pPacked, nPacked));
    WriteBytes("cut.tmpReg", std::vector<uint8_t>(pPacked, pPacked + nPacked));
    std::free(pPacked);
    TPositionSetStats packed;
    Load("cut.tmpReg", packed, bValid);
    EXPECT_TRUE(packed.m_bCut);

    // An end marker whose count does not match is no end.
    std::vector<uint8_t> miscounted = whole;
    miscounted[miscounted.size() - 4] ^= 1;
    WriteBytes("cut.tmpReg", miscounted);
    TPositionSetStats m;
    Load("cut.tmpReg", m, bValid);
    EXPECT_TRUE(m.m_bCut);

    // A header of a later version is refused.
    std::vector<uint8_t> later = whole;
    later[8] = 2;
    WriteBytes("cut.tmpReg", later);
    std::string error;
    TPositionSetStats l;
    Load("cut.tmpReg", l, bValid, &error);
    EXPECT_EQ(error, "Unknown version of the register file.");

    const std::string text = RegisterFileReadText("cut.tmpReg", "stats", false, true);
    EXPECT_NE(text.find("its save was cut short"), std::string::npos) << text;
    EXPECT_EQ(text.find("invalid positions"), std::string::npos) << text;
    // The notes come before the statistics, next to the heading they explain.
    EXPECT_EQ(RegisterFileReadText("mixed.tmpReg", "stats", false),
              "File has been read with errors: mixed.tmpReg\n\nNOTE: invalid positions were detected - invalid data?"
              "\n\nstats");
    EXPECT_EQ(RegisterFileReadText("whole.tmpReg", "stats", true), "File has been read: whole.tmpReg\n\nstats");
}

TEST_F(RegisterFiles, AFailedSaveLeavesThePreviousFileAndSaysSo)
{
    auto previous = NewRegister();
    Fill(*previous, 500, 50, 12);
    // A raw save of three writes, and a packed one.
    auto reg = NewRegister();
    Fill(*reg, 40000, 1000, 13);
    for (const bool bCompress : {false, true}) {
        ASSERT_EQ(SaveTemporaryRegisterData(*previous, 15, "kept.tmpReg", bCompress, true, 256), SAVE_DONE);
        const std::vector<uint8_t> before = ReadBytes("kept.tmpReg");
        for (int n = 0;; ++n) {
            boxes.clear();
            uint8_t result;
            {
                TSafeFileFaultAt fault(n);
                result = SaveTemporaryRegisterData(*reg, 15, "kept.tmpReg", bCompress, false, 256);
            }
            if (result != SAVE_FAILED)
                break;
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_EQ(boxes[0].rfind("Information: Error writing to file kept.tmpReg (", 0), 0u) << boxes[0];
            if (TSafeFileFaultAt::Steps().back() != platform::ESafeFileStep::SyncFolder) {
                EXPECT_TRUE(ReadBytes("kept.tmpReg") == before) << bCompress << " step " << n;
            }
            EXPECT_EQ(std::distance(fs::directory_iterator("."), fs::directory_iterator()), 1) << n;
        }
        TPositionSetStats stats;
        bool bValid = false;
        auto loaded = Load("kept.tmpReg", stats, bValid);
        EXPECT_TRUE(bValid);
        EXPECT_TRUE(ContentsOf(*loaded) == ContentsOf(*reg));
        EXPECT_GE(TSafeFileFaultAt::Seen(), bCompress ? 6 : 8) << "every write, the flushes and the rename";
    }
}

TEST_F(RegisterFiles, StreamEdges)
{
    std::mt19937 rng(5);
    const TKey a = RandomPosition(rng);
    const TKey b = RandomPosition(rng);
    const TKey c = RandomPosition(rng);
    std::vector<uint8_t> v;
    AppendRecord(v, 0, 0, TKey{}); // an all-zero first record is skipped
    AppendRecord(v, 3, 0, a);     // before any marker: the main table
    AppendMarker(v, 0x10, 2);
    AppendMarker(v, 0, 0);
    AppendRecord(v, 0, 5, b);
    AppendMarker(v, 0x20, 1);
    AppendRecord(v, 0, 7, c); // a section's single record at the very end
    WriteBytes("edges.tmpReg", v);
    TPositionSetStats stats;
    bool bValid = false;
    auto reg = Load("edges.tmpReg", stats, bValid);
    EXPECT_TRUE(bValid);
    EXPECT_EQ(stats.m_nRecords, 3u);
    EXPECT_EQ(reg->GetDepthWord(a.data()), MakeDepthWord(3, 0));
    EXPECT_EQ(reg->GetDepthWord(b.data()), MakeDepthWord(0, 5));
    ASSERT_NE(reg->FindSubregister(HeuristicsKey(0x20, 1)), nullptr);
    EXPECT_EQ(reg->FindSubregister(HeuristicsKey(0x20, 1))->GetDepthWord(c.data()), MakeDepthWord(0, 7));
    EXPECT_EQ(reg->FindSubregister(HeuristicsKey(0x10, 2)), nullptr);
    EXPECT_EQ(stats.m_nSectionNoMate, 1u);
    EXPECT_EQ(stats.m_nMainMate, 1u);
    EXPECT_EQ(stats.m_nMainNoMate, 1u);

    // Ending with markers loads everything before them and stops cleanly.
    AppendMarker(v, 0, 0);
    AppendMarker(v, 0x40, 0);
    WriteBytes("edges2.tmpReg", v);
    TPositionSetStats s2;
    auto reg2 = Load("edges2.tmpReg", s2, bValid);
    EXPECT_TRUE(bValid);
    EXPECT_EQ(s2.m_nRecords, 3u);

    // Entries whose larger depth is even are never written: markers only.
    auto even = NewRegister();
    even->StoreLoaded(4, a.data(), true);
    even->InsertSection(6, b.data(), 1, 0, true);
    ASSERT_EQ(SaveTemporaryRegisterData(*even, 15, "even.tmpReg", false, true, 256), SAVE_DONE);
    const std::vector<uint8_t> bytes = ReadBytes("even.tmpReg");
    EXPECT_EQ(bytes.size(), 12 + 8u * 2 * 12 + 12) << "header, eight passes of two markers, end";

    // A problem of 4 plies starts its passes at depth 3.
    auto four = NewRegister();
    four->StoreLoaded(3, a.data(), true);
    four->StoreLoaded(5, b.data(), true);
    ASSERT_EQ(SaveTemporaryRegisterData(*four, 4, "four.tmpReg", false, true, 256), SAVE_DONE);
    EXPECT_EQ(ReadBytes("four.tmpReg").size(), 12 + 2u * 12 + 68 + 12);
}

TEST_F(RegisterFiles, SizeLimitKeepsTheDeepestPassesAndSaysWhichFitted)
{
    auto reg = NewRegister();
    std::mt19937 rng(6);
    // 10,000 entries at each of depths 15, 13 and 11: 680,000 bytes a pass.
    for (uint16_t d : {15, 13, 11})
        for (int i = 0; i < 10000; ++i)
            reg->StoreLoaded(d, RandomPosition(rng).data(), true);
    const uint64_t nEntries = reg->GetElementsCount();
    ASSERT_GT(nEntries, 29000u);
    EXPECT_EQ(SaveTemporaryRegisterData(*reg, 15, "limited.tmpReg", false, false, 1), SAVE_DONE);
    const uint64_t nSize = fs::file_size("limited.tmpReg");
    EXPECT_LE(nSize, 1u << 20);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Information: File created: limited.tmpReg\n\nPositions that fitted in the required size "
                        "start from #7 to #8.");
    TPositionSetStats stats;
    bool bValid = false;
    auto loaded = Load("limited.tmpReg", stats, bValid);
    EXPECT_TRUE(bValid);
    EXPECT_EQ(stats.m_wSmallestDepth, 13);
    EXPECT_EQ(stats.m_wLargestDepth, 15);

    // Limits of 2 GiB and more are no limit for this register.
    boxes.clear();
    EXPECT_EQ(SaveTemporaryRegisterData(*reg, 15, "unlimited.tmpReg", false, false, 4096), SAVE_DONE);
    EXPECT_EQ(boxes[0], "Information: File created: unlimited.tmpReg");
    EXPECT_EQ(fs::file_size("unlimited.tmpReg"), 12 + 8 * 12 + nEntries * 68 + 12);

    // A file that cannot be opened.
    boxes.clear();
    EXPECT_EQ(SaveTemporaryRegisterData(*reg, 15, "no/such/folder/x.tmpReg", false, false, 1), SAVE_FAILED);
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0], "Information: Error opening file no/such/folder/x.tmpReg");
}

TEST_F(RegisterFiles, LoadWithLogWritesTheLogAndTheDecodedStream)
{
    auto reg = NewRegister();
    std::mt19937 rng(7);
    const TKey a = RandomPosition(rng);
    reg->StoreLoaded(5, a.data(), true);
    reg->InsertSection(7, a.data(), 0x4, 3, true);
    ASSERT_EQ(SaveTemporaryRegisterData(*reg, 7, "logged.tmpReg", true, true, 16), SAVE_DONE);
    TPositionSetStats stats;
    bool bValid = false;
    Load("logged.tmpReg", stats, bValid, nullptr, true);
    EXPECT_TRUE(bValid);
    EXPECT_TRUE(fs::exists("UncompressedTmpRegLoadData.tmpReg"));
    EXPECT_EQ(fs::file_size("UncompressedTmpRegLoadData.tmpReg"), 12 + 4u * 2 * 12 + 2 * 68 + 12);
    std::ifstream log("TmpRegLoad.log");
    std::string header;
    std::getline(log, header);
    EXPECT_EQ(header, "nMovesMate/Doubtful,nMovesNoMate/NotDoubtful,Heuristics,HeurParams,FEN");
    std::string line1, line2;
    std::getline(log, line1);
    std::getline(log, line2);
    EXPECT_EQ(line1, "0,7,4,3," + SquaresToFenPlacement(a.data()));
    EXPECT_EQ(line2, "5,0,0,0," + SquaresToFenPlacement(a.data()));
}

// Autosave

namespace {

struct AutoSave : RegisterFiles {
    TRegisterSettings problem;
    TOpaqueOwner<TAggregatedTemporaryChessboardRegister> temp = CreateProblemTemporaryRegister(problem);
    TChessboard start;
    void SetUp() override
    {
        RegisterFiles::SetUp();
        problem.m_pStartBoard = &start;
        problem.m_nLastCleanupTick.store(platform::GetTickCount());
        platform::SetProgramDirectory(dir.m_path);
        AutoSaveMinutes.store(1);
        AutoSaveMB.store(16);
        temp->SetHashTableSize(0x4000, false);
        temp->m_nMaxElements.store(0);
        Fill(*temp, 3000, 300, 9);
        problem.m_wPlies = 15;
        problem.SetDescription("Study\nof a long mate");
        problem.m_pStartBoard->m_squares[4] = WHITE_KING;
        problem.m_pStartBoard->m_squares[7] = WHITE_ROOK;
        problem.m_pStartBoard->m_squares[60] = BLACK_KING;
        problem.m_pStartBoard->m_shPliesAtRoot = 15;
        problem.m_pStartBoard->m_shPliesLeft = 15;
        problem.m_bSolveRunning.store(1);
    }
    void TearDown() override
    {
        AutoSaveMinutes.store(240);
        AutoSaveMB.store(256);
        RegisterFiles::TearDown();
    }
    void Due() { problem.m_nLastCleanupTick.store(platform::GetTickCount() - 61000); }
    fs::path Folder() const { return dir.m_path / "SavedTmpRegisterData"; }
};

} // namespace

TEST_F(AutoSave, WritesItsFilesAndRotatesTheBackup)
{
    auto& reg = *temp;
    RunAutoSaveCheck(reg); // not due yet
    EXPECT_FALSE(fs::exists(Folder() / "AutoSave.tmpReg"));

    Due();
    RunAutoSaveCheck(reg);
    ASSERT_TRUE(fs::exists(Folder() / "AutoSave.tmpReg"));
    EXPECT_FALSE(fs::exists(Folder() / "AutoSave.tmpReg.BAK"));
    EXPECT_FALSE(fs::exists(Folder() / "AutoSavePending.tmp"));
    EXPECT_LT(platform::GetTickCount() - problem.m_nLastCleanupTick.load(), 10000u) << "the time is stamped";
    TPositionSetStats stats;
    bool bValid = false;
    auto loaded = Load(Folder() / "AutoSave.tmpReg", stats, bValid);
    EXPECT_TRUE(bValid);
    EXPECT_TRUE(ContentsOf(*loaded) == ContentsOf(reg));

    const fs::path ini = Folder() / "AutoSave.tmpReg.ini";
    auto key = [&](const char* name) { return platform::GetPrivateProfileString("AutoSave", name, "?", ini); };
    EXPECT_EQ(key("FEN"), "4k3/8/8/8/8/8/8/4K2R w K - 0 1");
    EXPECT_EQ(key("Stipulation"), "8");
    EXPECT_EQ(key("Description"), "?") << "a description the format cannot hold is left out";
    EXPECT_EQ(key("HybridBruteForce"), "0");
    EXPECT_EQ(key("BruteForce"), "0");
    EXPECT_EQ(key("ProcessId"), std::to_string(::getpid()));
    EXPECT_FALSE(key("ProcessFileName").empty());
    std::ifstream cp(Folder() / "AutoSave.cp");
    const std::string text((std::istreambuf_iterator<char>(cp)), std::istreambuf_iterator<char>());
    EXPECT_EQ(text, "1 #8 " + std::string(key("AllSolutions") == "1" ? "AllSolutions" : "") +
                        "\n{  FEN: 4k3/8/8/8/8/8/8/4K2R w K - 0 1\n}\n");

    // The next autosave, run by an emptying, keeps the previous one as the backup.
    const auto firstTime = fs::last_write_time(Folder() / "AutoSave.tmpReg");
    problem.m_bBruteForce = 1;
    Due();
    reg.m_nMaxElements.store(100);
    reg.m_nLastEmptyTime.store(0);
    EXPECT_TRUE(EmptySomeDataWhenRegisterFull(reg, 0));
    ASSERT_TRUE(fs::exists(Folder() / "AutoSave.tmpReg.BAK"));
    EXPECT_EQ(fs::last_write_time(Folder() / "AutoSave.tmpReg.BAK"), firstTime);
    EXPECT_TRUE(fs::exists(Folder() / "AutoSave.tmpReg"));
    EXPECT_EQ(key("BruteForce"), "1");
    EXPECT_EQ(key("AllSolutions"), "1");
}

TEST_F(AutoSave, AFailedAutosaveKeepsTheLastOneWhole)
{
    auto& reg = *temp;
    Due();
    RunAutoSaveCheck(reg);
    const fs::path file = Folder() / "AutoSave.tmpReg";
    const std::vector<uint8_t> first = ReadBytes(file);
    ASSERT_FALSE(first.empty());
    Fill(reg, 2000, 100, 10);
    for (int n = 0;; ++n) {
        Due();
        {
            TSafeFileFaultAt fault(n);
            RunAutoSaveCheck(reg);
        }
        // The description files come after the register: a failure there
        // leaves the new register, whole.
        const std::vector<uint8_t> now = ReadBytes(file);
        TPositionSetStats stats;
        bool bValid = false;
        auto loaded = Load(file, stats, bValid);
        EXPECT_TRUE(bValid) << n;
        if (now == first) {
            EXPECT_FALSE(fs::exists(Folder() / "AutoSave.tmpReg.BAK")) << n;
        } else {
            EXPECT_TRUE(ContentsOf(*loaded) == ContentsOf(reg)) << n;
            EXPECT_TRUE(ReadBytes(Folder() / "AutoSave.tmpReg.BAK") == first) << n;
        }
        if (n >= TSafeFileFaultAt::Seen())
            break;
        // Back to the first autosave for the next step.
        WriteBytes(file, first);
        fs::remove(Folder() / "AutoSave.tmpReg.BAK");
    }
    // The .ini says what it said before and is left alone.
    EXPECT_GE(TSafeFileFaultAt::Seen(), 14) << "the steps of the register and the problem file";
    EXPECT_EQ(std::distance(fs::directory_iterator(Folder()), fs::directory_iterator()), 4)
        << "the register, its backup, the .ini and the problem file";
}

TEST_F(AutoSave, OffWhenEitherSettingIsZero)
{
    Due();
    AutoSaveMinutes.store(0);
    RunAutoSaveCheck(*temp);
    AutoSaveMinutes.store(1);
    AutoSaveMB.store(0);
    RunAutoSaveCheck(*temp);
    EXPECT_FALSE(fs::exists(Folder() / "AutoSave.tmpReg"));
    EXPECT_FALSE(fs::exists(Folder() / "AutoSave.tmpReg.ini"));
}
