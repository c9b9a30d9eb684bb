// The precalculated tables: type forms, the position index, generation
// checked against published mate lengths and against the board's own move
// makers, files written and read back, and the searches' look-up.

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <random>

#include "board/RootPosition.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableFolder.h"
#include "endgame/TableGenerator.h"
#include "endgame/TableType.h"
#include "support/BoardFixtures.h"
#include "support/MateOracle.h"

namespace {

TEST(TableTypes, NumbersStringsAndFileNames)
{
    struct Case {
        const char* letters;
        uint64_t number;
        const char* fileSafe;
    };
    const Case cases[] = {{"R", 4, "R"},   {"Q", 2, "Q"},        {"QQ", 34, "QQ"},
                          {"Qr", 46, "Qr_"}, {"QR", 36, "QR"},   {"QRBNP", 149130, "QRBNP"},
                          {"rp", 244, "r_p_"}};
    for (const Case& c : cases) {
        EXPECT_EQ(TypeNumberOfLetters(c.letters), c.number) << c.letters;
        EXPECT_EQ(PositionTypeNumberToText(c.number), c.letters);
        EXPECT_EQ(MakeFileSafePattern(c.letters), c.fileSafe);
    }
    EXPECT_EQ(PositionTypeNumberToText(2, true), "Q");
    EXPECT_EQ(PositionTypeNumberToText(0x10000001, true), "CustomRegister (details not available)");
    EXPECT_EQ(PositionTypeNumberToText(1), "");

    std::string letters, error;
    EXPECT_TRUE(NormalizeTypeText("rQ", letters, error));
    EXPECT_EQ(letters, "Qr");
    EXPECT_TRUE(NormalizeTypeText("KBNk", letters, error));
    EXPECT_EQ(letters, "BN");
    for (const char* bad : {"", "Z", "QRBNPq", "KKQ", "k"})
        EXPECT_FALSE(NormalizeTypeText(bad, letters, error)) << bad;

    // The manager's key of a board is the number of its type.
    TRootPosition position("8/8/8/3k4/8/8/1r6/Q3K3 w - - 0 1");
    EXPECT_EQ(GetSimplePositionTypeString(position.Root()), "Qr");
    EXPECT_EQ(GetPositionTypeNumberSimple(position.Root()), 46u);
}

TEST(TableIndex, DecodeEncodeAndSymmetries)
{
    for (const char* type : {"Q", "RR", "Pp", "Qr"}) {
        const TTableIndex index(type);
        std::mt19937_64 rng(7);
        int accepted = 0;
        for (int k = 0; k < 20000; ++k) {
            const uint64_t i = k < 2000 ? static_cast<uint64_t>(k) : rng() % index.Count();
            TTablePlacement p;
            if (!index.PlacementOf(i, p))
                continue;
            ++accepted;
            ASSERT_EQ(index.IndexOf(p), i) << type;
        }
        EXPECT_GT(accepted, 1000) << type;
        TTablePlacement p;
        EXPECT_FALSE(index.PlacementOf(0, p)); // every man on a1
        EXPECT_FALSE(index.PlacementOf(index.Count(), p));
    }
    EXPECT_EQ(TTableIndex("Q").Count(), 40960u);
    EXPECT_EQ(TTableIndex("P").Count(), 98304u);

    // Without pawns the board is folded into the a1-d1-d4 triangle of the
    // white king: mirrored, transposed, or both give one index.
    const TTableIndex index("Q");
    auto at = [&](int wk, int bk, int q) {
        TTablePlacement p;
        p.m_whiteKing = static_cast<uint8_t>(wk);
        p.m_blackKing = static_cast<uint8_t>(bk);
        p.m_nMen = 1;
        p.m_code[0] = PieceCodeOfLetter('Q');
        p.m_square[0] = static_cast<uint8_t>(q);
        return index.IndexOf(p);
    };
    auto sq = [](int file, int rank) { return file + 8 * rank; };
    // c2 stays; e5 mirrors both ways to d4; b3 is transposed to c2.
    EXPECT_EQ(at(sq(2, 1), sq(7, 7), sq(0, 5)) % 10, 5u);
    EXPECT_EQ(at(sq(4, 4), sq(0, 0), sq(7, 2)), at(sq(3, 3), sq(7, 7), sq(0, 5)));
    EXPECT_EQ(at(sq(1, 2), sq(6, 0), sq(4, 7)), at(sq(2, 1), sq(0, 6), sq(7, 4)));
    // With pawns only files are mirrored.
    const TTableIndex pawns("P");
    TTablePlacement a, b;
    a.m_nMen = b.m_nMen = 1;
    a.m_code[0] = b.m_code[0] = PieceCodeOfLetter('P');
    a.m_whiteKing = sq(6, 6), a.m_blackKing = sq(0, 0), a.m_square[0] = sq(7, 2);
    b.m_whiteKing = sq(1, 6), b.m_blackKing = sq(7, 0), b.m_square[0] = sq(0, 2);
    EXPECT_EQ(pawns.IndexOf(a), pawns.IndexOf(b));
}

// The generated tables of the tests, made once.
class Tables {
public:
    static const TTableData& Get(const std::string& letters)
    {
        static std::map<std::string, std::unique_ptr<TTableData>> tables;
        auto it = tables.find(letters);
        if (it != tables.end())
            return *it->second;
        TTableGeneration run;
        run.m_subTable = [&](const std::string& sub) { return &Get(sub); };
        std::string error;
        std::unique_ptr<TTableData> t = GenerateTable(letters, run, error);
        if (!t)
            throw std::runtime_error(error);
        return *tables.emplace(letters, std::move(t)).first->second;
    }
};

TEST(TableGenerator, LongestMatesAreThePublishedOnes)
{
    EXPECT_EQ(Tables::Get("Q").LongestMate(), 10);
    EXPECT_EQ(Tables::Get("R").LongestMate(), 16);
    EXPECT_EQ(Tables::Get("B").LongestMate(), 0);
    EXPECT_EQ(Tables::Get("N").LongestMate(), 0);
}

TEST(TableGenerator, TheThreadCountChangesNothing)
{
    TTableGeneration run;
    run.m_nThreads = 1;
    std::string error;
    const auto one = GenerateTable("R", run, error);
    ASSERT_TRUE(one) << error;
    run.m_nThreads = 7; // the index count is no multiple of it
    const auto seven = GenerateTable("R", run, error);
    ASSERT_TRUE(seven) << error;
    EXPECT_TRUE(one->Values() == seven->Values());
    EXPECT_TRUE(one->Values() == Tables::Get("R").Values());
}

TEST(TableGenerator, RefusalsAndStops)
{
    TTableGeneration run;
    std::string error;
    EXPECT_FALSE(GenerateTable("Qr", run, error)); // no table of "Q" given
    EXPECT_NE(error.find("No global register found for position type Q"), std::string::npos) << error;
    EXPECT_FALSE(GenerateTable("P", run, error));
    EXPECT_FALSE(GenerateTable("QRBNPq", run, error));
    std::atomic<bool> stop{true};
    run.m_pStop = &stop;
    EXPECT_FALSE(GenerateTable("Q", run, error));
    EXPECT_EQ(error, "Cancelled");
    EXPECT_EQ(SubTypesOf("QRr"), (std::vector<std::string>{"Q", "R", "QR", "Qr", "Rr"}));
}

// A generated table checks with no fault; spoiled values are found and put
// right, and a check without the smaller tables fails rather than passes.
TEST(TableGenerator, VerificationFindsAndFixesSpoiledValues)
{
    TTableGeneration run;
    run.m_subTable = [](const std::string& sub) { return &Tables::Get(sub); };
    TTableData r("R");
    r.Values() = Tables::Get("R").Values();
    TTableVerification clean = VerifyTable(r, run, false);
    EXPECT_EQ(clean.m_error, "");
    EXPECT_EQ(clean.m_nFaults, 0u);

    std::vector<uint64_t> spoiled;
    for (uint64_t i = 1; i < r.Values().size() && spoiled.size() < 2; ++i)
        if (r.Values()[i] == 7 || (spoiled.size() == 1 && r.Values()[i] == 0 && i > spoiled[0] + 5000)) {
            TTablePlacement p;
            if (r.Index().PlacementOf(i, p))
                spoiled.push_back(i);
        }
    ASSERT_EQ(spoiled.size(), 2u);
    r.Values()[spoiled[0]] = 0;  // a mate lost
    r.Values()[spoiled[1]] = 3;  // a mate made up
    TTableVerification found = VerifyTable(r, run, false);
    EXPECT_GE(found.m_nFaults, 1u);
    ASSERT_FALSE(found.m_firstFaults.empty());
    EXPECT_EQ(found.m_firstFaults[0], std::make_pair(spoiled[0], uint8_t{7}));
    EXPECT_EQ(found.m_nFixed, 0u);
    TTableVerification fixed = VerifyTable(r, run, true);
    EXPECT_EQ(fixed.m_nLeft, 0u);
    EXPECT_TRUE(r.Values() == Tables::Get("R").Values());

    TTableData q("Qr");
    q.Values().assign(q.Index().Count(), 0);
    TTableVerification failed = VerifyTable(q, TTableGeneration{}, true);
    EXPECT_NE(failed.m_error.find("No global register found for position type Q"), std::string::npos) << failed.m_error;
    EXPECT_EQ(failed.m_nFixed, 0u);
}

// The value of a White-to-move node from the generated tables: 0 without
// a white man.
int TableValue(const TChessboard& node)
{
    const std::string letters = GetSimplePositionTypeString(node);
    if (letters.find_first_of("QRBNP") == std::string::npos)
        return 0;
    uint64_t index = 0;
    const TTableData& t = Tables::Get(letters);
    EXPECT_TRUE(t.Index().IndexOfBoard(node, index));
    return t.ValueAt(index);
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
        const int v = TableValue(child);
        if (v == 0 || v > n - 1)
            return false;
    }
    return made || node.IsSquareAttackedByWhite(node.m_blackKingFile, node.m_blackKingRank);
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
    char board[64] = {};
    board[p.m_whiteKing] = 'K';
    board[p.m_blackKing] = 'k';
    for (int i = 0; i < p.m_nMen; ++i)
        board[p.m_square[i]] = LetterOfPieceCode(p.m_code[i]);
    return test_support::PlacementOf(board) + " w - - 0 1";
}

