// Finding problems: the search's criteria, the steps through the matches,
// the dialog's refusals, and find in the window.
#include "ui/WindowFixture.h"

#include "problems/ProblemFile.h"
#include "ui/state/CommandTable.h"
#include "platform/MessageBox.h"
#include "ui/helpers/FenFileCheck.h"
#include "ui/dialogs/FindDialog.h"
#include "settings/Options.h"

#include <QCheckBox>
#include <QLabel>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QKeyEvent>
#include <stdexcept>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>

#include "board/node/SpecialHeuristics.h"
#include "registers/ChessboardId.h"
#include "registers/TemporaryRegister.h"
#include "solving/ProblemHeuristics.h"
#include "search/runtime/SearchProblem.h"
#include "solving/RunningSessions.h"
#include "solving/SolvedProblemRecord.h"

#include <fstream>
#include <functional>
#include <iterator>
#include <map>

#include <regex>

using namespace ui;
using namespace uitest;

namespace {

// A search writes its logs in the working directory, which here is a folder
// apart from the program's data folder.
class FindTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        m_Work = m_Folder / "work";
        std::filesystem::create_directories(m_Work);
        m_Previous = std::filesystem::current_path();
        std::filesystem::current_path(m_Work);
    }
    void TearDown() override
    {
        std::filesystem::current_path(m_Previous);
        WindowTest::TearDown();
    }
    std::filesystem::path m_Work, m_Previous;
};

// A search that runs while bRunning holds, without a log.
TProblemSearchResults SearchWhile(const TProblemCollection& collection, const TFindCriteria& c,
                                  const std::atomic<bool>& bRunning)
{
    TProblemSearchRun run;
    run.pRunning = &bRunning;
    return SearchProblems(collection, c, run);
}

std::vector<int32_t> Search(const TProblemCollection& collection, const TFindCriteria& c)
{
    std::atomic<bool> bRunning{true};
    return SearchWhile(collection, c, bRunning).matches;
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
    EXPECT_TRUE(SearchWhile(collection, none, bRunning).criteriaLines.empty());
    TFindCriteria bad;
    bad.sText = "(";
    bad.bRegex = true;
    EXPECT_THROW(Search(collection, bad), std::regex_error);
    // The logs are rewritten before the pattern is compiled: the one it
    // refuses leaves no earlier search's matches in them.
    WriteFile(m_Folder / "SearchProblems.log", "1\n2\n");
    WriteFile(m_Folder / "SearchHeuristics.log", "2\n");
    TProblemSearchRun logged;
    logged.pRunning = &bRunning;
    logged.sLogFile = (m_Folder / "SearchProblems.log").string();
    logged.sHeuristicsLogFile = (m_Folder / "SearchHeuristics.log").string();
    EXPECT_THROW(SearchProblems(collection, bad, logged), std::regex_error);
    EXPECT_EQ(ReadFile(m_Folder / "SearchProblems.log"), "");
    EXPECT_EQ(ReadFile(m_Folder / "SearchHeuristics.log"), "");
    // A search told to stop tests no further problem.
    bRunning.store(false);
    EXPECT_TRUE(SearchWhile(collection, none, bRunning).matches.empty());
}

// A find text that decodes as a position id looks for those squares, even
// those of a diagram no game could reach (a second white king here).
TEST_F(FindTest, APositionIdFindsItsDiagram)
{
    TProblemCollection collection;
    LoadProblemText(ThreeProblems, "", collection);
    TChessboard* board = collection.Find(5)->GetStartBoard();
    board->m_squares[0] = COLOR_WHITE | KIND_KING;
    TChessboardId id;
    id.FromSquares(board->m_squares);
    TFindCriteria criteria;
    criteria.sText = id.ToAlphanum6();
    EXPECT_EQ(Search(collection, criteria), std::vector<int32_t>{5});
    id.FromSquares(collection.Find(2)->GetStartBoard()->m_squares);
    criteria.sText = id.ToAlphanum6();
    EXPECT_EQ(Search(collection, criteria), std::vector<int32_t>{2});
}

