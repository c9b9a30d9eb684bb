// Verification of the tables with the searches' recomputation of every
// entry from the entries a move later: a generated table agrees with it on
// every entry, a spoiled entry is found, listed and fixed, and the lists,
// the walk over the files and the files' check records go with it.

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "endgame/GlobalRegister.h"
#include "endgame/TableStatus.h"
#include "endgame/TableVerification.h"
#include "endgame/ToolRunSettings.h"
#include "platform/MessageBox.h"
#include "endgame/TableTestSupport.h"
#include "search/WiredTableMateLength.h"

using namespace table_tests;

namespace {

namespace fs = std::filesystem;

std::vector<std::string> Lines(const std::string& name)
{
    std::ifstream in(name);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

TVerifyResult Verify(const TDataFolder& folder, const char* type, TFixMode fix, TSecondPass pass = TSecondPass::No)
{
    TVerifyRun run;
    run.m_sType = type;
    run.m_fix = fix;
    run.m_secondPass = pass;
    run.m_sListFolder = folder.Dir().string();
    return VerifyPrecalculatedData(run);
}

// An index of a White-to-move position stored with the given mate length.
uint64_t IndexWithValue(const std::vector<uint8_t>& table, const char* type, uint8_t moves)
{
    TGlobalRegister reg(TypeNumberOfLetters(type));
    for (uint64_t i = 1; i < table.size(); ++i) {
        TTablePlacement p;
        if (table[i] == moves && reg.PlacementOfIndex(i, p))
            return i;
    }
    return 0;
}

// A mate of 5 moves in the rook's data file A stored as no mate, with A's
// record made anew so that the loads take it; the index (0: none found),
// bytes receives the file as it now is.
uint64_t LoseAMateInTheSealedFile(const std::string& A, std::vector<uint8_t>& bytes)
{
    bytes = FileBytes(A);
    const uint64_t lost = IndexWithValue(bytes, "R", 5);
    if (lost == 0)
        return 0;
    bytes[lost] = 0;
    WriteBytes(A, bytes);
    Seal("R", A);
    return lost;
}

// The rook's table made, its true values read, then a mate of 5 moves lost in
// both the data file A and the LZ4 copy the loads take first, each sealed.
struct TLostMateInBoth {
    std::vector<uint16_t> truth;
    std::string A;
    std::vector<uint8_t> spoiled;
    uint64_t lost = 0;
};

TLostMateInBoth LoseAMateInBoth(TDataFolder& folder)
{
    TLostMateInBoth t;
    if (Generate({"Q", "R"}) != "")
        return t;
    t.truth = LoadedValues("R");
    Unload("R");
    t.A = folder.Precalc("R.precalc");
    t.lost = LoseAMateInTheSealedFile(t.A, t.spoiled);
    if (t.lost != 0 && WritePackedImage(t.spoiled.data(), t.spoiled.size(), t.A + ".lz4"))
        Seal("R", t.A + ".lz4");
    else
        t.lost = 0;
    return t;
}

TEST(TableVerification, AGeneratedTableHasNoFaultAndASpoiledByteIsFixed)
{
    TDataFolder folder("verify");
    ASSERT_EQ(Generate({"Q", "R"}), "");
    // The generator's lengths and the recomputed ones agree on every entry.
    for (const char* type : {"Q", "R"}) {
        TVerifyResult clean = Verify(folder, type, TFixMode::Off);
        EXPECT_EQ(clean.m_sError, "") << type;
        EXPECT_EQ(clean.m_sStatus, "Complete (0 fault(s) found, 0 fixable, 0 fixed)") << type;
        EXPECT_FALSE(std::filesystem::exists(folder.Dir() / ("PrecalcFailures" + std::string(type) + ".txt"))) << type;
    }
    const std::string list = (folder.Dir() / "PrecalcFailuresR.txt").string();

    // A mate lost (stored 0 where 9 plies are found) is fixable: with fixing
    // on, the byte is written back; a second check finds nothing.
    const std::string A = folder.Precalc("R.precalc");
    const std::vector<uint8_t> good = FileBytes(A);
    const uint64_t lost = IndexWithValue(good, "R", 5);
    ASSERT_NE(lost, 0u);
    std::vector<uint8_t> spoiled = good;
    spoiled[lost] = 0;
    WriteBytes(A, spoiled);
    std::filesystem::remove(A + ".lz4"); // the plain file serves
    TVerifyResult fixed = Verify(folder, "R", TFixMode::On);
    EXPECT_EQ(fixed.m_sError, "");
    EXPECT_GE(fixed.m_nFaults, 1u);
    EXPECT_GE(fixed.m_nFixed, 1u);
    EXPECT_EQ(FileBytes(A)[lost], 5);
    bool bListed = false;
    for (const std::string& line : Lines(list))
        bListed |= line.rfind(std::to_string(lost) + ",", 0) == 0 && line.size() > 4 && line.substr(line.size() - 4) == ",0,9";
    EXPECT_TRUE(bListed);
    EXPECT_EQ(Verify(folder, "R", TFixMode::Off).m_nFaults, 0u);
    EXPECT_TRUE(FileBytes(A) == good);

    // A mate made longer than the real one is a fault, but not fixable.
    std::filesystem::remove(list);
    spoiled = good;
    spoiled[lost] = 6;
    WriteBytes(A, spoiled);
    TVerifyResult longer = Verify(folder, "R", TFixMode::On);
    EXPECT_GE(longer.m_nFaults, 1u);
    EXPECT_EQ(FileBytes(A)[lost], 5); // 0 < 9 < 11: the shorter mate is written
    spoiled[lost] = 4;                 // shorter than possible: logged only
    WriteBytes(A, spoiled);
    std::filesystem::remove(list);
    TVerifyResult shorter = Verify(folder, "R", TFixMode::On);
    EXPECT_GE(shorter.m_nFaults, 1u);
    EXPECT_EQ(FileBytes(A)[lost], 4);
}

// The copy the solve reads first damaged (it fails its record) while the
// plain file is sound: the values are checked in the sound file, the damaged
// copy is written anew from it, and the sound file is never written over
// with the damage (here a lost mate, which a check could mend, beside a mate
// shorter than the real one, which it cannot).
TEST(TableVerification, ADamagedCopyIsWrittenAnewFromTheSoundFile)
{
    TDataFolder folder("damagedcopy");
    ASSERT_EQ(Generate({"Q", "R"}), "");
    const std::vector<uint16_t> truth = LoadedValues("R");
    Unload("R");
    const std::string A = folder.Precalc("R.precalc");
    const std::vector<uint8_t> good = FileBytes(A);
    std::vector<uint8_t> damaged = good;
    const uint64_t lost = IndexWithValue(good, "R", 5);
    ASSERT_NE(lost, 0u);
    damaged[lost] = 0;
    damaged[IndexWithValue(damaged, "R", 5)] = 4;
    ASSERT_TRUE(WritePackedImage(damaged.data(), damaged.size(), A + ".lz4")); // its record stays the sound one's

    TVerifyResult result = Verify(folder, "R", TFixMode::On);
    EXPECT_EQ(result.m_sError, "");
    EXPECT_EQ(result.m_sStatus, "Complete (1 fault(s) found, 1 fixable, 1 fixed)");
    EXPECT_TRUE(FileBytes(A) == good);
    EXPECT_EQ(CheckTableFile(TGlobalRegister(TypeNumberOfLetters("R")), A + ".lz4"), TTableCheck::Ok);
    EXPECT_TRUE(LoadedValues("R") == truth);
}

// A partial check takes the table the loads take, finished or not: a mate
// past the longest one stored is not counted as lost, one below it is, and
// with fixing on it is fixed in the data file.
TEST(TableVerification, APartialCheckTakesTheLoadedTableAndFixesIt)
{
    TDataFolder folder("partial");
    ASSERT_EQ(Generate({"Q", "R"}), "");
    const std::vector<uint16_t> truth = LoadedValues("R");
    Unload("R");
    std::vector<std::string> asked;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        asked.push_back(text);
        return platform::IDOK;
    });
    TVerifyRun run;
    run.m_sType = "R";
    run.m_bPartial = true;
    run.m_sListFolder = folder.Dir().string();
    const TVerifyResult clean = VerifyPrecalculatedData(run);
    EXPECT_EQ(clean.m_sError, "");
    EXPECT_EQ(clean.m_sStatus, "Complete (0 fault(s) found, 0 fixable, 0 fixed)");
    ASSERT_EQ(asked.size(), 1u);
    EXPECT_EQ(asked[0].rfind("Max. mate in the partially generated file is #", 0), 0u);

