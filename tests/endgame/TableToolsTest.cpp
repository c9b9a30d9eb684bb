// The tools on the tables: verification with its failure lists and fixes,
// longest mates and their cache, the window's status and browsing texts,
// and the walk over the tables on disk.

#include <gtest/gtest.h>

#include <fstream>

#include "board/texts/RootPosition.h"
#include "endgame/MaxMate.h"
#include "endgame/TableStatus.h"
#include "endgame/TableVerification.h"
#include "TableTestSupport.h"

using namespace table_tests;

namespace {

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

TEST(TableVerification, AGeneratedTableHasNoFaultAndASpoiledByteIsFixed)
{
    TDataFolder folder("verify");
    ASSERT_EQ(Generate({"R"}), "");
    const std::string list = (folder.Dir() / "PrecalcFailuresR.txt").string();
    TVerifyResult clean = Verify(folder, "R", TFixMode::Off);
    EXPECT_EQ(clean.m_sError, "");
    EXPECT_EQ(clean.m_sStatus, "Complete (0 fault(s) found, 0 fixable, 0 fixed)");
    EXPECT_FALSE(std::filesystem::exists(list));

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

TEST(TableMaxMate, LongestMatesAndTheirCache)
{
    TDataFolder folder("maxmate");
    ASSERT_EQ(Generate({"R", "QQ"}), "");
    TGlobalRegisterUse r = TableOf("R");
    ASSERT_TRUE(r);
    std::set<uint64_t> none;
    EXPECT_EQ(r->FindMaxMate(none, 0, false), 16);
    EXPECT_TRUE(none.empty());
    std::set<uint64_t> five;
    EXPECT_EQ(r->FindMaxMate(five, 5, false), 16);
    ASSERT_EQ(five.size(), 5u);
    for (uint64_t i : five)
        EXPECT_EQ(r->IsMateByIndexValue(i), 31);
    // The cache: written only where its folder is, read back alike.
    std::set<uint64_t> all;
    EXPECT_EQ(r->FindMaxMate(all, 2048, true), 16);
    EXPECT_FALSE(std::filesystem::exists(r->GetMaxMateCacheFileName()));
    std::filesystem::create_directories(folder.Dir() / "MaxMateIndexesCache");
    all.clear();
    EXPECT_EQ(r->FindMaxMate(all, 2048, true), 16);
    EXPECT_TRUE(std::filesystem::exists(folder.Dir() / "MaxMateIndexesCache" / "R.idx"));
    std::set<uint64_t> cached;
    EXPECT_EQ(r->ReadMaxMateCache(cached), 16);
    EXPECT_TRUE(cached == all);
    // Two equal men: one index for each placement.
    TGlobalRegisterUse qq = TableOf("QQ");
    ASSERT_TRUE(qq);
    std::set<uint64_t> longest;
    const int16_t m = qq->FindMaxMate(longest, 500, false);
    EXPECT_GT(m, 0);
    std::set<std::pair<int, std::pair<int, int>>> placements;
    for (uint64_t i : longest) {
        TTablePlacement p;
        ASSERT_TRUE(qq->PlacementOfIndex(i, p));
        const int lo = std::min(p.m_square[0], p.m_square[1]), hi = std::max(p.m_square[0], p.m_square[1]);
        EXPECT_TRUE(placements.insert({p.m_whiteKing * 64 + p.m_blackKing, {lo, hi}}).second);
    }
    EXPECT_EQ(GetMaxMateOfSubTypes("QQ"), 10);
    EXPECT_EQ(GetMaxMateOfType("RR"), 0); // no table
    int c[2] = {0, 1};
    int count = 1;
    while (NextCombination(4, 2, c))
        ++count;
    EXPECT_EQ(count, 6);
}

TEST(TableStatus, InformationPastingAndTheLongestMateWalk)
{
    TDataFolder folder("status");
    ASSERT_EQ(Generate({"Q"}), "");
    TRootPosition mate4("8/8/8/4k3/8/8/8/1Q2K3 w - - 0 1", 41);
    TChessboard& board = mate4.Root();
    TGlobalRegisterUse q = TableOf("Q");
    ASSERT_TRUE(q);
    const uint64_t index = q->IndexOfBoard(board);
    const uint16_t plies = q->IsMateByIndexValue(index);
    ASSERT_GT(plies, 0);
    EXPECT_EQ(PositionInfoText(board), "#" + std::to_string(plies / 2 + 1) + " (index of this position: " +
                                           std::to_string(index) + ")");
    EXPECT_EQ(PastePositionByIndex(board, "12a"), "Expected a integer number");
    EXPECT_EQ(PastePositionByIndex(board, ""), "");
    EXPECT_NE(PastePositionByIndex(board, "40960"), ""); // beyond the table: the board stays
    EXPECT_NE(PastePositionByIndex(board, "0"), "");     // no placement
    EXPECT_EQ(q->IndexOfBoard(board), index);
    EXPECT_EQ(PastePositionByIndex(board, "  1234"), "");
    EXPECT_EQ(q->IndexOfBoard(board), 1234u);
    EXPECT_EQ(StepPositionOfType(board, 1), "");
    EXPECT_GT(q->IndexOfBoard(board), 1234u);
    EXPECT_NE(GlobalRegisterStatusText().find("Current size of global register in memory: "), std::string::npos);
    EXPECT_NE(GlobalRegisterStatusText().find("\nQ 0 MB"), std::string::npos);

    // The walk over the longest mates: "#10 (k/m)", then the question.
    ResetMaxMateBrowse();
    std::string first = FindMaxMateForType(board, false, [] { return false; });
    ASSERT_EQ(first.rfind("#10 (1/", 0), 0u) << first;
    const size_t m = MaxMateBrowseSize();
    EXPECT_EQ(first, "#10 (1/" + std::to_string(m) + ")");
    EXPECT_EQ(q->IsMateByIndex(board), 19);
    for (size_t k = 2; k <= m; ++k)
        ASSERT_EQ(FindMaxMateForType(board, false, [] { return false; }), "#10 (" + std::to_string(k) + "/" + std::to_string(m) + ")");
    bool bAsked = false;
    EXPECT_EQ(FindMaxMateForType(board, false, [&] { return bAsked = true, false; }), "");
    EXPECT_TRUE(bAsked);
    const std::string of = "/" + std::to_string(m) + ")";
    if (m >= 2) {
        EXPECT_EQ(FindMaxMateForType(board, true, {}), "#10 (" + std::to_string(m - 1) + of);
        EXPECT_EQ(FindMaxMateForType(board, false, {}), "#10 (" + std::to_string(m) + of);
    }
    EXPECT_EQ(FindMaxMateForType(board, false, [] { return true; }), "#10 (1/" + std::to_string(m) + ")");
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
}

} // namespace