// Without the case switch every letter is compared in upper case, the
// Polish ones too.
TEST_F(FindTest, CaseIsIgnoredForEveryLetter)
{
    TProblemCollection collection;
    LoadProblemText("UTF-8\n1 #2\n{\n\tDesc: \xC5\x81\xC3\xB3\x64\xC5\xBA 1990\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n",
                    "", collection);
    TFindCriteria criteria;
    criteria.sText = "\xC5\x82\xC3\x93\x44\xC5\xB9"; // "łÓDŹ"
    EXPECT_EQ(Search(collection, criteria), std::vector<int32_t>{1});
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

// A pasted FEN with blanks around it is searched without them; other texts
// keep their blanks.
TEST(FindText, BlanksAroundAFenAreTrimmed)
{
    const std::pair<const char*, const char*> cases[] = {
        {" 4k3/8/8/8/8/8/8/R3K3 w - - 0 1 ", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1  ", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"},
        {" mate ", " mate "},
        {"  ", "  "},
        {"4k3/8/8/8/8/8/8/R3K3 w - - 0 1", "4k3/8/8/8/8/8/8/R3K3 w - - 0 1"}};
    for (const auto& [typed, searched] : cases) {
        TFindCriteria criteria;
        criteria.sText = typed;
        TrimFindText(criteria);
        EXPECT_EQ(criteria.sText, searched) << '"' << typed << '"';
    }
}

// The find text is searched as typed: a blank at its end is part of it.
TEST_F(FindTest, ADescriptionSearchKeepsTheBlanksTyped)
{
    Open(m_File.string());
    const std::pair<const char*, std::vector<int32_t>> cases[] = {{"Fir", {1}}, {"Fir ", {}}, {" First", {}}};
    for (const auto& [typed, expected] : cases) {
        TFindDialog dialog(m_pWindow.get(), m_pWindow->FindCriteria(), m_pWindow->SearchResults(), {});
        dialog.show();
        static_cast<QLineEdit*>(dialog.Control(710))->setText(typed);
        static_cast<QPushButton*>(dialog.Control(1))->click();
        EXPECT_EQ(m_pWindow->SearchResults().matches, expected) << '"' << typed << '"';
    }
}

// The dialog's labels, check boxes and buttons speak the language in force;
// only OK keeps its own text, and Reset and Stop read the same in Polish.
TEST_F(FindTest, DialogTextsFollowTheLanguage)
{
    const auto texts = [&](int32_t language) {
        const int32_t saved = LanguageId.load();
        LanguageId = language;
        TFindCriteria criteria;
        TProblemSearchResults results;
        TFindDialog dialog(nullptr, criteria, results, {});
        LanguageId = saved;
        std::map<int, std::string> byId;
        for (QWidget* w : dialog.findChildren<QWidget*>()) {
            QString s;
            if (auto* l = qobject_cast<QLabel*>(w))
                s = l->text();
            else if (auto* b = qobject_cast<QAbstractButton*>(w))
                s = b->text();
            if (!s.isEmpty())
                byId[w->objectName().toInt()] = s.toStdString();
        }
        byId[0] = dialog.windowTitle().toStdString();
        return byId;
    };
    const std::map<int, std::string> english = texts(1);
    EXPECT_EQ(english.at(0), "Find");
    EXPECT_EQ(english.at(720), "Search in problem description\n(or provide FEN/id):");
    EXPECT_EQ(english.at(842), "Incl.relaxed heuristics:");
    EXPECT_EQ(english.at(746), "to");
    for (int32_t language : {0, 2}) {
        const std::map<int, std::string> other = texts(language);
        ASSERT_EQ(other.size(), english.size()) << language;
        for (const auto& [id, text] : english) {
            const bool bSame = id == 1 || (language == 0 && (id == 817 || id == 2));
            EXPECT_EQ(other.at(id) == text, bSame) << "language " << language << ", control " << id << ": " << text;
        }
    }
}

// The dialog opens on the tags of the last search as the known tags hold
// them: the first that begins with the tag, in any case; a tag no known one
// begins with is not shown.
TEST_F(FindTest, TheDialogShowsTheLastTagsAsTheKnownTagsHoldThem)
{
    const struct {
        std::set<std::string> tags;
        const char* first;
        const char* second;
    } cases[] = {
        {{"Miniature"}, "Miniature", ""},
        {{"mini"}, "Miniature", ""},
        {{"Twin", "zzz"}, "Twin", ""},
        {{"Cut", "Twin"}, "", "Twin"},
    };
    for (const auto& c : cases) {
        TFindCriteria criteria;
        criteria.tags = c.tags;
        TProblemSearchResults results;
        TFindDialog dialog(nullptr, criteria, results, {"Miniature", "Twin"});
        EXPECT_EQ(static_cast<QComboBox*>(dialog.Control(835))->currentText().toStdString(), c.first) << *c.tags.begin();
        EXPECT_EQ(static_cast<QComboBox*>(dialog.Control(836))->currentText().toStdString(), c.second) << *c.tags.begin();
    }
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
    EXPECT_EQ(ShownStatusText(), "Problem 2 of 2 that match criteria");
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
    TFenFileCheck check;
    CheckFenLines(
        {"a k7/8/8/8/8/8/8/K7 b K7/8/8/8/8/8/8/k7\n", "known k7/pp6/8/8/8/8/8/1K1Q3R\n", "k7/44/8/8/8/8/8/K7\n"},
        [](const std::string& p) { return p == "k7/pp6/8/8/8/8/8/1K1Q3R"; }, check);
    EXPECT_EQ(check.nFound, 4u);
    EXPECT_EQ(check.missing, (std::vector<std::string>{"a k7/8/8/8/8/8/8/K7 b K7/8/8/8/8/8/8/k7\n",
                                                       "a k7/8/8/8/8/8/8/K7 b K7/8/8/8/8/8/8/k7\n",
                                                       "k7/44/8/8/8/8/8/K7\n"}));
}

TEST(FenFileCheck, TextIsReadInLinesOfAtMost2046Characters)
{
    const std::string placement = "k7/8/8/8/8/8/8/K7";
    // A placement that a piece boundary cuts is two candidates, neither whole.
    const std::string longLine = std::string(2040, 'x') + " " + placement + "\n";
    const std::vector<std::string> pieces = SplitFenFileText("a\r\n" + longLine + "last " + placement);
    ASSERT_EQ(pieces.size(), 4u);
    EXPECT_EQ(pieces[0], "a\r\n");
    EXPECT_EQ(pieces[1], longLine.substr(0, 2046));
    EXPECT_EQ(pieces[2], longLine.substr(2046));
    EXPECT_EQ(pieces[3], "last " + placement);
    EXPECT_TRUE(FindFenPlacements(pieces[1]).empty());
    EXPECT_TRUE(FindFenPlacements(pieces[2]).empty());
    // A line of 2045 characters and its break is read whole.
    EXPECT_EQ(SplitFenFileText(std::string(2045, 'y') + "\nz").size(), 2u);
    EXPECT_TRUE(SplitFenFileText("").empty());
}

TEST_F(FindTest, FenFileCheckWritesTheMissingLines)
{
    Open(m_File.string());
    const auto list = m_Folder / "list.txt";
    // The last line has no line break, and its copy gets none.
    WriteFile(list, "known: k7/pp6/8/8/8/8/8/1K1Q3R w - - 0 1\nnew 4k3/8/8/8/8/8/8/4K3");
    Script().answers = {platform::IDYES};
    Script().files = {list.string()};
    m_pWindow->OnCommand(ID_CHECK_FEN_FILE);
    EXPECT_EQ(ReadFile(m_Folder / "list.txt.FENNotFound.txt"), "new 4k3/8/8/8/8/8/8/4K3");
    ASSERT_EQ(Script().asked.size(), 2u);
    EXPECT_EQ(Script().asked[1].rfind("2 FEN code(s) found.\n\n1 of them were not found", 0), 0u);

    // An output that cannot be made is named, in the words of the message.
    std::filesystem::remove(m_Folder / "list.txt.FENNotFound.txt");
    std::filesystem::create_directory(m_Folder / "list.txt.FENNotFound.txt");
    Script().asked.clear();
    Script().answers = {platform::IDYES};
    Script().files = {list.string()};
    m_pWindow->OnCommand(ID_CHECK_FEN_FILE);
    ASSERT_EQ(Script().asked.size(), 2u);
    EXPECT_EQ(Script().asked[1], "Error opening file " + (m_Folder / "list.txt.FENNotFound.txt").string());
}

} // namespace