    const std::string A = folder.Precalc("R.precalc");
    std::vector<uint8_t> bytes;
    const uint64_t lost = LoseAMateInTheSealedFile(A, bytes);
    ASSERT_NE(lost, 0u);
    RemoveTableFile(A + ".lz4");
    run.m_fix = TFixMode::On;
    const TVerifyResult fixed = VerifyPrecalculatedData(run);
    EXPECT_EQ(fixed.m_sError, "");
    EXPECT_GE(fixed.m_nFixed, 1u);
    EXPECT_EQ(FileBytes(A)[lost], 5);
    EXPECT_EQ(CheckTableFile(TGlobalRegister(TypeNumberOfLetters("R")), A), TTableCheck::Ok);
    EXPECT_TRUE(LoadedValues("R") == truth);
    platform::SetMessageBoxHandler({});
}

// A fix is written into the data file as soon as it is found: a run stopped
// right after it keeps it, the file still matches its record and the copy
// the loads take first is made anew from it.  Without a data file to write
// into the fixing is off, with the message that says so.
TEST(TableVerification, AFixGoesIntoTheDataFileAtOnce)
{
    TDataFolder folder("fixstop");
    const TLostMateInBoth t = LoseAMateInBoth(folder);
    ASSERT_NE(t.lost, 0u);
    const std::vector<uint16_t>& truth = t.truth;
    const TGlobalRegister reg(TypeNumberOfLetters("R"));
    const std::string& A = t.A;
    const std::vector<uint8_t>& spoiled = t.spoiled;
    const uint64_t lost = t.lost;

    std::atomic<uint8_t> command{0};
    std::vector<std::string> asked;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        asked.push_back(text);
        if (text == "Error encountered. Try fix?")
            command = 3;
        return platform::IDYES;
    });
    TVerifyRun run;
    run.m_sType = "R";
    run.m_fix = TFixMode::Ask;
    run.m_nThreads = 1;
    run.m_pCommand = &command;
    run.m_sListFolder = folder.Dir().string();
    const TVerifyResult stopped = VerifyPrecalculatedData(run);
    EXPECT_EQ(asked, std::vector<std::string>{"Error encountered. Try fix?"});
    EXPECT_EQ(stopped.m_sStatus, "Cancelled");
    EXPECT_EQ(stopped.m_nFixed, 1u);
    EXPECT_EQ(FileBytes(A)[lost], 5);
    EXPECT_EQ(CheckTableFile(reg, A), TTableCheck::Ok);
    EXPECT_EQ(CheckTableFile(reg, A + ".lz4"), TTableCheck::Ok);
    EXPECT_TRUE(LoadedValues("R") == truth);
    Unload("R");

    // The LZ4 copy alone: the lost mate is fixable, and nothing is fixed.
    ASSERT_TRUE(WritePackedImage(spoiled.data(), spoiled.size(), A + ".lz4"));
    Seal("R", A + ".lz4");
    RemoveTableFile(A);
    const std::vector<uint8_t> copy = FileBytes(A + ".lz4");
    asked.clear();
    command = 0;
    run.m_fix = TFixMode::On;
    const TVerifyResult unfixed = VerifyPrecalculatedData(run);
    EXPECT_EQ(unfixed.m_sError, "");
    EXPECT_GE(unfixed.m_nFixable, 1u);
    EXPECT_EQ(unfixed.m_nFixed, 0u);
    EXPECT_EQ(asked, std::vector<std::string>{"Cannot open file " + A +
                                              " for update.\nAny detected incoherencies will not be fixed.\n\nUse ini option "
                                              "AskIfSaveAfterDecompressAllToMem in order to create updatable uncompressed precalc file."});
    EXPECT_TRUE(FileBytes(A + ".lz4") == copy);
    EXPECT_FALSE(fs::exists(A));
    platform::SetMessageBoxHandler({});
}

