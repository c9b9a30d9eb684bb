#include <gtest/gtest.h>

#include <string>

#include "ProblemTestSupport.h"
#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/TempRegisterLimit.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"
#include "problems/ThemeTerms.h"

using namespace problem_test;

namespace {

TChessProblem* NewProblem(uint32_t number, const char* placement, int moves = 2, const char* description = "")
{
    auto* p = new TChessProblem;
    p->m_nNumber = number;
    p->SetStipulationMoves(moves);
    p->SetDescription(description);
    bool r = false, e = false;
    EXPECT_TRUE(SetFromFen(*p->GetStartBoard(), placement, r, e));
    return p;
}

} // namespace

TEST(ProblemCollection, WatchSplitsThePath)
{
    TTempFolder folder;
    WriteFile(folder / "a.cp", "x");
    struct Case {
        std::string path, folderName, fileName;
    } cases[] = {
        {"plain.cp", ".", "plain.cp"},
        {"dir\\sub\\file.cp", "dir\\sub", "file.cp"},
        {folder / "a.cp", folder.Path().string(), "a.cp"},
    };
    for (const Case& c : cases) {
        TProblemCollection collection;
        collection.m_sPath = c.path;
        TProblemFileWatch::Open(collection);
        EXPECT_EQ(collection.m_sFolder, c.folderName);
        EXPECT_EQ(collection.m_sFileName, c.fileName);
    }
    TProblemCollection watched;
    watched.m_sPath = folder / "a.cp";
    TProblemFileWatch::Open(watched);
    EXPECT_NE(watched.m_nLastWriteTime, 0u);
    EXPECT_TRUE(watched.m_bWatching);
    EXPECT_FALSE(TProblemFileWatch::HasChanged(watched));
    TProblemFileWatch::Close(watched);
    EXPECT_FALSE(watched.m_bWatching);

    TProblemCollection missing;
    missing.m_sPath = folder / "none.cp";
    TProblemFileWatch::Open(missing);
    EXPECT_EQ(missing.m_nLastWriteTime, 0u);
}

TEST(ProblemCollection, TakeFromAndReplaceMoveProblemsAndWatch)
{
    TProblemCollection source;
    source.Insert(NewProblem(3, "4k3/8/8/8/8/8/8/4K3"));
    source.m_sPath = "x.cp";
    TProblemFileWatch::Open(source);
    TChessProblem* three = source.Find(3);

    TProblemCollection taken = TProblemCollection::TakeFrom(source);
    EXPECT_TRUE(source.m_Collection.empty());
    EXPECT_FALSE(source.m_bWatching);
    EXPECT_TRUE(source.m_sPath.empty());
    EXPECT_EQ(taken.Find(3), three);
    EXPECT_EQ(taken.m_sFileName, "x.cp");

    TProblemCollection& program = GetProgramCollection();
    program.Insert(NewProblem(9, "4k3/8/8/8/8/8/8/4K3"));
    TProblemCollection& result = TProblemCollection::Replace(taken);
    EXPECT_EQ(&result, &program);
    EXPECT_EQ(program.Find(9), nullptr);
    EXPECT_EQ(program.Find(3), three);
    EXPECT_EQ(program.m_sPath, "x.cp");
    EXPECT_TRUE(taken.m_Collection.empty());
    EXPECT_FALSE(taken.m_bWatching);

    // A later problem of the same number replaces the earlier one.
    program.Insert(NewProblem(3, "3k4/8/8/8/8/8/8/4K3"));
    EXPECT_EQ(program.m_Collection.size(), 1u);
    program.Clear();
    EXPECT_TRUE(program.m_Collection.empty());
}

TEST(ProblemCollection, DuplicatesAndFenIndex)
{
    TProblemCollection& program = GetProgramCollection();
    program.Clear();
    program.Insert(NewProblem(5, "4k3/8/8/8/8/8/8/R3K3", 3, "first"));
    program.Insert(NewProblem(7, "4k3/8/8/8/8/8/8/4K2R"));
    program.Insert(NewProblem(8, "4k3/8/8/8/8/8/8/R3K3", 4, "second"));
    program.Insert(NewProblem(9, "4k3/8/8/8/8/8/8/R3K3", 2, "third"));
    EXPECT_EQ(FindDuplicatePosition(9), "5. #3 first");
    EXPECT_EQ(FindDuplicatePosition(5), "8. #4 second");
    EXPECT_EQ(FindDuplicatePosition(7), "");

    auto index = BuildFenIndex();
    EXPECT_EQ(index.size(), 2u);
    EXPECT_EQ(index.at("4k3/8/8/8/8/8/8/R3K3"), 9u);
    EXPECT_EQ(index.at("4k3/8/8/8/8/8/8/4K2R"), 7u);
    program.Clear();
}