namespace {

// The heuristics criterion: every problem prepared as the solver prepares it
// for its solve, and those whose chosen heuristics hold the switch typed
// into the list match; the log names every problem prepared.
TEST_F(FindTest, FindByHeuristicsMatchesTheSolversOwnChoice)
{
    std::filesystem::copy_file(std::filesystem::path(TORVALE_SAMPLES), m_File,
                               std::filesystem::copy_options::overwrite_existing);
    Open(m_File.string());
    TProblemCollection& collection = GetProgramCollection();
    // The solver's own choice for each problem, found directly.
    std::map<uint32_t, TProblemHeuristics> chosen;
    for (const auto& [n, problem] : collection.m_Collection)
        chosen[n] = ComputeProblemHeuristics(*problem, true);
    uint32_t bit = 0;
    for (const auto& [n, h] : chosen)
        if (bit == 0 && h.m_nMask != 0)
            for (uint32_t b = 1; b != 0 && bit == 0; b <<= 1)
                if ((h.m_nMask & b) && b != SH_FINDFORCEDMATE && b != SH_KEEPKINGONTHEEDGE)
                    bit = b;
    ASSERT_NE(bit, 0u) << "no problem of the samples is solved with heuristics";
    std::vector<int32_t> expected;
    for (const auto& [n, h] : chosen)
        if (h.m_nMask & bit)
            expected.push_back(static_cast<int32_t>(n));

    Script().answers = {platform::IDOK};
    {
        TFindDialog dialog(m_pWindow.get(), m_pWindow->FindCriteria(), m_pWindow->SearchResults(), {});
        dialog.SetCurrentProblem(m_pWindow->CurrentNumber());
        dialog.show();
        static_cast<QComboBox*>(dialog.Control(845))->setEditText(GetSpecialHeuristicName(bit));
        static_cast<QPushButton*>(dialog.Control(1))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted);
    }
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0].rfind("Search by heuristics is selected", 0), 0u);
    EXPECT_EQ(m_pWindow->SearchResults().matches, expected);
    EXPECT_EQ(m_pWindow->SearchResults().criteriaLines.back(),
              std::string("Search by the following heuristics: ") + GetSpecialHeuristicName(bit));
    EXPECT_EQ(std::count(std::istreambuf_iterator<char>(std::ifstream(m_Work / "SearchHeuristics.log").rdbuf()), {},
                         '\n'),
              static_cast<long>(collection.m_Collection.size()));
    // The switch is not kept for the next search.
    EXPECT_EQ(m_pWindow->FindCriteria().nHeuristicsMask, bit);
    {
        TFindDialog dialog(m_pWindow.get(), m_pWindow->FindCriteria(), m_pWindow->SearchResults(), {});
        EXPECT_TRUE(static_cast<QComboBox*>(dialog.Control(845))->currentText().isEmpty());
    }

    // Refused while a problem is being solved.
    SolvingProblems.Insert(1);
    Script().asked.clear();
    {
        TFindDialog dialog(m_pWindow.get(), m_pWindow->FindCriteria(), m_pWindow->SearchResults(), {});
        dialog.show();
        static_cast<QCheckBox*>(dialog.Control(855))->setChecked(true);
        static_cast<QPushButton*>(dialog.Control(1))->click();
        EXPECT_TRUE(dialog.isVisible());
    }
    SolvingProblems.Erase(1);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0].rfind("Problem solving is pending", 0), 0u);
}