// The copy the loads take first is the checked table: a fix written into a
// data file that fails its record (and holds a fault of its own) reaches the
// copy too, every file being written anew from the mended table.
TEST(TableVerification, AFixReachesTheCopyTheLoadsTake)
{
    TDataFolder folder("fixcopy");
    const TLostMateInBoth t = LoseAMateInBoth(folder);
    ASSERT_NE(t.lost, 0u);
    const TGlobalRegister reg(TypeNumberOfLetters("R"));
    const std::string& A = t.A;
    // A claims a mate where there is none, which no fix mends, and so no
    // longer matches its record.
    std::vector<uint8_t> bytes = FileBytes(A);
    const uint64_t none = IndexWithValue(bytes, "R", 0);
    ASSERT_NE(none, 0u);
    bytes[none] = 3;
    WriteBytes(A, bytes);
    ASSERT_NE(CheckTableFile(reg, A), TTableCheck::Ok);

    platform::SetMessageBoxHandler([](const std::string&, const std::string&, unsigned) { return platform::IDYES; });
    TVerifyRun run;
    run.m_sType = "R";
    run.m_fix = TFixMode::On;
    run.m_nThreads = 1;
    run.m_sListFolder = folder.Dir().string();
    const TVerifyResult fixed = VerifyPrecalculatedData(run);
    platform::SetMessageBoxHandler({});
    EXPECT_EQ(fixed.m_sError, "");
    EXPECT_EQ(fixed.m_nFixed, 1u);
    EXPECT_EQ(CheckTableFile(reg, A + ".lz4"), TTableCheck::Ok);
    EXPECT_EQ(CheckTableFile(reg, A), TTableCheck::Ok);
    EXPECT_TRUE(LoadedValues("R") == t.truth);
    Unload("R");
}

