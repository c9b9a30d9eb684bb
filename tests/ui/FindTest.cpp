// Finding problems: the search's criteria, the steps through the matches,
// the dialog's refusals, and find in the window.
#include "WindowFixture.h"

#include "problems/ProblemFile.h"
#include "ui/CommandTable.h"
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
