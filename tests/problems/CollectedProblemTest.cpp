// A problem of a collection is kept as the place of its text until it is
// first used: made then, or looked at without being made, it is the problem
// the reader read, in the language switched to since.
#include <gtest/gtest.h>

#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "ProblemTestSupport.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "problems/ThemeTerms.h"

using namespace problem_test;

namespace {

// What a problem holds that its text decides, as one text.
std::string Fields(const TChessProblem& p)
{
    std::string out = std::to_string(p.GetNumber()) + " plies " + std::to_string(p.m_wPlies) + " options " +
                      std::to_string(p.m_nOptions) + " desc[" + p.GetDescription() + "]";
    for (const std::string& tag : p.m_Tags)
        out += " tag[" + tag + "]";
    for (const auto& [name, variant] : p.m_Variants)
        out += " variant[" + name + "|" + variant.m_sName + "]";
    out += " start " + std::string(reinterpret_cast<const char*>(p.GetStartBoard()->m_squares), 64);
    out += p.GetCurrentBoard() == p.GetStartBoard() ? " at start" : " moves played";
    return out;
}

// The language command as the window gives it.
void SwitchLanguage(TProblemCollection& collection, uint8_t byLanguage)
{
    SwitchCollectionLanguage(collection, byLanguage, [&](uint32_t, TChessProblem& problem) {
        TranslateMainVariantName(problem.m_Variants, byLanguage);
        TranslateProblemTags(problem, byLanguage);
    });
}

} // namespace

// Each entry keeps what the reader read from its own text: the file's
// default lines and encoding, played moves, the later of two problems of
// one number.  Looked at, it is not made; made, it is the same problem.
TEST(CollectedProblem, AProblemKeptAsTextIsTheProblemTheReaderRead)
{
    TQuietLoader quiet;
    TScopedSetting<int32_t, int> english(LanguageId, 1);
    const struct {
        const char* text;
        uint32_t nNumber;
        const char* expected; // a piece of Fields
    } cases[] = {
        {"UTF-8\n//!default #3 AllSolutions\n4 #3\n{ W: Ke1 B: Ke8 }\n", 4, "options 2 "},
        // Windows-1250 without the head: 0xB3 is "ł".
        {"4 #2\n{ D: \xB3\xF3\x64\x9F\n W: Ke1 B: Ke8 }\n", 4, "desc[\xC5\x82\xC3\xB3\x64\xC5\xBA]"},
        {"UTF-8\n4\n{ W: Ke1 B: Ke8 MOVES: e2-e4 e7-e5 }\n", 4, "moves played"},
        {"UTF-8\n4 #2\n{ D: first\n W: Ke1 B: Ke8 }\n4 #5\n{ D: second\n W: Ke1 B: Ke8 }\n", 4, "plies 9 options 0 desc[second]"},
    };
    for (const auto& c : cases) {
        TProblemCollection collection;
        LoadProblemText(c.text, "kept.cp", collection);
        ASSERT_EQ(collection.m_Collection.size(), 1u) << c.text;
        const TCollectedProblem& entry = collection.m_Collection.at(c.nNumber);
        EXPECT_EQ(entry.IfMade(), nullptr) << c.text;
        std::unique_ptr<TChessProblem> scratch;
        const std::string looked = Fields(*entry.Look(scratch));
        EXPECT_NE(looked.find(c.expected), std::string::npos) << looked;
        EXPECT_EQ(entry.IfMade(), nullptr) << "looking makes nothing";
        TChessProblem* made = collection.Find(c.nNumber);
        ASSERT_NE(made, nullptr);
        EXPECT_EQ(entry.IfMade(), made);
        EXPECT_EQ(Fields(*made), looked);
        EXPECT_EQ(collection.Find(c.nNumber), made) << "made once";
    }
}