// The second pass reads the first pass's list: a line that names no index
// of the table is skipped, never used to set a bit.
TEST(TableVerification, TheSecondPassSkipsListLinesThatNameNoIndex)
{
    TDataFolder folder("pass2");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string list = (folder.Dir() / "PrecalcFailuresR.txt").string();
    {
        std::ofstream out(list);
        out << "12345,8/8/8/8/8/8/8/8,0,0\n"
            << "99999999999999999,x,1,1\n"
            << "40960,x,1,1\n"
            << "abc,x,1,1\n"
            << "no comma\n";
    }
    TVerifyResult r = Verify(folder, "R", TFixMode::Off, TSecondPass::Yes);
    EXPECT_EQ(r.m_sError, "");
    EXPECT_EQ(r.m_nListLinesSkipped, 4u);
    EXPECT_EQ(r.m_nFaults, 0u);
    // A second-pass list left over blocks another second pass.
    WriteBytes((folder.Dir() / "PrecalcFailuresR_pass2.txt").string(), {'1'});
    EXPECT_NE(Verify(folder, "R", TFixMode::Off, TSecondPass::Yes).m_sError.find("PrecalcFailuresR_pass2.txt"),
              std::string::npos);
    // The first list is opened before the left-over one is looked at: a first
    // list gone once the question is answered is said as such.
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        if (text.rfind("Unempty log file ", 0) == 0)
            fs::remove(list);
        return platform::IDYES;
    });
    EXPECT_EQ(Verify(folder, "R", TFixMode::Off, TSecondPass::Ask).m_sError, "Cannot open file " + list);
    platform::SetMessageBoxHandler({});
}

// A table whose generation is under way (2-bit state) is not a table to
// verify, nor to look positions up in; its file stays as it is.
TEST(TableVerification, ATableBeingGeneratedIsNotVerified)
{
    TDataFolder folder("pending");
    std::atomic<uint8_t> command{0};
    TPrecalculateRun run;
    run.m_types = {"R"};
    run.m_mode = TGenerationMode::BitData;
    run.m_pCommand = &command;
    run.m_levelSaved = [&](const std::string&, uint16_t level) {
        if (level == 3)
            command = 3;
    };
    EXPECT_EQ(RunPrecalculation(run), "Cancelled");
    const std::string A = folder.Precalc("R.precalc");
    EXPECT_FALSE(std::filesystem::exists(A));
    const auto before = FileBytes(A + ".level");
    EXPECT_EQ(before.size(), 32u + 40960u / 4);
    EXPECT_FALSE(TableOf("R"));
    TVerifyResult r = Verify(folder, "R", TFixMode::On);
    EXPECT_NE(r.m_sError, "");
    EXPECT_TRUE(FileBytes(A + ".level") == before);
    EXPECT_FALSE(std::filesystem::exists(A));
}

