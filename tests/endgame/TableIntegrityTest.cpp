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

void Unload(const char* type)
{
    TGlobalRegisterManager::Instance().Unload(TypeNumberOfLetters(type));
}

// The values of the loaded table of a type, or empty when none is loaded.
std::vector<uint16_t> LoadedValues(const char* type)
{
    std::vector<uint16_t> values;
    TGlobalRegisterUse use = TableOf(type);
    if (use)
        for (uint64_t i = 0; i < use->GetElementCount(); ++i)
            values.push_back(use->IsMateByIndexValue(i));
    return values;
}

struct TSpoil {
    const char* name;
    TTableCheck plainCheck, lz4Check;
    bool bLoads;            // a sound file of the type is left to serve
    void (*spoil)(const TDataFolder&);
};

void Copy(const TDataFolder& f, const char* from, const char* to)
{
    fs::copy_file(f.Precalc(from), f.Precalc(to), fs::copy_options::overwrite_existing);
}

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

// A table file without its record (an older program's) is taken once a
// check finds no fault in it; a foreign one is never taken, fixed or not.
TEST(TableIntegrity, ACheckAcceptsOnlyAFileWithoutFaults)
{
    TDataFolder folder("accept");
    ASSERT_EQ(Generate({"Q", "R"}), "");
    const std::vector<uint16_t> truth = LoadedValues("R");
    Unload("R");
    TVerifyRun run;
    run.m_sType = "R";
    run.m_sListFolder = folder.Dir().string();
    for (const char* f : {"R.precalc.check", "R.precalc.lz4.check"})
        fs::remove(folder.Precalc(f));
    EXPECT_TRUE(LoadedValues("R").empty());
    Unload("R");
    TVerifyResult seen = VerifyPrecalculatedData(run);
    EXPECT_EQ(seen.m_sStatus, "Complete (2 fault(s) found, 2 fixable, 0 fixed)");
    ASSERT_EQ(seen.m_vFileFaults.size(), 2u);
    EXPECT_NE(seen.m_vFileFaults[0].find("R.precalc.lz4 has no check record"), std::string::npos);
    run.m_fix = TFixMode::On;
    EXPECT_EQ(VerifyPrecalculatedData(run).m_sStatus, "Complete (2 fault(s) found, 2 fixable, 2 fixed)");
    EXPECT_TRUE(LoadedValues("R") == truth);
    Unload("R");

    // The queen's table under the rook's name, records and all.
    for (const char* s : {"", ".check", ".lz4", ".lz4.check"})
        Copy(folder, (std::string("Q.precalc") + s).c_str(), (std::string("R.precalc") + s).c_str());
    run.m_fix = TFixMode::Off;
    TVerifyResult foreign = VerifyPrecalculatedData(run);
    EXPECT_GT(foreign.m_nFaults, 2u);
    EXPECT_NE(foreign.m_vFileFaults.at(0).find("R.precalc.lz4 is marked as a table of another type"), std::string::npos);
    run.m_fix = TFixMode::On;
    VerifyPrecalculatedData(run);
    const std::vector<uint16_t> after = LoadedValues("R");
    EXPECT_TRUE(after.empty() || after == truth);
}

} // namespace
