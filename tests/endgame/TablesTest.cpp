// The precalculated tables generated here: published longest mates, every
// index walked once whatever the thread count, both storages of a run alike,
// a stopped run resumed, and the tables' answers against the exhaustive
// search and the move makers.

#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <random>

#include "board/texts/RootPosition.h"
#include "endgame/MaxMate.h"
#include "endgame/TableGenerator.h"
#include "endgame/TableIntegrity.h"
#include "support/BoardFixtures.h"
#include "support/MateOracle.h"
#include "support/engine/QueenTableFolder.h"
#include "TableTestSupport.h"
#include "board/movegen/AttackTests.h"

using namespace table_tests;

namespace {

TEST(TableGeneration, PublishedLongestMates)
{
    TDataFolder folder("longest");
    ASSERT_EQ(Generate({"Q", "R", "B"}), "");
    EXPECT_EQ(GetMaxMateOfType("Q"), 10);
    EXPECT_EQ(GetMaxMateOfType("R"), 16);
    EXPECT_EQ(GetMaxMateOfType("B"), 0);
    // A finished byte-mode table: the data file with its flags byte and the
    // LZ4 copy, each with its check record; no packed copy below five men,
    // nothing of the run left.
    for (const char* f : {"Q.precalc", "Q.precalc.check", "Q.precalc.lz4", "Q.precalc.lz4.check"})
        EXPECT_TRUE(std::filesystem::exists(folder.Precalc(f))) << f;
    for (const char* f : {"Q.precalc.packed.lzw", "Q.precalc.SAVE_PENDING", "Q.precalc.level", "Q.precalc.iter"})
        EXPECT_FALSE(std::filesystem::exists(folder.Precalc(f))) << f;
    EXPECT_EQ(FileBytes(folder.Precalc("Q.precalc")).size(), 40960u);
}

// Worker t of T walks t, t + T, ...: every index once, also when the count
// is no multiple of T.
TEST(TableGeneration, EveryIndexIsVisitedOnceForAnyThreadCount)
{
    TDataFolder folder("visits");
    for (unsigned threads : {1u, 2u, 3u, 7u, 8u}) {
        TGlobalRegister built(TypeNumberOfLetters("R"));
        const uint64_t n = built.GetElementCount();
        std::unique_ptr<uint8_t[]> data(new uint8_t[n]);
        std::fill(data.get(), data.get() + n, 0x7F);
        built.AttachPlainData(std::move(data), n);
        built.m_bGenerating = 1;
        std::vector<std::atomic<uint8_t>> visits(n);
        const TSubTypeTables subs("R");
        const TLevelResult r = RunGenerationLevel(built, subs, 1, threads, nullptr,
                                                  [&](uint64_t i) { visits[i].fetch_add(1); });
        EXPECT_EQ(r.m_nResult, 1);
        uint64_t wrong = 0;
        for (auto& v : visits)
            wrong += v.load() != 1;
        EXPECT_EQ(wrong, 0u) << threads << " threads";
    }
    // And the tables come out alike.
    ASSERT_EQ(Generate({"R"}, TGenerationMode::Auto, 1), "");
    const auto one = FileBytes(folder.Precalc("R.precalc"));
    ASSERT_EQ(Generate({"R"}, TGenerationMode::Auto, 7), "");
    EXPECT_TRUE(one == FileBytes(folder.Precalc("R.precalc")));
}

// The 2-bit storage of six men and more, with the lengths in the details
// file, gives the table the byte storage gives.
TEST(TableGeneration, BitDataModeGivesTheByteModesTable)
{
    TDataFolder folder("bitdata");
    ASSERT_EQ(Generate({"R"}, TGenerationMode::Byte), "");
    const auto bytes = FileBytes(folder.Precalc("R.precalc"));
    ASSERT_EQ(Generate({"R"}, TGenerationMode::BitData), "");
    EXPECT_TRUE(bytes == FileBytes(folder.Precalc("R.precalc")));
    EXPECT_EQ(FileBytes(folder.Precalc("R.precalc.BIT_DATA")).size(), 40960u / 4);
    EXPECT_FALSE(std::filesystem::exists(folder.Precalc("R.precalc.details")));
}

// A run stopped after level k resumes at level k + 1 and ends with the table
// an uninterrupted run makes.
TEST(TableGeneration, AStopAfterLevelKResumesAtLevelKPlusOne)
{
    TDataFolder folder("resume");
    ASSERT_EQ(Generate({"R"}), "");
    const auto whole = FileBytes(folder.Precalc("R.precalc"));
    for (TGenerationMode mode : {TGenerationMode::Byte, TGenerationMode::BitData}) {
        std::filesystem::remove_all(folder.Dir() / "Precalc");
        std::atomic<uint8_t> command{0};
        TPrecalculateRun run;
        run.m_types = {"R"};
        run.m_mode = mode;
        run.m_pCommand = &command;
        run.m_levelSaved = [&](const std::string&, uint16_t level) {
            if (level == 7)
                command = 3;
        };
        EXPECT_EQ(RunPrecalculation(run), "Cancelled");
        const auto iter = FileBytes(folder.Precalc("R.precalc.iter"));
        ASSERT_EQ(iter.size(), 4u);
        EXPECT_EQ(iter[0], 7);
        command = 0;
        std::vector<uint16_t> levels;
        run.m_levelSaved = [&](const std::string&, uint16_t level) { levels.push_back(level); };
        EXPECT_EQ(RunPrecalculation(run), "");
        ASSERT_FALSE(levels.empty());
        EXPECT_EQ(levels.front(), 8);
        EXPECT_TRUE(whole == FileBytes(folder.Precalc("R.precalc")));
    }
}

// A run stopped after its closing level was saved, before the table was put
// in place (a kill), ends the table on the next run.
TEST(TableGeneration, ARunStoppedAfterItsClosingLevelEndsTheTable)
{
    TDataFolder folder("closing");
    const std::string level = folder.Precalc("R.precalc.level");
    std::vector<uint8_t> closing;
    TPrecalculateRun run;
    run.m_types = {"R"};
    run.m_levelSaved = [&](const std::string&, uint16_t l) {
        if (l == 255)
            closing = FileBytes(level);
    };
    ASSERT_EQ(RunPrecalculation(run), "");
    const auto whole = FileBytes(folder.Precalc("R.precalc"));
    ASSERT_FALSE(closing.empty());
    std::filesystem::remove_all(folder.Dir() / "Precalc");
    std::filesystem::create_directories(folder.Dir() / "Precalc");
    WriteBytes(level, closing);
    run.m_levelSaved = {};
    EXPECT_EQ(RunPrecalculation(run), "");
    EXPECT_TRUE(whole == FileBytes(folder.Precalc("R.precalc")));
    EXPECT_FALSE(std::filesystem::exists(level));
}

// A save that fails says why and leaves no marker behind.  A marker left by
// a run that died in a save stops every later run of the type, with the
// marker named, until it is removed by hand; the run after that ends with
// the table an uninterrupted run makes.
TEST(TableGeneration, AFailedSaveLeavesNoMarkerAndALeftMarkerStopsTheType)
{
    TDataFolder folder("marker");
    ASSERT_EQ(Generate({"R"}), "");
    const auto whole = FileBytes(folder.Precalc("R.precalc"));
    std::filesystem::remove_all(folder.Dir() / "Precalc");
    std::filesystem::create_directories(folder.Precalc("R.precalc.level/x")); // the level cannot be saved
    EXPECT_NE(Generate({"R"}).find("Error writing to file: "), std::string::npos);
    EXPECT_FALSE(std::filesystem::exists(folder.Precalc("R.precalc.SAVE_PENDING")));
    std::filesystem::remove_all(folder.Precalc("R.precalc.level"));

    const std::string marker = folder.Precalc("R.precalc.SAVE_PENDING");
    WriteBytes(marker, {});
    WriteBytes(folder.Precalc("R.precalc.level.tmp99999_0"), {1, 2, 3});
    for (int i = 0; i < 2; ++i) {
        EXPECT_EQ(Generate({"R"}), "The following file exists: " + marker +
                                       "\n\nThis indicates a failure during save.\nGeneration cannot be continued.");
        EXPECT_TRUE(std::filesystem::exists(marker));
        EXPECT_FALSE(std::filesystem::exists(folder.Precalc("R.precalc")));
    }
    std::filesystem::remove(marker);
    EXPECT_EQ(Generate({"R"}), "");
    EXPECT_TRUE(whole == FileBytes(folder.Precalc("R.precalc")));
    EXPECT_FALSE(std::filesystem::exists(folder.Precalc("R.precalc.level.tmp99999_0")));
}

// The LZ4 copy only speeds the loads up: when it cannot be written the
// table is finished all the same and read from its data file.
TEST(TableGeneration, ACopyThatCannotBeWrittenCostsTheTableNothing)
{
    TDataFolder folder("nocopy");
    ASSERT_EQ(Generate({"R"}), "");
    const auto whole = FileBytes(folder.Precalc("R.precalc"));
    std::filesystem::remove_all(folder.Dir() / "Precalc");
    std::filesystem::create_directories(folder.Precalc("R.precalc.lz4/x")); // the copy cannot take its name
    EXPECT_EQ(Generate({"R"}), "");
    EXPECT_TRUE(whole == FileBytes(folder.Precalc("R.precalc")));
    EXPECT_EQ(CheckTableFile(TGlobalRegister(TypeNumberOfLetters("R")), folder.Precalc("R.precalc")), TTableCheck::Ok);
}

TEST(TableGeneration, SubTypesComeBeforeTheTypesThatNeedThem)
{
    EXPECT_EQ(SubTypesOf("Q"), std::vector<std::string>{});
    EXPECT_EQ(SubTypesOf("P"), (std::vector<std::string>{"Q", "R"})); // a lone minor piece never mates
    EXPECT_EQ(SubTypesOf("QRr"), (std::vector<std::string>{"Q", "R", "QR", "Qr", "Rr"}));
    const auto pp = SubTypesOf("Pp");
    const auto at = [&](const char* t) { return std::find(pp.begin(), pp.end(), t) - pp.begin(); };
    EXPECT_LT(at("Qq"), at("Pq"));
    EXPECT_LT(at("P"), at("Pq"));
    EXPECT_EQ(std::count(pp.begin(), pp.end(), "Pp"), 0);
}

// The value of a White-to-move node from the tables, in moves.
int TableMoves(const TChessboard& node)
{
    const std::string letters = GetSimplePositionTypeString(node);
    // White without a man, or a lone minor piece against the bare king.
    if (letters.find_first_of("QRBNP") == std::string::npos || letters == "B" || letters == "N")
        return 0;
    TGlobalRegisterUse table = TGlobalRegister::GetForPositionType(node);
    EXPECT_TRUE(table) << letters;
    if (!table)
        return -1;
    const uint16_t plies = table->IsMateByIndex(node);
    EXPECT_NE(plies, TABLE_NO_ANSWER);
    return plies == 0 ? 0 : (plies + 1) / 2;
}

// Black to move: every reply the makers accept leads to a table value in
// 1 .. n - 1 (n = 1: mated).
bool AllRepliesWithin(TChessboard& node, int n)
{
    TMove replies[1024];
    const int count = test_support::GeneratePseudoLegalMoves(node, replies);
    bool made = false;
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        const uint8_t answer = child.MakeBlackMove(replies[i], false);
        if (answer == 0)
            continue;
        made = true;
        if (answer != 1)
            return false; // the maker's own material rule: no mate left
        const int v = TableMoves(child);
        if (v <= 0 || v > n - 1)
            return false;
    }
    return made || IsSquareAttackedByWhite(node, node.m_blackKingFile, node.m_blackKingRank);
}

