// Loading a type's table: which file serves in which setting, tables of the
// wrong size refused, failures remembered, the load rules of search nodes,
// the memory quota's eviction, one load for many requesters, 2-bit tables
// with their details and reads that come up short.

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <thread>

#include "board/node/NodeProblemFacts.h"
#include "board/node/NodeStack.h"
#include "board/texts/RootPosition.h"
#include "endgame/RandomAccessLZWBuffer.h"
#include "endgame/TableFileIo.h"
#include "platform/KeyboardState.h"
#include "platform/MessageBox.h"
#include "TableTestSupport.h"

using namespace table_tests;

namespace {

template <class T>
class TSetting {
public:
    TSetting(std::atomic<T>& option, T value) : m_option(option), m_saved(option.load()) { option.store(value); }
    ~TSetting() { m_option.store(m_saved); }

private:
    std::atomic<T>& m_option;
    T m_saved;
};

void WriteZeros(const std::string& name, uint64_t n)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    std::vector<char> zeros(n, 0);
    out.write(zeros.data(), static_cast<std::streamsize>(n));
}

// The generated table of type R packed as its LZW image, sealed.
bool PackRookTable(const std::string& A)
{
    RandomAccessLZWBuffer::CLZWPacker8 packer;
    std::FILE* source = std::fopen(A.c_str(), "rb");
    const bool bPacked = source && packer.PackFile(A + ".packed.lzw", source, 40960, 0);
    if (source)
        std::fclose(source);
    Seal("R", A + ".packed.lzw");
    return bPacked;
}

TEST(TableLoading, WhichFileServesInWhichSetting)
{
    TDataFolder folder("which");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    ASSERT_TRUE(PackRookTable(A));
    // Defaults (disk access forced): the packed image is attached first.
    {
        TGlobalRegisterUse use = TableOf("R");
        ASSERT_TRUE(use);
        EXPECT_NE(use->GetPackedBuffer(), nullptr);
    }
    Unload("R");
    // With room in memory the LZ4 copy comes in whole, then the plain file
    // even where a packed image exists.
    {
        TSetting<bool> disk(GlobalRegisterForceDiskAccess, false);
        TGlobalRegisterUse use = TableOf("R");
        ASSERT_TRUE(use);
        EXPECT_NE(use->PlainData(), nullptr);
        EXPECT_FALSE(use->HasOpenFile());
        use.Release();
        Unload("R");
        std::filesystem::remove(A + ".lz4");
        use = TableOf("R");
        ASSERT_TRUE(use);
        EXPECT_NE(use->PlainData(), nullptr);
        EXPECT_EQ(use->GetPackedBuffer(), nullptr);
    }
    Unload("R");
    // Without the packed image and the copy, the plain file is read from disk.
    std::filesystem::remove(A + ".packed.lzw");
    {
        TGlobalRegisterUse use = TableOf("R");
        ASSERT_TRUE(use);
        EXPECT_TRUE(use->HasOpenFile());
        EXPECT_EQ(use->IsMateByIndexValue(1), 0);
    }
    Unload("R");
    // Setting 3: a ".packed.lz4" copy without the LZW image fails the load.
    WriteZeros(A + ".packed.lz4", 16);
    {
        TSetting<uint8_t> packed(UseDataPackedForRandomAccess, 3);
        EXPECT_FALSE(TableOf("R"));
    }
}

// Where packed images are to be unpacked (setting 1) and no plain table may
// come into memory, only a tool unpacks one; a tool may also keep the
// unpacked table as a plain file when asked to.
TEST(TableLoading, OnlyAToolUnpacksAnImageWithoutRoomForAPlainTable)
{
    TDataFolder folder("unpack");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    ASSERT_TRUE(PackRookTable(A));
    const std::vector<uint8_t> plain = FileBytes(A);
    std::filesystem::remove(A);
    std::filesystem::remove(A + ".lz4");
    TSetting<uint8_t> packed(UseDataPackedForRandomAccess, 1);
    {
        TGlobalRegister search(TypeNumberOfLetters("R"));
        EXPECT_FALSE(search.Load(false, false));
    }
    TSetting<bool> askSave(AskIfSaveAfterDecompressAllToMem, true);
    std::vector<std::string> said;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        said.push_back(text);
        return platform::IDYES;
    });
    TGlobalRegister tool(TypeNumberOfLetters("R"));
    const bool bLoaded = tool.Load(true, false);
    platform::SetMessageBoxHandler({});
    ASSERT_TRUE(bLoaded);
    EXPECT_NE(tool.PlainData(), nullptr);
    EXPECT_EQ(tool.GetPackedBuffer(), nullptr);
    ASSERT_EQ(said.size(), 2u);
    EXPECT_EQ(said[0], "Save full decompressed data file " + A + "?");
    EXPECT_EQ(said[1], "File saved.");
    EXPECT_EQ(FileBytes(A), plain);
}