// The window's run asks before it starts: about the options that slow it
// down (Cancel switches one off for this run only), an extra tables folder
// and the fixing.  Fixing left to be asked later still writes a shorter
// mate found (only a lost mate is asked about); No to a question refuses
// the run.
TEST(TableVerification, TheWindowRunAsksBeforeItStarts)
{
    TDataFolder folder("asks");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    std::vector<uint8_t> bytes = FileBytes(A);
    const uint64_t longer = IndexWithValue(bytes, "R", 5);
    ASSERT_NE(longer, 0u);
    bytes[longer] = 6;
    WriteBytes(A, bytes);
    fs::remove(A + ".lz4");
    const uint8_t packed = UseDataPackedForRandomAccess.exchange(2);
    const bool disk = GlobalRegisterForceDiskAccess.exchange(true);
    const std::string extra = PrecalcPath;
    PrecalcPath = (folder.Dir() / "extra").string();

    std::vector<std::string> asked;
    int answer = platform::IDCANCEL;
    platform::SetMessageBoxHandler([&](const std::string& text, const std::string&, unsigned) {
        asked.push_back(text);
        return answer;
    });
    TVerifyRun run;
    run.m_sType = "R";
    run.m_fix = TFixMode::Ask;
    run.m_bAsk = true;
    run.m_sListFolder = folder.Dir().string();
    const TVerifyResult r = VerifyPrecalculatedData(run);
    EXPECT_EQ(r.m_sError, "");
    ASSERT_GE(asked.size(), 4u);
    EXPECT_EQ(asked[0], PACKED_ACCESS_QUESTION);
    EXPECT_EQ(asked[1].rfind("Option to use data from disk (ini: GlobalRegisterForceDiskAccess)", 0), 0u);
    EXPECT_EQ(asked[2], "There is an additional PrecalcPath = " + PrecalcPath + "\nDo you want to continue?");
    EXPECT_EQ(asked[3].rfind("Should program try to fix data", 0), 0u);
    EXPECT_EQ(std::count(asked.begin(), asked.end(), "Error encountered. Try fix?"), 0);
    EXPECT_GE(r.m_nFixed, 1u);
    EXPECT_EQ(FileBytes(A)[longer], 5);
    EXPECT_EQ(UseDataPackedForRandomAccess.load(), 2);
    EXPECT_TRUE(GlobalRegisterForceDiskAccess.load());

    // No to the first question: nothing is checked, nothing written.
    bytes[longer] = 6;
    WriteBytes(A, bytes);
    fs::remove(folder.Dir() / "PrecalcFailuresR.txt");
    asked.clear();
    answer = platform::IDNO;
    const TVerifyResult refused = VerifyPrecalculatedData(run);
    EXPECT_EQ(asked, std::vector<std::string>{PACKED_ACCESS_QUESTION});
    EXPECT_EQ(refused.m_sStatus, "");
    EXPECT_EQ(FileBytes(A)[longer], 6);
    EXPECT_FALSE(fs::exists(folder.Dir() / "PrecalcFailuresR.txt"));

    // The generation asks the same, once for the types it makes.
    asked.clear();
    TPrecalculateRun generation;
    generation.m_types = {"Q"};
    generation.m_answers.m_bAsk = true;
    answer = platform::IDNO;
    EXPECT_EQ(RunPrecalculation(generation), "Cancelled");
    EXPECT_EQ(asked, std::vector<std::string>{PACKED_ACCESS_QUESTION});
    UseDataPackedForRandomAccess.store(0);
    GlobalRegisterForceDiskAccess.store(false);
    asked.clear();
    EXPECT_EQ(RunPrecalculation(generation), "Cancelled");
    EXPECT_EQ(asked, std::vector<std::string>{"There is an additional PrecalcPath = " + PrecalcPath + "\nDo you want to continue?"});
    EXPECT_FALSE(fs::exists(folder.Precalc("Q.precalc")));

    platform::SetMessageBoxHandler({});
    PrecalcPath = extra;
    UseDataPackedForRandomAccess.store(packed);
    GlobalRegisterForceDiskAccess.store(disk);
}

// A stop ends the check with the status "Cancelled" and says why.
TEST(TableVerification, AStopEndsTheCheckAndSaysWhy)
{
    TDataFolder folder("stop");
    ASSERT_EQ(Generate({"R"}), "");
    std::atomic<uint8_t> command{3};
    TVerifyRun run;
    run.m_sType = "R";
    run.m_sListFolder = folder.Dir().string();
    run.m_pCommand = &command;
    const TVerifyResult r = VerifyPrecalculatedData(run);
    EXPECT_TRUE(r.m_bCancelled);
    EXPECT_EQ(r.m_sStatus, "Cancelled");
    EXPECT_EQ(r.m_sError, "Check failed because of the following reason:\nCancelled by user");
}