// Every stored length agrees with the makers one move deep (a mate in v and
// none in v - 1), and the short ones with the exhaustive search outright.
TEST(TableGenerator, AgreesWithTheMoveMakersAndTheExhaustiveSearch)
{
    for (const char* type : {"Q", "R"}) {
        const TTableData& t = Tables::Get(type);
        std::mt19937_64 rng(11);
        int checked = 0, oracle = 0;
        while (checked < 1500) {
            TTablePlacement p;
            if (!t.Index().PlacementOf(rng() % t.Index().Count(), p))
                continue;
            std::unique_ptr<TRootPosition> position;
            try {
                position = std::make_unique<TRootPosition>(FenOf(p), 41);
            } catch (const std::exception&) {
                continue; // Black in check with White to move
            }
            TChessboard& node = position->Root();
            if (node.IsSquareAttackedByWhite(node.m_blackKingFile, node.m_blackKingRank))
                continue; // no position with White to move
            const int v = TableValue(node);
            ++checked;
            if (v > 0) {
                EXPECT_TRUE(MatesWithinByTables(node, v)) << FenOf(p) << " #" << v;
                if (v > 1) {
                    EXPECT_FALSE(MatesWithinByTables(node, v - 1)) << FenOf(p) << " #" << v;
                }
            } else {
                EXPECT_FALSE(MatesWithinByTables(node, 255)) << FenOf(p);
            }
            if (v > 0 && v <= 2) {
                ++oracle;
                EXPECT_TRUE(test_support::OracleMatesWithin(node, v)) << FenOf(p);
                if (v == 2) {
                    EXPECT_FALSE(test_support::OracleMatesWithin(node, 1)) << FenOf(p);
                }
            }
        }
        EXPECT_GT(oracle, 5) << type;
    }
}