// A plain table's flags byte says where the pawn files start; a table
// written again from a loaded one keeps what its file said.
TEST(TableLoading, APlainTableKeepsItsPawnFlag)
{
    TDataFolder folder("pawnflag");
    ASSERT_EQ(Generate({"P"}), "");
    const std::string A = folder.Precalc("P.precalc");
    std::filesystem::remove(A + ".lz4");
    std::vector<uint8_t> bytes = FileBytes(A);
    ASSERT_FALSE(bytes.empty());
    ASSERT_NE(bytes[0] & TABLE_FLAG_PAWNS_ON_48, 0);
    bytes[0] = static_cast<uint8_t>(bytes[0] & ~TABLE_FLAG_PAWNS_ON_48);
    {
        std::ofstream out(A, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    }
    Seal("P", A);
    TSetting<bool> disk(GlobalRegisterForceDiskAccess, false);
    TGlobalRegisterUse use = TableOf("P");
    ASSERT_TRUE(use);
    ASSERT_NE(use->PlainData(), nullptr);
    EXPECT_EQ(use->TableFlags() & TABLE_FLAG_PAWNS_ON_48, 0);
}

// A customized build writes an LZ4 copy out unpacked while Ctrl and Shift
// are held; otherwise nothing is written.
TEST(TableLoading, HeldKeysWriteAnLz4CopyOutUnpacked)
{
    TDataFolder folder("unpacked");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    const std::string copy = A + ".lz4";
    ASSERT_TRUE(std::filesystem::exists(copy));
    TSetting<bool> customized(CustomizedVersion, true);
    for (const bool bHeld : {false, true}) {
        platform::SetControlShiftQuery([bHeld] { return bHeld; });
        TGlobalRegister table(TypeNumberOfLetters("R"));
        EXPECT_TRUE(table.LoadLz4File(copy));
        EXPECT_EQ(std::filesystem::exists(copy + ".unpacked"), bHeld);
    }
    platform::SetControlShiftQuery({});
    EXPECT_EQ(FileBytes(copy + ".unpacked"), FileBytes(A));
}

// A table whose size is not its type's is never read past its end: it is
// refused, and so is a copy or packed image of another size.
TEST(TableLoading, TablesOfTheWrongSizeAreRefusedAndRemembered)
{
    TDataFolder folder("sizes");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    std::filesystem::remove(A + ".lz4");
    // Sealed as it is: the size itself is what refuses it.
    std::filesystem::resize_file(A, 40000);
    Seal("R", A);
    EXPECT_FALSE(TableOf("R"));
    // Remembered: the file put right is not looked at again until the type
    // is dropped.
    std::filesystem::resize_file(A, 40960);
    Seal("R", A);
    EXPECT_FALSE(TableOf("R"));
    Unload("R");
    EXPECT_TRUE(TableOf("R"));
    Unload("R");

    TGlobalRegister q(TypeNumberOfLetters("Q"));
    std::vector<uint8_t> small(1000, 0);
    ASSERT_TRUE(WritePackedImage(small.data(), small.size(), folder.Precalc("Q.precalc.lz4")));
    EXPECT_FALSE(q.LoadLz4File(folder.Precalc("Q.precalc.lz4")));
    {
        RandomAccessLZWBuffer::CLZWPacker8 packer;
        std::FILE* source = std::fopen(A.c_str(), "rb");
        ASSERT_TRUE(packer.PackFile(folder.Precalc("Q.precalc.packed.lzw"), source, 20000, 0));
        std::fclose(source);
    }
    EXPECT_FALSE(q.LoadPackedFile(folder.Precalc("Q.precalc.packed.lzw"), false, true));
}

// A search node loads a new table only where it pays: the first solution,
// no confining heuristics, a white queen, 17 plies: a type of two men is
// loaded, one of three is not (for all solutions it is); with 23 plies and
// no queen any type is.
TEST(TableLoading, SearchNodesLoadOnlyWhereItPays)
{
    TDataFolder folder("rules");
    std::filesystem::create_directories(folder.Dir() / "Precalc");
    for (const char* t : {"Qr", "QRr", "Rr"}) {
        TGlobalRegister reg(TypeNumberOfLetters(t));
        WriteZeros(reg.GetFileName(TTableFileKind::Plain, false, false), reg.GetElementCount());
        Seal(t, reg.GetFileName(TTableFileKind::Plain, false, false));
    }
    TRootPosition two("8/8/8/3k4/8/8/1r6/Q3K3 w - - 0 1", 17);
    TRootPosition three("8/8/8/3k4/8/8/1r6/QR2K3 w - - 0 1", 17);
    EXPECT_TRUE(TGlobalRegister::GetForPositionTypeAtNode(two.Root()));
    EXPECT_FALSE(TGlobalRegister::GetForPositionTypeAtNode(three.Root()));
    EXPECT_FALSE(TGlobalRegisterManager::Instance().IsKnown(TypeNumberOfLetters("QRr")));
    TRootPosition deep("8/8/8/3k4/8/8/1r6/R3K3 w - - 0 1", 23);
    EXPECT_TRUE(TGlobalRegister::GetForPositionTypeAtNode(deep.Root()));
    TRootPosition shallow("8/8/8/3k4/8/8/1r6/R3K3 w - - 0 1", 13);
    Unload("Rr");
    EXPECT_FALSE(TGlobalRegister::GetForPositionTypeAtNode(shallow.Root()));
    // A loaded type serves every node.
    EXPECT_TRUE(TGlobalRegister::GetForPositionType(shallow.Root()));
    EXPECT_TRUE(TGlobalRegister::GetForPositionTypeAtNode(shallow.Root()));
    // A problem solved for all solutions loads from 13 plies on: the node of
    // three men now gets its table.
    InstallNodeProblemFacts([](const TChessboard&) { return TNodeProblemFacts{true, false}; });
    EXPECT_TRUE(TGlobalRegister::GetForPositionTypeAtNode(three.Root()));
    InstallNodeProblemFacts(nullptr);
    // Inside a reply ordering or a position test's search a new table of
    // five men is not loaded while packed tables are not read at random.
    Unload("QRr");
    TSetting<uint8_t> packed(UseDataPackedForRandomAccess, 0);
    TRootPosition five("8/8/8/3k4/8/8/1r6/QR2K3 w - - 0 1", 23);
    TBoardSolveFields& fields = five.Root().m_pContext->Fields();
    fields.m_bTestMode = 1;
    EXPECT_FALSE(TGlobalRegister::GetForPositionTypeAtNode(five.Root()));
    fields.m_bTestMode = 0;
    fields.m_nOrderingNesting = 1;
    EXPECT_FALSE(TGlobalRegister::GetForPositionTypeAtNode(five.Root()));
    fields.m_nOrderingNesting = 0;
    EXPECT_FALSE(TGlobalRegisterManager::Instance().IsKnown(TypeNumberOfLetters("QRr")));
    EXPECT_TRUE(TGlobalRegister::GetForPositionTypeAtNode(five.Root()));
}

// The quota beside the memory the process holds: while the tables count
// more than the process holds (pages not touched yet), half of the
// difference counts as free.
TEST(TableLoading, TheQuotaLeavesHalfOfTheUntouchedTablesFree)
{
    struct TCase {
        uint64_t quota, used, size, workingSet;
        bool bFits;
    } const cases[] = {
        {100, 60, 40, 200, true},  // room beside the tables
        {100, 60, 41, 200, false}, // the process holds all the tables count
        {100, 80, 50, 20, true},   // 100 - (80 + 20) / 2 = 50
        {100, 80, 51, 20, false},
        {100, 80, 30, 0, false},   // the working set could not be read
        {100, 150, 20, 10, true},  // 100 - 80 = 20, the tables over the quota
        {100, 300, 1, 20, false},  // (300 + 20) / 2 = 160 over the quota
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FitsMemoryQuota(c.quota, c.used, c.size, c.workingSet), c.bFits)
            << c.quota << " " << c.used << " " << c.size << " " << c.workingSet;
    // What eviction has to free is measured against the same count.
    EXPECT_EQ(CountedTableMemory(80, 20), 50u);
    EXPECT_EQ(CountedTableMemory(81, 21), 51u);
    EXPECT_EQ(CountedTableMemory(80, 0), 80u);
    EXPECT_EQ(CountedTableMemory(80, 200), 80u);
}

// A request that waits for another thread's load of its type gives up once
// its problem is stopped for every thread; the load itself goes on.
TEST(TableLoading, AWaitForAnotherThreadsLoadEndsAtAStop)
{
    TDataFolder folder("wait-stop");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    ASSERT_TRUE(PackRookTable(A));
    std::filesystem::remove(A);
    std::filesystem::remove(A + ".lz4");
    TSetting<uint8_t> packed(UseDataPackedForRandomAccess, 1);
    TSetting<bool> askSave(AskIfSaveAfterDecompressAllToMem, true);
    // A tool's load of the packed table asks whether to save it unpacked:
    // the loading thread stays inside its load until the answer comes.
    std::atomic<bool> bAsked{false}, bAnswer{false};
    platform::SetMessageBoxHandler([&](const std::string&, const std::string&, unsigned) {
        bAsked = true;
        while (!bAnswer.load())
            std::this_thread::yield();
        return platform::IDNO;
    });
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    manager.AddUse("R", true);
    const uint64_t t = TypeNumberOfLetters("R");
    std::thread loader([&] { manager.Request(t, false); });
    while (!bAsked.load())
        std::this_thread::yield();
    TRootPosition rook("8/8/8/3k4/8/8/8/R3K3 w - - 0 1");
    const TNodeProblemFactsQuery previous =
        InstallNodeProblemFacts([](const TChessboard&) { return TNodeProblemFacts{false, false, true}; });
    EXPECT_FALSE(manager.Request(t, false, &rook.Root()));
    InstallNodeProblemFacts(previous);
    bAnswer = true;
    loader.join();
    platform::SetMessageBoxHandler({});
    manager.AddUse("R", false);
    EXPECT_TRUE(manager.FindForType(t));
}

// The quota: loading evicts the table used longest ago that nobody uses,
// never one in use.
TEST(TableLoading, EvictionSparesTablesInUse)
{
    TDataFolder folder("evict");
    ASSERT_EQ(Generate({"Q", "R", "B", "N"}), "");
    TSetting<bool> disk(GlobalRegisterForceDiskAccess, false);
    TSetting<uint64_t> quota(PrecalcMemoryLimitBytes, 100000); // room for two tables of 40960 bytes
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    TGlobalRegisterUse q = TableOf("Q");
    ASSERT_TRUE(q);
    TableOf("R").Release();
    ASSERT_TRUE(manager.FindForType(TypeNumberOfLetters("R")));
    TGlobalRegisterUse b = TableOf("B");
    ASSERT_TRUE(b);
    EXPECT_EQ(manager.FindForType(TypeNumberOfLetters("R")), nullptr); // evicted: unused and oldest
    EXPECT_EQ(manager.FindForType(TypeNumberOfLetters("Q")), q.Get()); // in use
    // Every table in use: no room in memory, the table is read from disk.
    TGlobalRegisterUse n = TableOf("N");
    ASSERT_TRUE(n);
    EXPECT_TRUE(n->HasOpenFile());
    EXPECT_EQ(manager.FindForType(TypeNumberOfLetters("Q")), q.Get());
    EXPECT_EQ(manager.FindForType(TypeNumberOfLetters("B")), b.Get());
}

// Many threads asking for a type not loaded yet: one loads it, the others
// wait and get the same table.
TEST(TableLoading, OneLoadForManyRequesters)
{
    TDataFolder folder("once");
    ASSERT_EQ(Generate({"R"}), "");
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    std::vector<TGlobalRegister*> got(8, nullptr);
    std::vector<std::thread> threads;
    std::atomic<int> held{0};
    std::atomic<bool> release{false};
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            TGlobalRegisterUse use = TableOf("R");
            got[static_cast<size_t>(t)] = use.Get();
            ++held;
            while (!release.load())
                std::this_thread::yield();
        });
    while (held.load() < 8)
        std::this_thread::yield();
    EXPECT_EQ(manager.GetUseCount(got[0]), 8);
    release = true;
    for (std::thread& thread : threads)
        thread.join();
    for (TGlobalRegister* p : got)
        EXPECT_EQ(p, got[0]);
    ASSERT_NE(got[0], nullptr);
    EXPECT_EQ(manager.GetUseCount(got[0]), 0);
}

} // namespace