// White mates within n moves, one move played by the makers, the rest read
// from the tables.
bool MatesWithinByTables(TChessboard& node, int n)
{
    TMove moves[1024];
    const int count = test_support::GeneratePseudoLegalMoves(node, moves);
    for (int i = 0; i < count; ++i) {
        TChessboard& child = CopyToChildSlot(node);
        if (child.MakeWhiteMove(moves[i]) && AllRepliesWithin(child, n))
            return true;
    }
    return false;
}

std::string FenOf(const TTablePlacement& p)
{
    return test_support::PlacementOf(p) + " w - - 0 1";
}

// A table's answer for random positions of its type: equal to the
// exhaustive search's mate length where that search reaches (two moves),
// and one move deep equal to what the move makers and the tables of the
// positions after give.
void CheckAgainstTheOracle(const std::string& type, int positions)
{
    TGlobalRegisterUse table = TableOf(type);
    ASSERT_TRUE(table) << type;
    std::mt19937_64 rng(11);
    int checked = 0, mates = 0;
    while (checked < positions) {
        TTablePlacement p;
        if (!table->PlacementOfIndex(rng() % table->GetElementCount(), p))
            continue;
        std::unique_ptr<TRootPosition> position;
        try {
            position = std::make_unique<TRootPosition>(FenOf(p), 41);
        } catch (const std::exception&) {
            continue; // Black in check with White to move
        }
        TChessboard& node = position->Root();
        if (IsSquareAttackedByWhite(node, node.m_blackKingFile, node.m_blackKingRank))
            continue;
        ++checked;
        const int v = TableMoves(node);
        if (v > 0 && v <= 2) {
            ++mates;
            EXPECT_TRUE(test_support::OracleMatesWithin(node, v)) << FenOf(p) << " #" << v;
            if (v == 2) {
                EXPECT_FALSE(test_support::OracleMatesWithin(node, 1)) << FenOf(p);
            }
        } else {
            EXPECT_FALSE(test_support::OracleMatesWithin(node, 2)) << FenOf(p) << " #" << v;
        }
        if (v > 0) {
            EXPECT_TRUE(MatesWithinByTables(node, v)) << FenOf(p) << " #" << v;
            if (v > 1) {
                EXPECT_FALSE(MatesWithinByTables(node, v - 1)) << FenOf(p) << " #" << v;
            }
        } else {
            EXPECT_FALSE(MatesWithinByTables(node, 255)) << FenOf(p);
        }
    }
    EXPECT_GT(mates, 0) << type;
}