// A ratio giving the megabytes in force leaves the registers alone; another
// gives every problem's temporary register the new limit.
TEST(ProblemCollection, TempRegisterLimitFollowsTheRatio)
{
    problem_test::TScopedSetting<uint8_t, int> ratio(MaxMemRatioForTempReg, 50);
    problem_test::TScopedSetting<uint32_t, uint32_t> limit(TempRegMemoryLimitMB, 0);
    TProblemCollection& program = GetProgramCollection();
    program.Clear();
    program.Insert(NewProblem(5, "4k3/8/8/8/8/8/8/R3K3", 3, "first"));
    TChessProblem* problem = program.Find(5);
    ASSERT_TRUE(problem->m_TempRegister);
    const uint64_t memory = uint64_t{8} << 30; // 8 GiB
    EXPECT_TRUE(ApplyTempRegMemoryLimit(program, memory));
    EXPECT_EQ(TempRegMemoryLimitMB.load(), 4096u);
    const uint64_t nBytes = problem->m_TempRegister->m_nByteLimit;
    EXPECT_GT(nBytes, 0u);
    problem->m_TempRegister->m_nByteLimit = 1; // untouched when nothing changes
    EXPECT_FALSE(ApplyTempRegMemoryLimit(program, memory + 1000));
    EXPECT_EQ(problem->m_TempRegister->m_nByteLimit, 1u);
    MaxMemRatioForTempReg.store(25);
    EXPECT_TRUE(ApplyTempRegMemoryLimit(program, memory));
    EXPECT_EQ(TempRegMemoryLimitMB.load(), 2048u);
    EXPECT_NE(problem->m_TempRegister->m_nByteLimit, 1u);
    program.Clear();
}

TEST(ProblemCollection, TagsAndMainVariantFollowTheLanguage)
{
    CompleteThemeTerms();
    TChessProblem p;
    p.m_Tags = {"mat idealny", "my own tag"};
    std::set<std::string> snapshot = p.m_Tags;
    p.m_Variants["Wariant główny"] = TVariant{"Wariant główny", {}};
    p.m_Variants["Other"] = TVariant{"Other", {}};

    TranslateProblemTags(p, 1, &snapshot);
    TranslateMainVariantName(p.m_Variants, 1);
    EXPECT_EQ(p.m_Tags, (std::set<std::string>{"ideal mate", "my own tag"}));
    EXPECT_EQ(snapshot, p.m_Tags);
    EXPECT_TRUE(GlobalTagSet.Contains("ideal mate"));
    EXPECT_FALSE(GlobalTagSet.Contains("mat idealny"));
    EXPECT_EQ(p.m_Variants.count("Main variant"), 1u);
    EXPECT_EQ(p.m_Variants.at("Main variant").m_sName, "Main variant");
    EXPECT_EQ(p.m_Variants.count("Wariant główny"), 0u);

    TranslateProblemTags(p, 0);
    TranslateMainVariantName(p.m_Variants, 0);
    EXPECT_EQ(p.m_Tags, (std::set<std::string>{"mat idealny", "my own tag"}));
    EXPECT_EQ(p.m_Variants.count("Wariant główny"), 1u);

    // English terms stay English in Ukrainian; a term of two rows takes the first.
    TranslateProblemTags(p, 2);
    EXPECT_EQ(p.m_Tags, (std::set<std::string>{"ideal mate", "my own tag"}));
    p.m_Tags = {"stalemate avoidance"};
    TranslateProblemTags(p, 0);
    EXPECT_EQ(p.m_Tags, (std::set<std::string>{"unikanie pata"}));
    // Any other language id is English.
    TranslateProblemTags(p, 7);
    EXPECT_EQ(p.m_Tags, (std::set<std::string>{"stalemate avoidance"}));

    // No change without variants or with the language's name present.
    std::map<std::string, TVariant> none;
    TranslateMainVariantName(none, 1);
    EXPECT_TRUE(none.empty());
}

TEST(ProblemCollection, RebuildGlobalTagSet)
{
    TProblemCollection& program = GetProgramCollection();
    program.Clear();
    auto* p = NewProblem(1, "4k3/8/8/8/8/8/8/4K3");
    p->m_Tags = {"alpha"};
    program.Insert(p);
    GlobalTagSet.Insert("stale");
    RebuildGlobalTagSet();
    EXPECT_EQ(GlobalTagSet.Snapshot(), (std::set<std::string>{"alpha"}));
    program.Clear();
}