// A table read from disk, with the settings that allow it, is offered as an
// LZ4e bucket copy; only that offer is accepted here.
TEST(TableLoading, ADiskTableIsOfferedAsABucketCopy)
{
    TDataFolder folder("bucket-offer");
    TSetting<uint8_t> packed(UseDataPackedForRandomAccess, 3);
    TSetting<uint8_t> ask(AskForGlobalRegisterRecompression, 3);
    std::vector<std::string> questions;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        questions.push_back(text);
        return text.find("(LZ4e for random access)") != std::string::npos ? platform::IDYES : platform::IDNO;
    });
    TGlobalRegister table(TypeNumberOfLetters("RRr"));
    const std::string A = (folder.Dir() / "RRr_.precalc").string();
    { std::ofstream(A, std::ios::binary); }
    std::filesystem::resize_file(A, table.GetElementCount());
    table.m_pDiskFile = std::fopen(A.c_str(), "rb");
    ASSERT_TRUE(table.HasOpenFile());
    table.OfferRecompression(A, 3);
    platform::SetMessageBoxHandler({});
    ASSERT_EQ(questions.size(), 3u) << "simple, LZW and LZ4e copies are offered";
    const std::vector<uint8_t> head = FileBytes(A + ".packed.lz4");
    ASSERT_GE(head.size(), 32u);
    EXPECT_EQ(std::string(head.begin() + 28, head.begin() + 32), "LZ4e");
    uint64_t count = 0;
    for (int i = 7; i >= 0; --i)
        count = (count << 8) | head[8 + i];
    EXPECT_EQ(count, table.GetElementCount());
}

