// A table is used only when it is whole and of its type: files cut short,
// damaged, of another type or without their check record are refused (or
// passed over for a sound file of the type), whatever was loaded answers as
// the true table does, generators of one folder take turns while loads go
// on, and a check accepts a file only when it holds no fault.

#include <gtest/gtest.h>

#include <filesystem>
#include <thread>

#include "endgame/TableVerification.h"
#include "TableTestSupport.h"

using namespace table_tests;

namespace {

namespace fs = std::filesystem;

struct TSpoil {
    const char* name;
    TTableCheck plainCheck, lz4Check;
    bool bLoads;            // a sound file of the type is left to serve
    void (*spoil)(const TDataFolder&);
};

void FlipByte(const std::string& name, size_t at)
{
    std::vector<uint8_t> bytes = FileBytes(name);
    bytes[at % bytes.size()] ^= 0x40;
    WriteBytes(name, bytes);
}

TEST(TableIntegrity, ALoadedTableIsAlwaysTheTrueOne)
{
    using C = TTableCheck;
    const std::vector<TSpoil> cases = {
        {"intact", C::Ok, C::Ok, true, [](const TDataFolder&) {}},
        {"data file cut short, no copy", C::OtherSize, C::Ok, false,
         [](const TDataFolder& f) {
             fs::resize_file(f.Precalc("R.precalc"), 20000);
             RemoveTableFile(f.Precalc("R.precalc.lz4"));
         }},
        {"copy cut short", C::Ok, C::OtherSize, true,
         [](const TDataFolder& f) { fs::resize_file(f.Precalc("R.precalc.lz4"), 300); }},
        {"copy with a byte changed", C::Ok, C::BadChecksum, true,
         [](const TDataFolder& f) { FlipByte(f.Precalc("R.precalc.lz4"), 200); }},
        {"queen table copied in", C::BadChecksum, C::OtherSize, false,
         [](const TDataFolder& f) {
             Copy(f, "Q.precalc", "R.precalc");
             Copy(f, "Q.precalc.lz4", "R.precalc.lz4");
         }},
        {"queen table copied in with its records", C::OtherType, C::OtherType, false,
         [](const TDataFolder& f) {
             for (const char* s : {"", ".check", ".lz4", ".lz4.check"})
                 Copy(f, (std::string("Q.precalc") + s).c_str(), (std::string("R.precalc") + s).c_str());
         }},
        {"a level of a run under the final name", C::BadChecksum, C::NoRecord, false,
         [](const TDataFolder& f) {
             std::vector<uint8_t> level = FileBytes(f.Precalc("R.precalc"));
             std::fill(level.begin() + 100, level.end(), 0x7F);
             WriteBytes(f.Precalc("R.precalc"), level);
             fs::remove(f.Precalc("R.precalc.lz4.check"));
         }},
        {"records lost", C::NoRecord, C::BadRecord, false,
         [](const TDataFolder& f) {
             fs::remove(f.Precalc("R.precalc.check"));
             WriteBytes(f.Precalc("R.precalc.lz4.check"), {'x'});
         }},
    };
    TDataFolder folder("integrity");
    ASSERT_EQ(Generate({"Q", "R"}), "");
    const fs::path saved = folder.Dir() / "saved";
    fs::copy(folder.Dir() / "Precalc", saved);
    const std::vector<uint16_t> truth = LoadedValues("R");
    ASSERT_EQ(truth.size(), 40960u);
    Unload("R");
    const TGlobalRegister r(TypeNumberOfLetters("R"));
    for (const TSpoil& c : cases) {
        fs::remove_all(folder.Dir() / "Precalc");
        fs::copy(saved, folder.Dir() / "Precalc");
        c.spoil(folder);
        EXPECT_EQ(CheckTableFile(r, folder.Precalc("R.precalc")), c.plainCheck) << c.name;
        if (fs::exists(folder.Precalc("R.precalc.lz4")))
            EXPECT_EQ(CheckTableFile(r, folder.Precalc("R.precalc.lz4")), c.lz4Check) << c.name;
        const std::vector<uint16_t> loaded = LoadedValues("R");
        EXPECT_EQ(!loaded.empty(), c.bLoads) << c.name;
        EXPECT_TRUE(loaded.empty() || loaded == truth) << c.name;
        Unload("R");
    }
}

// Two generators of one folder at once take turns; loads that go on
// meanwhile find no table or the whole one, never a part of one.
TEST(TableIntegrity, GeneratorsOfOneFolderTakeTurnsWhileLoadsGoOn)
{
    TDataFolder folder("turns");
    ASSERT_EQ(Generate({"R"}), "");
    const std::vector<uint16_t> truth = LoadedValues("R");
    Unload("R");
    std::atomic<int> running{2};
    std::atomic<int> waits{0};
    std::string results[2];
    std::vector<std::thread> threads;
    for (int t = 0; t < 2; ++t)
        threads.emplace_back([&, t] {
            TPrecalculateRun run;
            run.m_types = {"R"};
            run.m_nThreads = 2;
            run.m_progress = [&](const std::string& line) {
                if (line.find("waiting for it to end") != std::string::npos)
                    ++waits;
            };
            results[t] = RunPrecalculation(run);
            --running;
        });
    int partial = 0, loads = 0;
    while (running.load() > 0) {
        const std::vector<uint16_t> loaded = LoadedValues("R");
        partial += !loaded.empty() && loaded != truth;
        loads += !loaded.empty();
        Unload("R");
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(results[0], "");
    EXPECT_EQ(results[1], "");
    EXPECT_EQ(waits.load(), 1);
    EXPECT_EQ(partial, 0) << loads << " loads";
    EXPECT_TRUE(LoadedValues("R") == truth);
}

} // namespace

// A generation writes its tables under temporary names nobody can foresee:
// links put at the names an older program used (<table>.tmp<pid>_t) lead
// nowhere, and the finished tables are files of their own.  A link at a check
// record's name is refused with a message and the table is not put in place.
// What the links point to stays as it was.
TEST(TableIntegrity, AGenerationWritesThroughNoPlantedLink)
{
    const std::vector<uint8_t> keep{'k', 'e', 'e', 'p'};
    const std::string pid = std::to_string(::getpid());
    {
        TDataFolder folder("planted-temp");
        fs::create_directories(folder.Dir() / "Precalc");
        const std::string victim = (folder.Dir() / "victim").string();
        WriteBytes(victim, keep);
        for (const char* table : {"R.precalc", "R.precalc.lz4"})
            fs::create_symlink(victim, folder.Precalc(std::string(table) + ".tmp" + pid + "_t"));
        EXPECT_EQ(Generate({"R"}), "");
        EXPECT_EQ(FileBytes(victim), keep);
        const TGlobalRegister reg(TypeNumberOfLetters("R"));
        for (const char* table : {"R.precalc", "R.precalc.lz4"}) {
            EXPECT_FALSE(fs::is_symlink(folder.Precalc(table))) << table;
            EXPECT_EQ(CheckTableFile(reg, folder.Precalc(table)), TTableCheck::Ok) << table;
        }
    }
    {
        TDataFolder folder("planted-record");
        fs::create_directories(folder.Dir() / "Precalc");
        const std::string victim = (folder.Dir() / "victim").string();
        WriteBytes(victim, keep);
        fs::create_symlink(victim, folder.Precalc("R.precalc.lz4.check"));
        // The copy is not written through the link; the table, which needs
        // no copy, is finished all the same.
        EXPECT_EQ(Generate({"R"}), "");
        EXPECT_EQ(FileBytes(victim), keep);
        EXPECT_FALSE(fs::exists(folder.Precalc("R.precalc.lz4")));
        EXPECT_EQ(CheckTableFile(TGlobalRegister(TypeNumberOfLetters("R")), folder.Precalc("R.precalc")), TTableCheck::Ok);
    }
}
