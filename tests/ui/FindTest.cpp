// Finding problems: the search's criteria, the steps through the matches,
// the dialog's refusals, and find in the window.
#include "WindowFixture.h"

#include "problems/ProblemFile.h"
#include "ui/CommandTable.h"
#include "platform/MessageBox.h"
#include "ui/FenFileCheck.h"
#include "ui/FindDialog.h"

#include <QLineEdit>
#include <QPushButton>

#include <regex>

using namespace ui;
using namespace uitest;

namespace {

class FindTest : public WindowTest {};

std::vector<int32_t> Search(const TProblemCollection& collection, const TFindCriteria& c)
{
    std::atomic<bool> bRunning{true};
    return SearchProblems(collection, c, bRunning, "").matches;
}

TEST_F(FindTest, SearchMeetsEveryCriterion)
{
    TProblemCollection collection;
    LoadProblemText(ThreeProblems, "", collection);
    struct TCase {
        const char* name;
        void (*set)(TFindCriteria&);
        std::vector<int32_t> expected;
    };
    const TCase cases[] = {
        {"nothing", [](TFindCriteria&) {}, {1, 2, 5}},
        {"text any case", [](TFindCriteria& c) { c.sText = "sEcOnD"; }, {2}},
        {"text case sensitive", [](TFindCriteria& c) { c.sText = "second", c.bCaseSensitive = true; }, {}},
        {"regex", [](TFindCriteria& c) { c.sText = "^(Fir|Thi)", c.bRegex = true; }, {1, 5}},
        {"FEN text, other fields ignored", [](TFindCriteria& c) { c.sText = "k7/pp6/8/8/8/8/8/1K1Q3R b - - 0 9"; }, {1}},
        {"FEN criterion", [](TFindCriteria& c) { c.sFen = "6k1/5ppp/8/8/8/8/8/3R2K1"; }, {5}},
        {"mate in", [](TFindCriteria& c) { c.mateIn = {3, 3}; }, {2}},
        {"pawns", [](TFindCriteria& c) { c.counts[COUNT_PAWNS] = {1, 2}; }, {1, 2}},
        {"black figures", [](TFindCriteria& c) { c.counts[COUNT_BLACK_FIGURES] = {2, 2}; }, {2}},
        {"white majors", [](TFindCriteria& c) { c.counts[COUNT_WHITE_MAJORS] = {2, 62}; }, {1}},
    };
    for (const TCase& c : cases) {
        TFindCriteria criteria;
        c.set(criteria);
        EXPECT_EQ(Search(collection, criteria), c.expected) << c.name;
    }
    TFindCriteria none;
    std::atomic<bool> bRunning{true};
    EXPECT_TRUE(SearchProblems(collection, none, bRunning, "").criteriaLines.empty());
    TFindCriteria bad;
    bad.sText = "(";
    bad.bRegex = true;
    EXPECT_THROW(Search(collection, bad), std::regex_error);
    // A search told to stop tests no further problem.
    bRunning.store(false);
    EXPECT_TRUE(SearchProblems(collection, none, bRunning, "").matches.empty());
}

TEST_F(FindTest, StepsThroughMatches)
{
    TProblemSearchResults r;
    r.matches = {5, 9, 12};
    r.nIndex = 1;
    EXPECT_EQ(NextSearchMatch(r, 9, false, false), 12);
    EXPECT_EQ(r.nIndex, 2);
    EXPECT_EQ(NextSearchMatch(r, 12, false, false), -1);
    EXPECT_EQ(NextSearchMatch(r, 12, false, true), 9);
    EXPECT_EQ(r.nIndex, 1);
    // From a problem that is no match: the neighbours, the index unchanged.
    EXPECT_EQ(NextSearchMatch(r, 7, false, false), 9);
    EXPECT_EQ(NextSearchMatch(r, 7, false, true), 5);
    EXPECT_EQ(r.nIndex, 1);
    EXPECT_EQ(NextSearchMatch(r, 7, true, false), 5);
    EXPECT_EQ(r.nIndex, 0);
}

TEST_F(FindTest, DialogRefusesBadRanges)
{
    struct TCase {
        const char* from;
        const char* to;
        bool bMate;
        const char* message;
    };
    const TCase cases[] = {{"5", "3", true, "Improper number of moves"},
                           {"", "301", true, "Improper number of moves\n\nmax = 300"},
                           {"", "300", true, ""},
                           {"", "300", false, "Improper number of pieces on chessboard."},
                           {"5", "", false, ""}};
    for (const TCase& c : cases) {
        TFindFieldTexts t;
        (c.bMate ? t.mateFrom : t.counts[COUNT_PIECES][0]) = c.from;
        (c.bMate ? t.mateTo : t.counts[COUNT_PIECES][1]) = c.to;
        TFindCriteria criteria;
        EXPECT_EQ(TakeFindFields(t, criteria), c.message) << c.from << ".." << c.to;
    }
    TFindFieldTexts t;
    t.sFen = "not a fen";
    TFindCriteria criteria;
    EXPECT_EQ(TakeFindFields(t, criteria), "Improper FEN code.");
}

TEST_F(FindTest, FindLocatesAProblemAndF3MovesOn)
{
    Open(m_File.string());
    {
        TFindDialog dialog(m_pWindow.get(), m_pWindow->FindCriteria(), m_pWindow->SearchResults(), {});
        dialog.show();
        // A fresh dialog shows every count empty.
        EXPECT_TRUE(static_cast<QLineEdit*>(dialog.Control(754))->text().isEmpty());
        static_cast<QLineEdit*>(dialog.Control(710))->setText("i");
        static_cast<QLineEdit*>(dialog.Control(754))->setText("5");
        SaveGrab(dialog.grab().toImage(), "find_dialog");
        static_cast<QPushButton*>(dialog.Control(1))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    // "First", "Third": 5 pieces or more, with an "i".
    EXPECT_EQ(m_pWindow->SearchResults().matches, (std::vector<int32_t>{1, 5}));
    EXPECT_TRUE(m_pWindow->GoToSearchMatch(true, false));
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    m_pWindow->OnCommand(ID_KEY_FIND_NEXT);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 5);
    EXPECT_EQ(m_pWindow->StatusText(), "Problem 2 of 2 that match criteria");
    Script().asked.clear();
    m_pWindow->OnCommand(ID_KEY_FIND_NEXT);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 5);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0].rfind("No problem found that matches search criteria\n\n", 0), 0u);
    EXPECT_EQ(m_pWindow->FindCriteria().counts[COUNT_PIECES].from, 5);
}

} // namespace