namespace {

void WriteFile(const std::string& name, const std::vector<uint8_t>& bytes)
{
    std::ofstream out(name, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

// The 2-bit form of a one-byte table: the mate bit of each index that has a
// length (index 0 keeps the flags).
std::vector<uint8_t> TwoBitsOf(const std::vector<uint8_t>& table)
{
    std::vector<uint8_t> bits(TwoBitBytes(table.size()), 0);
    bits[0] = static_cast<uint8_t>(table[0] & 3);
    for (size_t i = 1; i < table.size(); ++i)
        if (table[i] != 0)
            bits[i / 4] = static_cast<uint8_t>(bits[i / 4] | 1 << (2 * (i % 4)));
    return bits;
}

} // namespace

// A table kept as a bit-data generation leaves it, two bits an index beside
// its details file of lengths, gives the answers of the plain table; a
// details file that is not the table's is refused, and a bit and a length
// that disagree answer nothing rather than a length.
TEST(TableLoading, ATwoBitTableAnswersFromItsDetails)
{
    TDataFolder folder("twobit");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    const std::string details = A + ".details";
    std::filesystem::remove(A + ".lz4");
    const std::vector<uint16_t> plain = LoadedValues("R");
    ASSERT_EQ(plain.size(), 40960u);
    std::set<uint64_t> found;
    const int16_t longest = TableOf("R")->FindMaxMate(found, 0, false);
    ASSERT_GT(longest, 0);
    ASSERT_GT(std::count_if(plain.begin() + 1, plain.end(), [](uint16_t v) { return v != 0 && v != TABLE_NO_ANSWER; }), 0);
    Unload("R");

    const std::vector<uint8_t> table = FileBytes(A);
    std::filesystem::copy_file(A, details);
    WriteFile(A, TwoBitsOf(table));
    Seal("R", A);
    Seal("R", details);
    {
        TGlobalRegisterUse use = TableOf("R");
        ASSERT_TRUE(use);
        EXPECT_TRUE(use->m_b2Bit);
        EXPECT_EQ(use->FindMaxMate(found, 0, false), longest);
    }
    {
        // Every mate as the plain table gives it; what is not a mate there is
        // not known from a generation under way.
        const std::vector<uint16_t> got = LoadedValues("R");
        ASSERT_EQ(got.size(), plain.size());
        for (size_t i = 1; i < got.size(); ++i)
            ASSERT_EQ(got[i], plain[i] == 0 ? TABLE_NO_ANSWER : plain[i]) << i;
    }
    Unload("R");

    std::vector<std::string> told;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        told.push_back(text);
        return platform::IDOK;
    });
    // Details of another size, sealed as they are: the improper size is said.
    std::filesystem::resize_file(details, table.size() - 1);
    Seal("R", details);
    EXPECT_FALSE(TableOf("R"));
    ASSERT_EQ(told.size(), 1u);
    EXPECT_EQ(told[0].rfind("Data file size and/or its header seems improper:\n\n" + details, 0), 0u) << told[0];
    Unload("R");
    // Details without their record, and none at all.
    WriteFile(details, table);
    std::filesystem::remove(details + ".check");
    EXPECT_FALSE(TableOf("R"));
    Unload("R");
    std::filesystem::remove(details);
    EXPECT_FALSE(TableOf("R"));
    Unload("R");
    platform::SetMessageBoxHandler({});