// A search from the find dialog refreshes the commands that step through
// its matches: on with matches (the first one the problem shown, so no other
// problem is gone to), off again after a search that finds none.
TEST_F(FindTest, TheFindDialogsSearchSetsTheStepsThroughItsMatches)
{
    Open(m_File.string());
    ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
    std::string text;
    Script().dialog = [&text](QDialog& d) {
        auto& dialog = static_cast<TFindDialog&>(d);
        dialog.show();
        static_cast<QLineEdit*>(dialog.Control(710))->setText(QString::fromStdString(text));
        static_cast<QPushButton*>(dialog.Control(1))->click();
        return dialog.result();
    };
    struct TCase {
        const char* text;
        std::vector<int32_t> matches;
    };
    for (const TCase& c : {TCase{"i", {1, 5}}, TCase{"nowhere", {}}}) {
        text = c.text;
        m_pWindow->OnCommand(ID_KEY_FIND);
        EXPECT_EQ(m_pWindow->SearchResults().matches, c.matches) << c.text;
        EXPECT_EQ(m_pWindow->CurrentNumber(), 1) << c.text;
        for (const int id : {ID_FIND_NEXT, ID_FIND_PREVIOUS})
            EXPECT_EQ(m_pWindow->Action(id)->isEnabled(), !c.matches.empty()) << c.text << " " << id;
    }
    Script().dialog = nullptr;
}