TEST(TableStatus, TheWalkOverTheFilesOnDisk)
{
    std::vector<std::string> order;
    std::string t = "QQ";
    do
        order.push_back(t);
    while (NextPositionTypeName(2, t, false));
    ASSERT_GE(order.size(), 10u);
    EXPECT_EQ(std::vector<std::string>(order.begin(), order.begin() + 9),
              (std::vector<std::string>{"QQ", "QR", "QB", "QN", "Qq", "Qr", "Qb", "Qn", "RR"}));
    EXPECT_EQ(order.back(), "Nn");
    std::vector<std::string> pawns;
    t = "Q";
    do
        if (t.find_first_of("Pp") != std::string::npos)
            pawns.push_back(t);
    while (NextPositionTypeName(1, t, true));
    EXPECT_EQ(pawns, std::vector<std::string>{"P"});
    for (const char* none : {"B", "N", "Nn", "Brp", "Bqr"})
        EXPECT_TRUE(IsTypeWithoutMates(none)) << none;
    for (const char* some : {"Q", "BN", "Bpp", "NP"})
        EXPECT_FALSE(IsTypeWithoutMates(some)) << some;

    TDataFolder folder("walk");
    ASSERT_EQ(Generate({"Q", "R"}), "");
    std::vector<std::string> log, missing;
    TFilesWalk walk;
    walk.m_bVerify = true;
    walk.m_nMaxMen = 3;
    walk.m_log = [&](const std::string& line) { log.push_back(line); };
    walk.m_continueAfterMissing = [&](const std::string& text, bool) {
        missing.push_back(text);
        return true;
    };
    VerifyPrecalculatedFiles(walk);
    EXPECT_EQ(missing, std::vector<std::string>{"List of missing precalculated data for positions with 3 pieces with pawns:\nP"});
    EXPECT_EQ(std::count(log.begin(), log.end(), "Verification of precalculated data for position type Q complete - all OK"), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Verification of precalculated data for position type R complete - all OK"), 1);
    // From a start type on only.
    log.clear();
    walk.m_sStartType = "R";
    VerifyPrecalculatedFiles(walk);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Starting verification of precalculated data for position type Q"), 0);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Starting verification of precalculated data for position type R"), 1);
    // A check the user stops says so and ends the walk: R is not checked.
    log.clear();
    walk.m_sStartType.clear();
    std::atomic<uint8_t> stop{3};
    walk.m_runVerification = [&](TVerifyRun& run) {
        run.m_pCommand = &stop;
        return VerifyPrecalculatedData(run);
    };
    VerifyPrecalculatedFiles(walk);
    walk.m_runVerification = nullptr;
    EXPECT_EQ(log, (std::vector<std::string>{
                       "Starting verification of precalculated data for position type Q",
                       "Verification of precalculated data for position type Q complete - all OK but stopped by user."}));

    // Before the last class the list asks whether to go on; after it, not.
    TDataFolder rookOnly("walk-rook");
    ASSERT_EQ(Generate({"R"}), "");
    missing.clear();
    walk.m_sStartType.clear();
    walk.m_bVerify = false;
    VerifyPrecalculatedFiles(walk);
    EXPECT_EQ(missing, (std::vector<std::string>{
                           "List of missing precalculated data for positions with 3 pieces without pawns:\nQ\n\n"
                           "Should program look for missing precalculated data for positions with more pieces?",
                           "List of missing precalculated data for positions with 3 pieces with pawns:\nP"}));
}

// A file the loads refuse (it fails its record) is a fault of the type: the
// walk over the files, which reports counts only, says so.
TEST(TableStatus, TheWalkCountsAFileThatFailsItsRecord)
{
    TDataFolder folder("walkdamaged");
    ASSERT_EQ(Generate({"Q", "R"}), "");
    const std::string A = folder.Precalc("R.precalc");
    std::vector<uint8_t> damaged = FileBytes(A);
    damaged[IndexWithValue(damaged, "R", 5)] = 4;
    ASSERT_TRUE(WritePackedImage(damaged.data(), damaged.size(), A + ".lz4")); // its record stays the sound one's
    std::vector<std::string> log;
    TFilesWalk walk;
    walk.m_bVerify = true;
    walk.m_nMaxMen = 3;
    walk.m_log = [&](const std::string& line) { log.push_back(line); };
    walk.m_continueAfterMissing = [](const std::string&, bool) { return true; };
    VerifyPrecalculatedFiles(walk);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Verification of precalculated data for position type R complete: 1 failure(s) detected"),
              1);
    EXPECT_EQ(std::count(log.begin(), log.end(), "Verification of precalculated data for position type Q complete - all OK"), 1);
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