    // A mate bit cleared under a length, a length put under no bit.
    size_t mate = 1;
    while (table[mate] == 0)
        ++mate;
    size_t none = 1;
    while (table[none] != 0)
        ++none;
    std::vector<uint8_t> other = table;
    other[none] = 3;
    std::vector<uint8_t> bits = TwoBitsOf(table);
    bits[mate / 4] = static_cast<uint8_t>(bits[mate / 4] & ~(1 << (2 * (mate % 4))));
    WriteFile(details, other);
    WriteFile(A, bits);
    Seal("R", A);
    Seal("R", details);
    const std::vector<uint16_t> mixed = LoadedValues("R");
    ASSERT_EQ(mixed.size(), plain.size());
    EXPECT_EQ(mixed[mate], TABLE_NO_ANSWER);
    EXPECT_EQ(mixed[none], TABLE_NO_ANSWER);
}

// A table file that cannot be read whole fails its load: it is not read
// from the disk instead.
TEST(TableLoading, AShortReadFailsTheLoad)
{
    TDataFolder folder("shortread");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    std::filesystem::remove(A + ".lz4");
    TSetting<bool> disk(GlobalRegisterForceDiskAccess, false);
    {
        TGlobalRegisterUse use = TableOf("R");
        ASSERT_TRUE(use);
        ASSERT_NE(use->PlainData(), nullptr) << "the table is read into memory";
    }
    Unload("R");
    SetTableReadLimitForTests(1000);
    const bool bLoaded = static_cast<bool>(TableOf("R"));
    SetTableReadLimitForTests(0);
    EXPECT_FALSE(bLoaded);
}