// The heuristics a search by heuristics reads are the ones a solve would
// choose now: a safe mode left on the problem by an earlier solve (a
// brute-force run, or the quick mode switched off then) is not taken for a
// safe mode the engine forces, nor does it change the choice.
TEST_F(FindTest, AnEarlierSolvesSafeModeIsNotTakenForAForcedOne)
{
    Open(m_File.string());
    const bool bQuick = QuickMode.load();
    QuickMode.store(true);
    for (const auto& [n, entry] : GetProgramCollection().m_Collection) {
        TChessProblem& problem = *entry;
        problem.m_bSafeMode = 0;
        const TProblemHeuristics fresh = ComputeProblemHeuristics(problem, true);
        problem.m_bSafeMode = 1;
        const TProblemHeuristics left = ComputeProblemHeuristics(problem, true);
        EXPECT_EQ(left.m_nMask, fresh.m_nMask) << n;
        EXPECT_EQ(left.m_bSafeModeForced, fresh.m_bSafeModeForced) << n;
        EXPECT_FALSE(left.m_bSafeModeForced) << n;
    }
    QuickMode.store(bQuick);
}

// The preparation behind a search by heuristics prepares each problem as a
// solve would, and that asks the problem's heuristics prompt once.  Whether
// the prompt is accepted unchanged or cancelled, the heuristics read are
// those of an unprompted preparation, and the search goes on.
TEST_F(FindTest, ThePreparationAsksTheProblemsHeuristicsPromptAsASolveWould)
{
    Open(m_File.string());
    static int s_nAsked = 0;
    int nLooked = 0;
    for (const bool bAccept : {true, false}) {
        for (const auto& [n, entry] : GetProgramCollection().m_Collection) {
            TChessProblem& problem = *entry;
            if (problem.GetStartBoard() == nullptr || problem.GetStartBoard()->m_shPliesLeft <= 3)
                continue;
            ++nLooked;
            problem.m_pfnBusy.store(nullptr);
            const TProblemHeuristics unprompted = ComputeProblemHeuristics(problem, true);
            s_nAsked = 0;
            if (bAccept)
                problem.m_pfnBusy.store([](TChessProblem&, TChessboard&, uint8_t, const TMove*) {
                    ++s_nAsked;
                    return true;
                });
            else
                problem.m_pfnBusy.store([](TChessProblem&, TChessboard&, uint8_t, const TMove*) {
                    ++s_nAsked;
                    return false;
                });
            const TProblemHeuristics asked = ComputeProblemHeuristics(problem, true);
            problem.m_pfnBusy.store(nullptr);
            EXPECT_EQ(s_nAsked, 1) << n << " " << bAccept;
            EXPECT_EQ(asked.m_nMask, unprompted.m_nMask) << n << " " << bAccept;
        }
    }
    EXPECT_GT(nLooked, 0);
}

// Escape and the close box stop a running search as Stop does: the problems
// after the first one looked at are not tested, and the dialog stays until
// the search has ended with the matches found so far.
TEST_F(FindTest, EscapeAndTheCloseBoxDuringASearchStopIt)
{
    std::filesystem::copy_file(std::filesystem::path(TORVALE_SAMPLES), m_File,
                               std::filesystem::copy_options::overwrite_existing);
    Open(m_File.string());
    ASSERT_GT(GetProgramCollection().m_Collection.size(), 1u);
    const std::pair<const char*, std::function<QEvent*()>> stops[] = {
        {"Escape", [] { return new QKeyEvent(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier); }},
        {"close box", [] { return new QCloseEvent; }},
    };
    for (const auto& [name, make] : stops) {
        Script().answers = {platform::IDOK};
        TFindDialog dialog(m_pWindow.get(), m_pWindow->FindCriteria(), m_pWindow->SearchResults(), {});
        dialog.show();
        static_cast<QCheckBox*>(dialog.Control(855))->setChecked(true);
        // Delivered by the first progress report, while the first problem is
        // looked at.
        QCoreApplication::postEvent(&dialog, make());
        static_cast<QPushButton*>(dialog.Control(1))->click();
        EXPECT_EQ(dialog.result(), QDialog::Accepted) << name;
        std::ifstream log(m_Work / "SearchHeuristics.log");
        EXPECT_EQ(std::count(std::istreambuf_iterator<char>(log), {}, '\n'), 1) << name;
    }
    // With no search running, Escape closes the dialog unchanged.
    TFindDialog dialog(m_pWindow.get(), m_pWindow->FindCriteria(), m_pWindow->SearchResults(), {});
    dialog.show();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&dialog, &escape);
    EXPECT_EQ(dialog.result(), QDialog::Rejected);
    EXPECT_FALSE(dialog.isVisible());
}