// The tag "zagrożenie patem" becomes "stalemate avoidance" in English, and
// that becomes "unikanie pata" (the first row with that English term) back
// in Polish: a problem made after both switches has what one made before
// them has, whereas a problem brought straight into the last language
// would keep its own term.  The main variant's name follows alike, and the
// tags known to the window are those of the problems as they stand.
TEST(CollectedProblem, AProblemMadeAfterALanguageSwitchTakesItAsOneMadeBefore)
{
    TQuietLoader quiet;
    CompleteThemeTerms();
    TScopedSetting<int32_t, int> polish(LanguageId, 0);
    const std::string problem = " #2\n//#TAGS\n//#zagro\xC5\xBC" "enie patem\n//!VARIANTS\n"
                                "//!{Wariant g\xC5\x82\xC3\xB3wny} Ke1-e2\n//!ENDVARIANTS\n{ W: Ke1 B: Ke8 }\n";
    TProblemCollection& program = GetProgramCollection();
    program.Clear();
    LoadProblemText("UTF-8\n1" + problem + "2" + problem, "switched.cp", program);
    TChessProblem* before = program.Find(1);
    ASSERT_NE(before, nullptr);
    ASSERT_EQ(program.m_Collection.at(2).IfMade(), nullptr);

    SwitchLanguage(program, 1);
    EXPECT_EQ(before->m_Tags, (std::set<std::string>{"stalemate avoidance"}));
    SwitchLanguage(program, 0);
    EXPECT_EQ(before->m_Tags, (std::set<std::string>{"unikanie pata"}));
    EXPECT_EQ(before->m_Variants.count("Wariant g\xC5\x82\xC3\xB3wny"), 1u);

    std::unique_ptr<TChessProblem> scratch;
    TChessProblem* looked = program.m_Collection.at(2).Look(scratch);
    EXPECT_EQ(looked->m_Tags, before->m_Tags);
    RebuildGlobalTagSet();
    EXPECT_TRUE(GlobalTagSet.Contains("unikanie pata"));
    EXPECT_FALSE(GlobalTagSet.Contains("zagro\xC5\xBC" "enie patem"));

    SwitchLanguage(program, 1);
    TChessProblem* after = program.Find(2);
    ASSERT_NE(after, nullptr);
    EXPECT_EQ(after->m_Tags, before->m_Tags);
    EXPECT_EQ(after->m_Tags, (std::set<std::string>{"stalemate avoidance"}));
    EXPECT_EQ(after->m_Variants.count("Main variant"), 1u);
    EXPECT_EQ(before->m_Variants.count("Main variant"), 1u);
    program.Clear();
}

// Renumbered before it is made (the append command), an entry is made under
// its new number; released, it leaves a null entry behind.
TEST(CollectedProblem, ARenumberedEntryIsMadeUnderItsNumber)
{
    TQuietLoader quiet;
    TProblemCollection collection;
    LoadProblemText("UTF-8\n3 #2\n{ W: Ke1 B: Ke8 }\n", "renumbered.cp", collection);
    TCollectedProblem& entry = collection.m_Collection.at(3);
    entry.Renumber(17);
    EXPECT_EQ(entry.IfMade(), nullptr);
    EXPECT_EQ(entry->GetNumber(), 17u);
    std::unique_ptr<TChessProblem> released(entry.release());
    EXPECT_EQ(released->GetNumber(), 17u);
    EXPECT_TRUE(entry == nullptr);
    EXPECT_EQ(collection.Find(3), nullptr);
}

// Threads that use the same entries at once (the window and a regression
// test) each get the one problem an entry makes, while others look.
TEST(CollectedProblem, ThreadsMakeEachProblemOnce)
{
    TQuietLoader quiet;
    std::string text = "UTF-8\n";
    for (int i = 1; i <= 200; ++i)
        text += std::to_string(i) + " #2\n{ W: Ke1, Qd" + std::to_string(1 + i % 8) + " B: Ke8 }\n";
    TProblemCollection collection;
    LoadProblemText(text, "shared.cp", collection);
    constexpr int kThreads = 4;
    std::vector<std::vector<TChessProblem*>> seen(kThreads);
    std::vector<std::thread> threads;
    for (int t = 0; t < kThreads; ++t)
        threads.emplace_back([&, t] {
            std::unique_ptr<TChessProblem> scratch;
            for (const auto& [n, entry] : collection.m_Collection) {
                if ((n + t) % 2 == 0)
                    (void)entry.Look(scratch)->m_wPlies;
                seen[t].push_back(entry.get());
            }
        });
    for (std::thread& thread : threads)
        thread.join();
    for (int t = 1; t < kThreads; ++t)
        EXPECT_EQ(seen[t], seen[0]);
    for (const auto& [n, entry] : collection.m_Collection)
        EXPECT_EQ(entry.IfMade()->GetNumber(), n);
}