TEST(TableFiles, WrittenReadBackAndRefusedWhenWrong)
{
    const auto dir = std::filesystem::temp_directory_path() / ("torvale-tables-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    const TTableData& q = Tables::Get("Q");
    std::string error;
    const std::string path = TableFilePath(dir.string(), "Q");
    ASSERT_TRUE(q.Save(path, error)) << error;
    TTableData back("Q");
    ASSERT_TRUE(back.Load(path, error)) << error;
    EXPECT_TRUE(back.Values() == q.Values());
    EXPECT_FALSE(std::filesystem::exists(path + ".part"));

    // A file of the wrong size or with a wrong flags byte is no table.
    TTableData pawns("P");
    EXPECT_FALSE(pawns.Load(path, error));
    std::filesystem::copy_file(path, TableFilePath(dir.string(), "R"));
    std::filesystem::resize_file(TableFilePath(dir.string(), "R"), 40959);
    TTableData shortFile("R");
    EXPECT_FALSE(shortFile.Load(TableFilePath(dir.string(), "R"), error));
    EXPECT_NE(error.find("seems improper"), std::string::npos);
    TTableData missing("N");
    EXPECT_FALSE(missing.Load(TableFilePath(dir.string(), "N"), error));
    EXPECT_FALSE(q.Save((dir / "no-such-folder" / "Q.precalc").string(), error));
    std::filesystem::remove_all(dir);
}

// The searches' look-up: a table in the folder is loaded on first use and
// answers in plies; a broken one is never used.
TEST(TableFiles, TheSearchesLookUpLoadedTables)
{
    const auto dir = std::filesystem::temp_directory_path() / ("torvale-lookup-" + std::to_string(::getpid()));
    std::filesystem::create_directories(dir);
    std::string error;
    ASSERT_TRUE(Tables::Get("Q").Save(TableFilePath(dir.string(), "Q"), error)) << error;
    {
        std::FILE* f = std::fopen(TableFilePath(dir.string(), "R").c_str(), "wb");
        ASSERT_TRUE(f);
        std::fputs("not a table", f);
        std::fclose(f);
    }
    EXPECT_EQ(SetTableFolder(dir.string()), 2u);

    TRootPosition mateIn1("7k/8/6K1/8/8/8/8/1Q6 w - - 0 1", 41);
    TGlobalRegisterUse use = TGlobalRegister::GetForPositionType(mateIn1.Root());
    ASSERT_TRUE(use);
    EXPECT_EQ(use->IsMateByIndex(mateIn1.Root()), 1);
    TRootPosition longer("8/8/8/3k4/8/8/8/Q3K3 w - - 0 1", 41);
    EXPECT_EQ(use->IsMateByIndex(longer.Root()), 2 * TableValue(longer.Root()) - 1);
    use.Release();

    TRootPosition rook("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 41);
    EXPECT_FALSE(TGlobalRegister::GetForPositionType(rook.Root()));
    EXPECT_EQ(TableLoadErrors().size(), 1u);
    EXPECT_FALSE(TGlobalRegister::GetForPositionType(rook.Root())); // asked once
    EXPECT_EQ(TableLoadErrors().size(), 1u);

    SetTableFolder("");
    TGlobalRegisterManager::Instance().ReleaseAll(false);
    std::filesystem::remove_all(dir);
}

} // namespace