// A 2-bit file stands for a generation still under way: a position it has
// not settled yet (here every mate longer than two moves) is not known,
// never "no mate".
TEST(TableLoading, AnUnfinishedTwoBitTableNeverAnswersNoMate)
{
    TDataFolder folder("twobit-partial");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    const std::string details = A + ".details";
    std::filesystem::remove(A + ".lz4");
    const std::vector<uint16_t> plain = LoadedValues("R");
    Unload("R");
    std::vector<uint8_t> partial = FileBytes(A);
    for (size_t i = 1; i < partial.size(); ++i)
        if (partial[i] > 2)
            partial[i] = 0;
    WriteFile(details, partial);
    WriteFile(A, TwoBitsOf(partial));
    Seal("R", A);
    Seal("R", details);
    const std::vector<uint16_t> got = LoadedValues("R");
    ASSERT_EQ(got.size(), plain.size());
    size_t longer = 0;
    for (size_t i = 1; i < got.size(); ++i) {
        if (plain[i] != 0 && plain[i] != TABLE_NO_ANSWER && got[i] != plain[i]) {
            ++longer;
            EXPECT_EQ(got[i], TABLE_NO_ANSWER) << i;
        }
    }
    EXPECT_GT(longer, 0u);
}

// A table of one-byte entries whose first byte says two keeps the width its
// type gives: read as two bytes, half its look-ups would fall past its end.
TEST(TableLoading, TheWidthFlagOfAOneByteTypeIsNotTakenAtItsWord)
{
    TDataFolder folder("width");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    std::filesystem::remove(A + ".lz4");
    TSetting<bool> disk(GlobalRegisterForceDiskAccess, false);
    const std::vector<uint16_t> plain = LoadedValues("R");
    Unload("R");
    std::vector<uint8_t> bytes = FileBytes(A);
    bytes[0] = static_cast<uint8_t>(bytes[0] | TABLE_FLAG_TWO_BYTES);
    WriteFile(A, bytes);
    Seal("R", A);
    TGlobalRegisterUse use = TableOf("R");
    ASSERT_TRUE(use);
    ASSERT_NE(use->PlainData(), nullptr);
    EXPECT_EQ(use->m_nElementSize, 1u);
    std::vector<uint16_t> got;
    for (uint64_t i = 0; i < use->GetElementCount(); ++i)
        got.push_back(use->IsMateByIndexValue(i));
    got[0] = plain[0];
    EXPECT_EQ(got, plain);
}