namespace {

TEST(FenFileCheck, PlacementsAreFoundAfterBlanksAndLinesOfMissingOnesListed)
{
    struct TCase {
        const char* line;
        std::vector<std::string> placements;
    };
    const TCase cases[] = {
        {"k7/pp6/8/8/8/8/8/1K1Q3R w - - 0 1", {"k7/pp6/8/8/8/8/8/1K1Q3R"}},
        {"x k7/8/8/8/8/8/8/K7 and 8/8/8/8/8/8/8/Kk6", {"k7/8/8/8/8/8/8/K7", "8/8/8/8/8/8/8/Kk6"}},
        {"\"k7/8/8/8/8/8/8/K7\"", {}},                   // not after a blank
        {"k7/8/8/8/8/8/8/K7,", {}},                      // ended by no blank
        {"k7/44/8/8/8/8/8/K7", {"k7/44/8/8/8/8/8/K7"}}, // split runs count, never match
        {"kk6/8/8/8/8/8/8/K7", {}},                      // two black kings
        {"k7/8/8/8/8/8/8/K6", {}},                       // a short rank
    };
    for (const TCase& c : cases)
        EXPECT_EQ(FindFenPlacements(c.line), c.placements) << c.line;
    const TFenFileCheck check = CheckFenLines(
        {"a k7/8/8/8/8/8/8/K7 b K7/8/8/8/8/8/8/k7\n", "known k7/pp6/8/8/8/8/8/1K1Q3R\n", "k7/44/8/8/8/8/8/K7\n"},
        {"k7/pp6/8/8/8/8/8/1K1Q3R"});
    EXPECT_EQ(check.nFound, 4u);
    EXPECT_EQ(check.missing, (std::vector<std::string>{"a k7/8/8/8/8/8/8/K7 b K7/8/8/8/8/8/8/k7\n",
                                                       "a k7/8/8/8/8/8/8/K7 b K7/8/8/8/8/8/8/k7\n",
                                                       "k7/44/8/8/8/8/8/K7\n"}));
}

TEST_F(FindTest, FenFileCheckWritesTheMissingLines)
{
    Open(m_File.string());
    const auto list = m_Folder / "list.txt";
    WriteFile(list, "known: k7/pp6/8/8/8/8/8/1K1Q3R w - - 0 1\nnew 4k3/8/8/8/8/8/8/4K3\n");
    Script().answers = {platform::IDYES};
    Script().files = {list.string()};
    m_pWindow->OnCommand(ID_CHECK_FEN_FILE);
    EXPECT_EQ(ReadFile(m_Folder / "list.txt.FENNotFound.txt"), "new 4k3/8/8/8/8/8/8/4K3\n");
    ASSERT_EQ(Script().asked.size(), 2u);
    EXPECT_EQ(Script().asked[1].rfind("2 FEN code(s) found.\n\n1 of them were not found", 0), 0u);
}

} // namespace