// The criteria are listed once a problem is looked at: an empty collection
// lists none.
TEST_F(FindTest, CriteriaLinesComeWithTheFirstProblemLookedAt)
{
    TFindCriteria c;
    c.sText = "First";
    std::atomic<bool> bRunning{true};
    EXPECT_TRUE(SearchWhile(TProblemCollection(), c, bRunning).criteriaLines.empty());
    TProblemCollection collection;
    LoadProblemText(ThreeProblems, "", collection);
    EXPECT_EQ(SearchWhile(collection, c, bRunning).criteriaLines,
              std::vector<std::string>{"Search for problems by FEN or with description containing: First"});
    c.bSimilarOnly = true;
    EXPECT_EQ(SearchWhile(TProblemCollection(), c, bRunning).criteriaLines,
              std::vector<std::string>{"Similar positions only"});
}

// A problem the search by heuristics prepares is back at its start: the
// moves taken back on its board no longer follow and are forgotten; a search
// without heuristics leaves them.
TEST_F(FindTest, ASearchByHeuristicsForgetsTheMovesTakenBack)
{
    Open(m_File.string());
    TRedoLists& undone = m_pWindow->RedoLists();
    for (uint32_t n : {1u, 2u})
        undone.Push(n, {TMove{3, 11, 0, 0}, ""});
    std::atomic<bool> bRunning{true};
    TProblemSearchRun run;
    run.pRunning = &bRunning;
    run.pUndoneMoves = &undone;
    TFindCriteria plain;
    plain.sText = "Second";
    SearchProblems(GetProgramCollection(), plain, run);
    EXPECT_FALSE(undone.IsEmpty(1));
    TFindCriteria c;
    c.bSafeModeOnly = true;
    SearchProblems(GetProgramCollection(), c, run);
    EXPECT_TRUE(undone.IsEmpty(1));
    EXPECT_TRUE(undone.IsEmpty(2));
}

// A search for forced safe mode with relaxed heuristics lists, after each
// match, the whole chain of relaxations, as a search by a heuristic that the
// problems' own choice holds lists it: both logs read the same.
TEST_F(FindTest, ASafeModeSearchListsTheRelaxationsAfterEachMatch)
{
    std::filesystem::copy_file(std::filesystem::path(TORVALE_SAMPLES), m_File,
                               std::filesystem::copy_options::overwrite_existing);
    Open(m_File.string());
    for (const uint32_t n : {9u, 10u})
        GetProgramCollection().m_Collection.at(n)->m_nOptions |= OPT_SAFEMODE;
    const auto logged = [&](uint32_t nMask) {
        std::atomic<bool> bRunning{true};
        TProblemSearchRun run;
        run.pRunning = &bRunning;
        run.sLogFile = (m_Work / "SearchProblems.log").string();
        TFindCriteria c;
        c.bSafeModeOnly = true;
        c.bRelaxed = true;
        c.nHeuristicsMask = nMask;
        EXPECT_EQ(SearchProblems(GetProgramCollection(), c, run).matches, (std::vector<int32_t>{9, 10})) << nMask;
        return ReadFile(m_Work / "SearchProblems.log");
    };
    const std::string byHeuristic = logged(SH_3MOVESTOMATE);
    ASSERT_NE(byHeuristic.find("\n\t"), std::string::npos) << "no relaxation was left to list:\n" << byHeuristic;
    EXPECT_EQ(logged(0), byHeuristic);
}

