// The tools on the tables: verification with its failure lists and fixes,
// longest mates and their cache, the window's status and browsing texts,
// and the walk over the tables on disk.

#include <gtest/gtest.h>

#include <fstream>

#include "board/texts/RootPosition.h"
#include "endgame/MaxMate.h"
#include "endgame/TableStatus.h"
#include "endgame/TableVerification.h"
#include "endgame/ToolRunSettings.h"
#include "TableTestSupport.h"

using namespace table_tests;

namespace {

uint64_t IndexOf(const TGlobalRegister& reg, const TChessboard& board)
{
    uint64_t index = 0;
    EXPECT_TRUE(reg.IndexOfBoard(board, index));
    return index;
}

// Without the searches' recomputation nothing can be checked: a table that
// is whole on disk is an error to verify, never a pass.
TEST(TableVerification, WithoutTheRecomputationTheCheckIsAnError)
{
    TDataFolder folder("unwired");
    ASSERT_EQ(Generate({"R"}), "");
    TVerifyRun run;
    run.m_sType = "R";
    run.m_sListFolder = folder.Dir().string();
    const TVerifyResult r = VerifyPrecalculatedData(run);
    EXPECT_NE(r.m_sError, "");
    EXPECT_EQ(r.m_sStatus, "");
    EXPECT_EQ(r.m_nFaults, 0u);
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
    // The cache: written only where its folder is and only for a table read
    // from disk (or packed), read back alike.
    std::set<uint64_t> all;
    EXPECT_EQ(r->FindMaxMate(all, 2048, true), 16);
    EXPECT_FALSE(std::filesystem::exists(r->GetMaxMateCacheFileName()));
    std::filesystem::create_directories(folder.Dir() / "MaxMateIndexesCache");
    all.clear();
    ASSERT_FALSE(r->HasOpenFile());
    EXPECT_EQ(r->FindMaxMate(all, 2048, true), 16);
    EXPECT_FALSE(std::filesystem::exists(r->GetMaxMateCacheFileName())) << "a table held in memory";
    r.Release();
    Unload("R");
    {
        // Without its LZ4 copy the table is read from its plain file on disk.
        const TToolRunSettings disk(UseDataPackedForRandomAccess.load(), true);
        std::filesystem::remove(folder.Precalc("R.precalc.lz4"));
        r = TableOf("R");
        ASSERT_TRUE(r);
        ASSERT_TRUE(r->HasOpenFile() || r->GetPackedBuffer()) << "read from disk";
        std::set<uint64_t> fromDisk;
        EXPECT_EQ(r->FindMaxMate(fromDisk, 2048, true), 16);
        EXPECT_TRUE(fromDisk == all);
        EXPECT_TRUE(std::filesystem::exists(folder.Dir() / "MaxMateIndexesCache" / "R.idx"));
        std::set<uint64_t> cached;
        EXPECT_EQ(r->ReadMaxMateCache(cached), 16);
        EXPECT_TRUE(cached == all);
        r.Release();
        Unload("R");
    }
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
    const uint64_t index = IndexOf(*q.Get(), board);
    const uint16_t plies = q->IsMateByIndexValue(index);
    ASSERT_GT(plies, 0);
    EXPECT_EQ(PositionInfoText(board), "#" + std::to_string(plies / 2 + 1) + " (index of this position: " +
                                           std::to_string(index) + ")");
    EXPECT_EQ(PastePositionByIndex(board, "12a"), "Expected a integer number");
    EXPECT_EQ(PastePositionByIndex(board, ""), "");
    EXPECT_NE(PastePositionByIndex(board, "40960"), ""); // beyond the table: the board stays
    EXPECT_NE(PastePositionByIndex(board, "0"), "");     // no placement
    EXPECT_EQ(IndexOf(*q.Get(), board), index);
    EXPECT_EQ(PastePositionByIndex(board, "  1234"), "");
    EXPECT_EQ(IndexOf(*q.Get(), board), 1234u);
    EXPECT_EQ(StepPositionOfType(board, 1), "");
    EXPECT_GT(IndexOf(*q.Get(), board), 1234u);
    EXPECT_NE(GlobalRegisterStatusText().find("Current size of global register in memory: "), std::string::npos);
    EXPECT_NE(GlobalRegisterStatusText().find("\nQ 0 MB"), std::string::npos);
    // Types asked for without a table share one line.
    EXPECT_FALSE(TableOf("Rn"));
    EXPECT_FALSE(TableOf("Rb"));
    EXPECT_NE(GlobalRegisterStatusText().find("\nRb Rn - unavailable/redundant/not enough memory\n"), std::string::npos)
        << GlobalRegisterStatusText();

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

} // namespace