TEST(TableProbe, AgreesWithTheExhaustiveSearch)
{
    TDataFolder folder("oracle");
    ASSERT_EQ(Generate({"Q", "R"}), "");
    CheckAgainstTheOracle("Q", 300);
    CheckAgainstTheOracle("R", 300);
}

// The same on thousands of positions, and on a four-man type.
TEST(TableProbe, LongManyPositionsAgreeWithTheExhaustiveSearch)
{
    TDataFolder folder("oracle-many");
    ASSERT_EQ(Generate({"Q", "R", "QQ"}), "");
    CheckAgainstTheOracle("Q", 2000);
    CheckAgainstTheOracle("R", 2000);
    CheckAgainstTheOracle("QQ", 1000);
}

// Promotions (the pawn's table leads into the queen's and rook's) and two
// equal rooks.
TEST(TableProbe, LongPawnAndTwoRooks)
{
    TDataFolder folder("oracle-long");
    ASSERT_EQ(Generate({"P", "RR"}), "");
    CheckAgainstTheOracle("P", 1000);
    CheckAgainstTheOracle("RR", 800);
}

TEST(TableGeneration, LongBishopAndKnight)
{
    TDataFolder folder("bn");
    ASSERT_EQ(Generate({"BN"}), "");
    EXPECT_EQ(GetMaxMateOfType("BN"), 33);
}

} // namespace