// "Only unsolved problems" leaves out a problem whose solution is stored.
TEST_F(FindTest, OnlyUnsolvedProblemsLeavesTheSolvedOnesOut)
{
    Open(m_File.string());
    TChessProblem& first = *GetProgramCollection().Find(1);
    const TMove key{3, 59, 0, 0}; // Qd1-d8+ stands for the stored key
    ASSERT_TRUE(StoreSingleSolution(*first.m_Register, &key, static_cast<int16_t>(first.GetStartBoard()->m_shPliesLeft), 5));
    TFindCriteria criteria;
    criteria.bUnsolvedOnly = true;
    EXPECT_EQ(Search(GetProgramCollection(), criteria), (std::vector<int32_t>{2, 5}));
    TFindFieldTexts t;
    t.bUnsolvedOnly = true;
    TFindCriteria taken;
    EXPECT_EQ(TakeFindFields(t, taken), "");
    EXPECT_TRUE(taken.bUnsolvedOnly);
}

// Similar positions: the current start position's placement with a few men
// moved, never the same placement; the note is left out and the status says
// what was found.
TEST_F(FindTest, SimilarPositionsAreFoundButNotTheSamePosition)
{
    WriteFile(m_File, std::string(ThreeProblems) +
                          "7 #2\n{\n\tDesc: Moved rook\n\tWhite: Kb1, Qd1, Rh2\n\tBlack: Ka8, a7, b7\n}\n"
                          "8 #2\n{\n\tDesc: Same\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n");
    Open(m_File.string());
    ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
    Script().asked.clear();
    // Its logs are written as for any search: the matches rewritten, the
    // heuristics log emptied.
    WriteFile(m_Work / "SearchProblems.log", "99\n");
    WriteFile(m_Work / "SearchHeuristics.log", "99\n");
    m_pWindow->OnCommand(ID_FIND_SIMILAR);
    EXPECT_EQ(m_pWindow->SearchResults().matches, (std::vector<int32_t>{7}));
    EXPECT_EQ(ReadFile(m_Work / "SearchProblems.log"), "7\n");
    EXPECT_EQ(ReadFile(m_Work / "SearchHeuristics.log"), "");
    EXPECT_TRUE(Script().asked.empty());
    EXPECT_EQ(m_pWindow->CurrentNumber(), 7);
    EXPECT_EQ(ShownStatusText(), "Found similar problems: 1");
    // The FEN typed into the find text finds the same placement exactly.
    TFindCriteria criteria;
    criteria.sText = "k7/pp6/8/8/8/8/8/1K1Q3R";
    EXPECT_EQ(Search(GetProgramCollection(), criteria), (std::vector<int32_t>{1, 8}));
}

} // namespace

namespace {

// The matches of a search name problems of the file they were found in: a
// file opened anew, even the same one, leaves none to go to.
TEST_F(FindTest, OpeningAFileForgetsTheMatches)
{
    Open(m_File.string());
    m_pWindow->SearchResults().matches = {1, 5};
    m_pWindow->SearchResults().criteriaLines = {"i"};
    m_pWindow->OnFileOpen(m_File.string(), false);
    EXPECT_TRUE(m_pWindow->SearchResults().matches.empty());
    EXPECT_TRUE(m_pWindow->SearchResults().criteriaLines.empty());
    EXPECT_FALSE(m_pWindow->GoToSearchMatch(true, false));
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
}

} // namespace

namespace {

// A fault in the middle of the scan keeps what was counted before it.
TEST(FenFileCheck, AFaultKeepsWhatWasCountedBeforeIt)
{
    TFenFileCheck check;
    EXPECT_THROW(CheckFenLines({"k7/8/8/8/8/8/8/K7\n", "K7/8/8/8/8/8/8/k7\n", "8/8/8/8/8/8/8/Kk6\n", "k7/8/8/8/8/8/8/K7\n"},
                               [](const std::string& p) {
                                   if (p == "8/8/8/8/8/8/8/Kk6")
                                       throw std::runtime_error("fault");
                                   return p == "K7/8/8/8/8/8/8/k7";
                               },
                               check),
                 std::runtime_error);
    EXPECT_EQ(check.nFound, 3u);
    EXPECT_EQ(check.missing, (std::vector<std::string>{"k7/8/8/8/8/8/8/K7\n"}));
}

} // namespace
