// The window's pure pieces: areas, short texts, the history of viewed
// problems and the command states.
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

#include <QPainter>

#include <algorithm>
#include <functional>

#include "board/node/PieceCodes.h"
#include "platform/MessageBox.h"
#include "platform/Scheduling.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "ui/helpers/AnalysisSettings.h"
#include "settings/Options.h"
#include "ui/helpers/DescriptionLine.h"
#include "ui/window/RegisterCommands.h"
#include "ui/services/DisplayTexts.h"
#include "ui/state/MenuStates.h"
#include "ui/state/ProblemState.h"
#include "ui/helpers/RectRecord.h"
#include "ui/startup/Startup.h"
#include "ui/services/WindowServices.h"

using namespace ui;

TEST(RectRecord, EdgesAndDeflate)
{
    const TRectRecord r = TRectRecord::MakeRectFromSize(10, 20, 5, 4);
    EXPECT_EQ(r.right, 14);
    EXPECT_EQ(r.bottom, 23);
    EXPECT_TRUE(r.RectContainsPoint(10, 20));
    EXPECT_FALSE(r.RectContainsPoint(14, 21)); // right edge out
    EXPECT_TRUE(r.RectContainsPoint(13, 23));  // bottom edge in
    EXPECT_FALSE(r.RectContainsPoint(9, 21));
    EXPECT_FALSE(TRectRecord{}.RectContainsPoint(0, 0));
    const TRectRecord zero = TRectRecord::MakeRectFromSize(7, 7, 0, 0);
    EXPECT_EQ(zero.right, 7);
    TRectRecord d{0, 0, 10, 1};
    d.DeflateRectByOne();
    EXPECT_EQ(d.left, 1);
    EXPECT_EQ(d.right, 9);
    EXPECT_EQ(d.top, 0); // one pixel high stays
    EXPECT_TRUE(RectsDiffer(d, TRectRecord{1, 0, 9, 2}));
    EXPECT_FALSE(RectsDiffer(d, TRectRecord{1, 0, 9, 1}));
}

TEST(DisplayTexts, TempRegisterCount)
{
    const std::pair<uint32_t, const char*> cases[] = {
        {0, ""},          {949, "949"},      {950, "1.0k"},        {1000, "1.0k"},          {10239, "10.0k"},
        {10240, "10k"},   {972799, "949k"},  {972800, "1.0M"},     {10485760, "10M"},       {996147200, "0.9G"},
        {2000000000, "1.9G"},
    };
    for (const auto& [n, text] : cases)
        EXPECT_EQ(FormatTempRegisterCount(n), text) << n;
}

TEST(DisplayTexts, ElapsedTimeExtensionAndLastNumber)
{
    EXPECT_EQ(FormatElapsedTime(0), "0:00");
    EXPECT_EQ(FormatElapsedTime(3599), "59:59");
    EXPECT_EQ(FormatElapsedTime(3600), "1:00:00");
    EXPECT_EQ(FormatElapsedTime(-1), "");
    EXPECT_EQ(GetUpperCaseExtension("dir.x/f.tmpReg"), "TMPREG");
    EXPECT_EQ(GetUpperCaseExtension("dir.x/file"), "X/FILE"); // the last dot counts, as for the original names
    EXPECT_EQ(GetUpperCaseExtension("file"), "");
    EXPECT_EQ(FileDialogFilter("cp"), "CP Files (*.cp)");
    EXPECT_EQ(FileDialogFilter("tmpReg"), "TMPREG Files (*.tmpReg)");

    TProblemCollection collection;
    EXPECT_EQ(GetLastProblemNumber(collection), -1);
    LoadProblemText("UTF-8\n1 #2\n{\n\tWhite: Ke1\n\tBlack: Ke8\n}\n2 #2\n{\n\tWhite: Ke1\n\tBlack: Ke7\n}\n"
                    "7 #2\n{\n\tWhite: Ke1\n\tBlack: Kd8\n}\n",
                    "t.cp", collection);
    EXPECT_EQ(GetLastProblemNumber(collection), 7);
}

TEST(DisplayTexts, OpenFileHintByCount)
{
    EXPECT_NE(FormatOpenedFileStatus(9).find("sample_problems.cp"), std::string::npos);
    EXPECT_NE(FormatOpenedFileStatus(10).find("Ctrl+F"), std::string::npos);
    EXPECT_EQ(FormatOpenedFileStatus(10).find("sample_problems.cp"), std::string::npos);
}

TEST(ViewedProblems, PushDropsForwardEntries)
{
    TViewedProblems h;
    for (uint32_t n : {1u, 2u, 3u, 4u, 5u})
        h.Push(n);
    h.m_nIndex = 2;
    EXPECT_EQ(h.Push(7), 3);
    EXPECT_EQ(h.m_Numbers, (std::vector<uint32_t>{1, 2, 3, 7}));
    h.Remove(2);
    EXPECT_EQ(h.m_Numbers, (std::vector<uint32_t>{1, 3, 7}));
    EXPECT_EQ(h.m_nIndex, 2);

    // Each entry removed at or before the current one moves the index down;
    // a push then drops what lies after the index.
    struct {
        std::vector<uint32_t> numbers;
        int32_t index;
        uint32_t removed;
        std::vector<uint32_t> kept;
        int32_t keptIndex;
        std::vector<uint32_t> afterPush9;
    } cases[] = {
        {{6, 1}, 0, 6, {1}, -1, {9}},
        {{1, 6, 6, 2}, 2, 6, {1, 2}, 0, {1, 9}},
        {{1, 6, 2}, 0, 6, {1, 2}, 0, {1, 9}},
        {{6}, 0, 6, {}, -1, {9}},
        {{1, 2}, 1, 6, {1, 2}, 1, {1, 2, 9}},
    };
    for (const auto& c : cases) {
        TViewedProblems v;
        v.m_Numbers = c.numbers;
        v.m_nIndex = c.index;
        v.Remove(c.removed);
        EXPECT_EQ(v.m_Numbers, c.kept) << c.numbers.size() << " " << c.index;
        EXPECT_EQ(v.m_nIndex, c.keptIndex) << c.numbers.size() << " " << c.index;
        v.Push(9);
        EXPECT_EQ(v.m_Numbers, c.afterPush9) << c.numbers.size() << " " << c.index;
        EXPECT_EQ(v.m_nIndex, static_cast<int32_t>(c.afterPush9.size()) - 1);
    }
}

TEST(ThreadLevels, LargeMachinesGetTwoLevels)
{
    struct {
        uint32_t cores, logical;
        bool bTwo;
        uint64_t threads;
    } cases[] = {{8, 8, true, 4}, {6, 12, true, 4}, {6, 8, false, 0}, {16, 32, true, 4}, {25, 25, true, 5},
                 {64, 128, true, 8}, {4, 8, false, 0}};
    for (const auto& c : cases) {
        uint64_t threads = 0;
        uint8_t levels = 1;
        EXPECT_EQ(ChooseThreadLevels(c.cores, c.logical, threads, levels), c.bTwo) << c.cores;
        if (c.bTwo) {
            EXPECT_EQ(threads, c.threads);
            EXPECT_EQ(levels, 2);
        }
    }
}

// The priority item of the process's class is checked (realtime shows as
// high), and the processors of the affinity mask.
TEST(MenuStates, PriorityAndAffinityChecks)
{
    TMenuStateInput in;
    in.bBoard = true;
    in.nPriorityClass = platform::REALTIME_PRIORITY_CLASS;
    in.nAffinityMask = 0x5;
    auto checks = ComputeMenuChecks(in);
    EXPECT_TRUE(checks[200]);
    for (int id : {201, 202, 203, 204})
        EXPECT_FALSE(checks[id]) << id;
    EXPECT_TRUE(checks[2000]);
    EXPECT_FALSE(checks[2001]);
    EXPECT_TRUE(checks[2002]);
    EXPECT_FALSE(checks[2063]);
    in.nPriorityClass = platform::BELOW_NORMAL_PRIORITY_CLASS;
    in.nAffinityMask = uint64_t{1} << 63;
    checks = ComputeMenuChecks(in);
    EXPECT_TRUE(checks[203]);
    EXPECT_FALSE(checks[200]);
    EXPECT_TRUE(checks[2063]);
    EXPECT_FALSE(checks[2000]);
}

// Without a displayed board only the priority marks are set: the problem
// type and the processors keep what they showed.
TEST(MenuStates, WithoutABoardOnlyThePriorityIsChecked)
{
    TMenuStateInput in;
    in.nPriorityClass = platform::NORMAL_PRIORITY_CLASS;
    in.nAffinityMask = 0x3;
    in.byProblemType = PROBLEM_DIRECT_MATE;
    const auto checks = ComputeMenuChecks(in);
    EXPECT_TRUE(checks.at(202));
    EXPECT_FALSE(checks.at(200));
    for (int id : {195, 196, 2000, 2001, 2063})
        EXPECT_EQ(checks.count(id), 0u) << id;
    in.bBoard = true;
    const auto shown = ComputeMenuChecks(in);
    EXPECT_TRUE(shown.at(195));
    EXPECT_TRUE(shown.at(2001));
}

// The command states of the main window's table.
TEST(MenuStates, IdleSolvingPaused)
{
    TMenuStateInput idle;
    idle.bBoard = true;
    idle.wRemainingPlies = 5; // White to move at the start position
    auto s = ComputeMenuStates(idle);
    for (int id : {140, 141, 288, 234, 164})
        EXPECT_TRUE(s[id]) << id;
    for (int id : {152, 153, 176, 142, 143, 144, 149, 196, 197})
        EXPECT_FALSE(s[id]) << id;

    TMenuStateInput moved = idle;
    moved.bMovesMade = true;
    moved.wRemainingPlies = 4;
    moved.bBelowStart = true;
    s = ComputeMenuStates(moved);
    for (int id : {152, 153, 176, 150})
        EXPECT_TRUE(s[id]) << id;
    for (int id : {140, 141})
        EXPECT_FALSE(s[id]) << id;

    TMenuStateInput solving = idle;
    solving.bSolving = true;
    s = ComputeMenuStates(solving);
    for (int id : {142, 143, 149})
        EXPECT_TRUE(s[id]) << id;
    for (int id : {140, 141, 288, 234, 164, 152, 153, 144, 169, 137})
        EXPECT_FALSE(s[id]) << id;
    solving.shPeekThread = 2;
    EXPECT_TRUE(ComputeMenuStates(solving)[169]);
    // While solving, undo and redo of a change stay open only for a change of texts.
    solving.bUndoHistory = solving.bRedoHistory = true;
    EXPECT_FALSE(ComputeMenuStates(solving)[208]);
    EXPECT_FALSE(ComputeMenuStates(solving)[209]);
    solving.bUndoOnlyTextChange = true;
    EXPECT_TRUE(ComputeMenuStates(solving)[208]);
    EXPECT_FALSE(ComputeMenuStates(solving)[209]);
    solving.bRedoOnlyTextChange = true;
    EXPECT_TRUE(ComputeMenuStates(solving)[209]);
    solving.bUndoHistory = solving.bRedoHistory = false;
    solving.bUndoOnlyTextChange = solving.bRedoOnlyTextChange = false;

    TMenuStateInput paused = solving;
    paused.bPausedAll = true;
    s = ComputeMenuStates(paused);
    EXPECT_TRUE(s[144]);
    EXPECT_TRUE(s[178]);
    EXPECT_TRUE(s[193]);
    EXPECT_FALSE(s[143]);
    EXPECT_FALSE(s[169]);
}

TEST(ProblemState, TagChangedAndBackIsNotModified)
{
    TProblemCollection collection;
    LoadProblemText("UTF-8\n1 #2\n{\n\tWhite: Ke1, Qd1\n\tBlack: Ke8\n}\n", "t.cp", collection);
    TChessProblem* p = collection.Find(1);
    ASSERT_NE(p, nullptr);
    TSavedProblemState saved;
    RememberProblemState(saved, p, false);
    EXPECT_FALSE(IsProblemModified(saved, p));
    p->m_Tags.insert("miniature");
    EXPECT_TRUE(IsProblemModified(saved, p));
    p->m_Tags.erase("miniature");
    EXPECT_FALSE(IsProblemModified(saved, p));
    p->SetDescription("changed");
    p->GetStartBoard()->m_squares[3] = 0;
    EXPECT_TRUE(IsProblemModified(saved, p));
    p->SetStipulationMoves(4);
    ASSERT_EQ(p->m_wSearchPlies, 7);
    RestoreProblemState(saved, *p);
    EXPECT_FALSE(IsProblemModified(saved, p));
    EXPECT_EQ(p->m_wPlies, 3);
    EXPECT_EQ(p->m_wSearchPlies, 3) << "the file would keep the changed stipulation";
    TSavedProblemState fresh;
    RememberProblemState(fresh, nullptr, true);
    EXPECT_TRUE(IsProblemModified(fresh, p)); // a new problem always counts as changed
}

// An edit of the sort indications counts whatever it changed, also what
// their written list leaves out.
TEST(ProblemState, EveryEditOfTheSortIndicationsCounts)
{
    TProblemCollection collection;
    LoadProblemText("UTF-8\n1 #2\n{\n\tWhite: Ke1, Qd1\n\tBlack: Ke8\n}\n", "t.cp", collection);
    TChessProblem* p = collection.Find(1);
    ASSERT_NE(p, nullptr);
    p->m_SortIndications.Parse("Qd1-d7, Ke1-e2");
    TSavedProblemState saved;
    RememberProblemState(saved, p, false);
    EXPECT_FALSE(IsProblemModified(saved, p));
    const std::function<void(TSortIndicationEntry&)> edits[] = {
        [](TSortIndicationEntry& e) { e.m_sLabel = "A"; },
        [](TSortIndicationEntry& e) { e.m_bStar = !e.m_bStar; },
        [](TSortIndicationEntry& e) { e.m_sVariantName = "Main variant"; },
        [](TSortIndicationEntry& e) { e.m_bFromText = !e.m_bFromText; },
        [](TSortIndicationEntry& e) { e.m_byTo = static_cast<uint8_t>(e.m_byTo ^ 1); },
    };
    for (size_t i = 0; i < std::size(edits); ++i) {
        edits[i](p->m_SortIndications.m_Entries.begin()->second.back());
        EXPECT_TRUE(IsProblemModified(saved, p)) << "edit " << i;
        RestoreProblemState(saved, *p);
        EXPECT_FALSE(IsProblemModified(saved, p)) << "edit " << i;
    }
    p->m_SortIndications.Parse("Qd1-d7");
    EXPECT_TRUE(IsProblemModified(saved, p)) << "an entry fewer";
}

// A variant whose written text alone was edited is an edit: the text is what
// the file keeps.
TEST(ProblemState, AVariantsTextEditedAloneCounts)
{
    TProblemCollection collection;
    LoadProblemText("UTF-8\n1 #2\n{\n\tWhite: Ke1, Qd1\n\tBlack: Ke8\n}\n", "t.cp", collection);
    TChessProblem* p = collection.Find(1);
    ASSERT_NE(p, nullptr);
    TVariant variant;
    variant.m_sName = "Main variant";
    variant.m_Moves.push_back({TMove{3, 59, 0, 0}, "Qd1-d8", ""});
    p->m_Variants[variant.m_sName] = variant;
    TSavedProblemState saved;
    RememberProblemState(saved, p, false);
    EXPECT_FALSE(IsProblemModified(saved, p));
    p->m_Variants[variant.m_sName].m_Moves[0].m_sText = "Qd1-d8+";
    EXPECT_TRUE(IsProblemModified(saved, p));
}

#include "ui/state/RedoLists.h"

TEST(RedoLists, TheMoveRedoWouldMakeGoesAnyOtherEmptiesTheList)
{
    auto move = [](uint8_t from, uint8_t to, uint8_t flags = 0) { return TMove{from, to, flags, 0}; };
    TRedoLists lists;
    lists.Push(1, {move(12, 28), ""}); // e2-e4 taken back first
    lists.Push(1, {move(51, 35), ""}); // d7-d5 last: redo makes it next
    lists.UpdateAfterMove(1, move(51, 35, 0x40)); // marks do not count
    ASSERT_EQ(lists.List(1).size(), 1u);
    EXPECT_EQ(lists.List(1)[0].m_move.m_from, 12);
    lists.Push(1, {move(51, 35), ""});
    lists.UpdateAfterMove(1, move(50, 34)); // c7-c5 instead
    EXPECT_TRUE(lists.IsEmpty(1));
    lists.Push(2, {move(52, 60, 12), ""});
    lists.UpdateAfterMove(2, move(52, 60, 8)); // another promotion is another move
    EXPECT_TRUE(lists.IsEmpty(2));
    lists.UpdateAfterMove(3, move(1, 2)); // an empty list stays empty
    EXPECT_TRUE(lists.IsEmpty(3));
}

#include "ui/helpers/TagsFile.h"

TEST(TagsFile, EveryBlockIsReadAndStrayLinesIgnored)
{
    const std::string text = "UTF-8\r\n//#stray\r\n//#TAGS\r\n//#ideal mate\r\n//#Łódź\r\n1 #2\r\n"
                             "//#after\r\n//#TAGS\r\n//#miniature\r\n";
    EXPECT_EQ(ReadTagBlocks(text), (std::vector<std::string>{"ideal mate", "Łódź", "miniature"}));
    // Without the head the text is Windows-1250: 0xB3 is "ł".
    EXPECT_EQ(ReadTagBlocks("x\n//#TAGS\n//#\xB3\n"), (std::vector<std::string>{"ł"}));
}

#include "ui/helpers/ToolTips.h"

// The tooltip bodies follow the program state and stay Polish; the title is
// the English or Ukrainian text, absent in Polish.
TEST(ToolTips, BodiesFollowTheStateAndTitlesTheLanguage)
{
    TToolTipState idle;
    EXPECT_EQ(ToolTipFor(TToolTipArea::NextProblem, idle).sBody, "Następny problem");
    EXPECT_EQ(ToolTipFor(TToolTipArea::NextProblem, idle).sTitle, "");
    EXPECT_EQ(ToolTipText(ToolTipFor(TToolTipArea::NextProblem, idle)), "Następny problem");
    idle.nLanguage = 1;
    EXPECT_EQ(ToolTipFor(TToolTipArea::NextProblem, idle).sTitle, "Next problem");
    EXPECT_EQ(ToolTipText(ToolTipFor(TToolTipArea::NextProblem, idle)), "Next problem\n\nNastępny problem");
    idle.nLanguage = 2;
    EXPECT_EQ(ToolTipFor(TToolTipArea::NextProblem, idle).sTitle, "Наступна задача");
    EXPECT_EQ(ToolTipFor(TToolTipArea::NextProblem, idle).sBody, "Następny problem");
    // Every tool has a title in both languages.
    for (int a = 0; a <= static_cast<int>(TToolTipArea::RemainingMoves); ++a) {
        const auto area = static_cast<TToolTipArea>(a);
        if (area == TToolTipArea::Tag)
            continue;
        EXPECT_FALSE(ToolTipFor(area, idle).sTitle.empty()) << a;
    }

    struct TCase {
        TToolTipArea area;
        bool bShownIdle;
        bool bShownBusy;
    };
    const TCase cases[] = {
        {TToolTipArea::Stipulation, true, false},   {TToolTipArea::ProgressPanel, true, false},
        {TToolTipArea::ThreadCount, true, false},   {TToolTipArea::PositionSetting, true, false},
        {TToolTipArea::UndoArrow, false, false},    {TToolTipArea::RedoArrow, false, false},
        {TToolTipArea::SaveIcon, false, false},     {TToolTipArea::ThreadPeek, false, true},
        {TToolTipArea::StartStop, true, true},      {TToolTipArea::TempRegisterCount, true, true},
        {TToolTipArea::MainVariantMark, true, false}, {TToolTipArea::RemainingMoves, true, true},
    };
    TToolTipState busy;
    busy.bBusy = true;
    busy.nThreads = 2;
    for (const TCase& c : cases) {
        EXPECT_EQ(!ToolTipFor(c.area, TToolTipState{}).sBody.empty(), c.bShownIdle) << static_cast<int>(c.area);
        EXPECT_EQ(!ToolTipFor(c.area, busy).sBody.empty(), c.bShownBusy) << static_cast<int>(c.area);
    }
    busy.nThreads = 1;
    EXPECT_TRUE(ToolTipFor(TToolTipArea::ThreadPeek, busy).sBody.empty());
    TToolTipState edited;
    edited.bMovesMade = edited.bRedoAvailable = edited.bModified = true;
    for (TToolTipArea area : {TToolTipArea::UndoArrow, TToolTipArea::RedoArrow, TToolTipArea::SaveIcon})
        EXPECT_FALSE(ToolTipFor(area, edited).sBody.empty()) << static_cast<int>(area);

    TToolTipState tagged;
    tagged.nLanguage = 1;
    EXPECT_EQ(ToolTipFor(TToolTipArea::Tag, tagged).sBody, "Tags");
    tagged.tags = {"miniature", "zugzwang"};
    EXPECT_EQ(ToolTipFor(TToolTipArea::Tag, tagged).sBody, "Tags: miniature, zugzwang");
}

// A late tooltip's title follows the language; one of 100 characters or more
// is reported and set all the same.  Characters, not bytes, are counted.
TEST(ToolTips, ALateTitleOfAHundredCharactersIsReported)
{
    const TWindowServices saved = WindowServices();
    std::vector<std::pair<std::string, std::string>> shown;
    WindowServices().messageBox = [&shown](const std::string& text, const std::string& caption, unsigned flags) {
        EXPECT_EQ(flags, platform::MB_OK);
        shown.emplace_back(text, caption);
        return platform::IDOK;
    };
    const std::string hundred(100, 'x');
    const std::string ninetyNine(99, 'x');
    std::string longUkrainian;
    for (int i = 0; i < 60; ++i)
        longUkrainian += "ж"; // 120 bytes, 60 characters
    EXPECT_EQ(UpdateToolTipLang(1, ninetyNine.c_str(), nullptr), ninetyNine);
    EXPECT_EQ(UpdateToolTipLang(2, hundred.c_str(), longUkrainian.c_str()), longUkrainian);
    EXPECT_EQ(UpdateToolTipLang(2, hundred.c_str(), nullptr), "") << "no Ukrainian text: no title";
    EXPECT_EQ(UpdateToolTipLang(0, hundred.c_str(), nullptr), "") << "Polish has no title";
    EXPECT_TRUE(shown.empty());
    EXPECT_EQ(UpdateToolTipLang(1, hundred.c_str(), nullptr), hundred);
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_EQ(shown[0].first, "Error in UpdateToolTipLang: text too long");
    EXPECT_EQ(shown[0].second, "Warning");
    for (int32_t language : {1, 2}) {
        TToolTipState busy;
        busy.bBusy = true;
        busy.nThreads = 2;
        busy.nLanguage = language;
        EXPECT_FALSE(ToolTipFor(TToolTipArea::ThreadPeek, busy).sTitle.empty());
    }
    EXPECT_EQ(shown.size(), 1u) << "the thread-peek titles fit";
    WindowServices() = saved;
}

// The settings of the running analysis: the effective thread count only with
// two levels or more (two-wide levels in a brute-force run), the short-mate
// depth in moves.
TEST(AnalysisSettings, TheLinesOfTheRunningSearch)
{
    TChessProblem p;
    p.m_bSingleSolution = 1;
    p.m_byThreads = 4;
    p.m_byRequestedThreads = 4;
    p.m_byLevels = 3;
    p.m_shShortMateDepth = 9;
    const std::string three = ui::AnalysisSettingsText(p);
    EXPECT_NE(three.find("* Search for single solution\n"), std::string::npos);
    EXPECT_NE(three.find("* Effective number of main threads = 64\n"), std::string::npos);
    EXPECT_NE(three.find("short mate: #5\n"), std::string::npos);
    EXPECT_NE(three.find("* Initial set of heuristics: none"), std::string::npos);
    // A brute-force run's levels below the first are two threads wide.
    p.m_bBruteForce = 1;
    EXPECT_NE(ui::AnalysisSettingsText(p).find("* Effective number of main threads = 16\n"), std::string::npos);
    p.m_bBruteForce = 0;
    p.m_byLevels = 1;
    p.m_bSingleSolution = 0;
    p.m_nOptions = OPT_STOPON3SOL;
    const std::string one = ui::AnalysisSettingsText(p);
    EXPECT_EQ(one.find("Effective number"), std::string::npos);
    EXPECT_NE(one.find("* Search for no more than 3 solutions\n"), std::string::npos);
}

// The size limit of a saved register: the leading number after blanks, in
// 64 bits and bounded by a tebibyte.  Past the bound a value is refused, not
// wrapped: 2^32 + 1 read in 32 bits would be a limit of 1 MB.
TEST(RegisterCommands, TheSaveDialogsLimit)
{
    const struct {
        const char* text;
        uint64_t nMegabytes; // 0: refused
    } cases[] = {
        {"0", 0}, {"-3", 0}, {"abc", 0}, {"", 0}, {" ", 0}, {"1048577", 0}, {"4294967297", 0},
        {"99999999999999999999999", 0}, {" 64", 64}, {"64abc", 64}, {"  64 MB", 64}, {"4096", 4096},
        {"1048576", 1048576},
    };
    for (const auto& c : cases) {
        const auto choice = ui::ReadSaveRegisterFields(c.text, false);
        EXPECT_EQ(choice ? choice->nMegabytes : 0u, c.nMegabytes) << '"' << c.text << '"';
    }
}

// Authors' first names become initials before a long description is cut;
// what follows a part with digits (source, prize) stays as written.
TEST(DescriptionLine, AuthorsAreAbbreviated)
{
    const struct {
        std::string in, out;
    } cases[] = {
        {"Jan Kowalski", "J. Kowalski"},
        {"Jan Kowalski, Anna Nowak-Wolska, 1st Prize Die Schwalbe 1985", "J. Kowalski, A. Nowak-Wolska, 1st Prize Die Schwalbe 1985"},
        {"jan kowalski", "jan kowalski"},
        {"Kowalski", "Kowalski"},
        {"Al Kowalski", "Al Kowalski"},
        {"\xC5\x81ukasz Kowalski", "\xC5\x81. Kowalski"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::AbbreviateAuthors(c.in), c.out) << c.in;
}

#include "ui/boardview/BoardView.h"

// The threads a solve starts, threads to the power of the levels, against the
// cores (orange past them) and cores plus logical processors (red past them).
TEST(ThreadsControl, ColourOfTheStartedThreads)
{
    struct TCase {
        uint32_t threads, levels, cores, logical, rgb;
    };
    for (const TCase& c : {TCase{4, 2, 8, 16, 0xDB6D22}, TCase{4, 1, 8, 16, 0x00FF00}, TCase{5, 2, 8, 16, 0xFF0000},
                           TCase{64, 0, 8, 16, 0x00FF00}, TCase{8, 1, 8, 16, 0x00FF00}, TCase{64, 64, 1, 1, 0xFF0000}})
        EXPECT_EQ(ThreadsControlColour(c.threads, c.levels, c.cores, c.logical), c.rgb)
            << c.threads << "^" << c.levels << " on " << c.cores << "/" << c.logical;
}

// A paint that throws draws its notice and counts as no full paint: nothing
// waiting for one (the resumed analysis's solve) starts from it.
TEST(BoardViewPaint, AFailedPaintIsNoFullPaint)
{
    uitest::App();
    TBoardView view;
    view.resize(640, 557);
    int nPainted = 0;
    view.onPainted = [&] { ++nPainted; };
    view.stateProvider = []() -> TBoardPaintState { throw std::bad_alloc(); };
    EXPECT_NO_THROW(view.grab());
    EXPECT_EQ(nPainted, 0);
    view.stateProvider = [] { return TBoardPaintState{}; };
    view.grab();
    EXPECT_EQ(nPainted, 1);
}

// The start/stop button: STOP or the pause face while busy; with the defending
// side to move whether the register knows the position (greyed with no ply
// left); at the start a stored mate; else the plain START.
TEST(StartStopButton, FaceByStateAndRegister)
{
    using F = TStartStopFace;
    struct TCase {
        bool bBusy, bPaused, bMovesMode;
        uint16_t plies;
        bool bPlay, bAtStart, bInRegister, bRootMate;
        F face;
        bool bRootSolved = false, bLaterSolved = false, bDirectMate = true;
    };
    for (const TCase& c : {TCase{true, false, true, 5, false, true, false, false, F::Stop},
                           TCase{true, true, true, 4, false, false, true, false, F::Paused},
                           TCase{false, false, true, 4, false, false, false, false, F::NotInRegister},
                           TCase{false, false, true, 4, false, false, true, false, F::InRegister},
                           TCase{false, false, true, 0, false, false, false, false, F::Greyed},
                           TCase{false, false, true, 4, true, false, true, false, F::Start},
                           TCase{false, false, false, 4, false, true, true, true, F::Start},
                           TCase{false, false, true, 5, false, true, false, true, F::MateStored},
                           TCase{false, false, true, 5, false, false, false, true, F::Start},
                           TCase{false, false, true, 5, false, true, false, false, F::Start},
                           // One book: the start's record answers for one solution, or
                           // a later position of a direct mate is in the register.
                           TCase{false, false, true, 5, false, true, false, false, F::Solved, true},
                           TCase{false, false, true, 5, false, true, false, true, F::MateStored, true},
                           TCase{false, false, false, 5, false, true, false, false, F::Start, true},
                           TCase{false, false, true, 3, false, false, false, false, F::Solved, false, true},
                           TCase{false, false, true, 3, false, false, false, false, F::Start, true, false},
                           TCase{false, false, true, 3, false, false, false, false, F::Start, false, true, false},
                           TCase{false, false, false, 3, false, false, false, false, F::Start, false, true}}) {
        TStartStopInputs in;
        in.bBusy = c.bBusy;
        in.bPaused = c.bPaused;
        in.bMovesMode = c.bMovesMode;
        in.wRemainingPlies = c.plies;
        in.bPlay = c.bPlay;
        in.bAtStart = c.bAtStart;
        in.bInRegister = c.bInRegister;
        in.bRootMate = c.bRootMate;
        in.bRootSolved = c.bRootSolved;
        in.bLaterSolved = c.bLaterSolved;
        in.bDirectMate = c.bDirectMate;
        EXPECT_EQ(ChooseStartStopFace(in), c.face) << c.plies << " busy " << c.bBusy << " start " << c.bAtStart;
    }
}

namespace {

// The bounding box of the pixels of `area` in `image` that `pick` accepts;
// empty when none does.
QRect PixelBox(const QImage& image, const QRect& area, const std::function<bool(QColor)>& pick)
{
    QRect box;
    for (int y = area.top(); y <= area.bottom(); ++y)
        for (int x = area.left(); x <= area.right(); ++x)
            if (pick(image.pixelColor(x, y)))
                box = box.united(QRect(x, y, 1, 1));
    return box;
}

QImage PaintedState(TBoardView& view, const TBoardPaintState& state)
{
    QImage image(TBoardView::ClientWidth, TBoardView::ClientHeight, QImage::Format_RGB32);
    QPainter painter(&image);
    view.PaintState(painter, state);
    return image;
}

TBoardPaintState ShownBoard(bool bMovesMode)
{
    TBoardPaintState s;
    s.bReady = true;
    s.nProblem = 1;
    s.sStipulation = "#3";
    s.bBoard = true;
    s.squares[4] = WHITE_KING;
    s.squares[60] = BLACK_KING;
    s.bMovesMode = bMovesMode;
    s.wRemainingPlies = 4;
    return s;
}

} // namespace

// Before the window is ready: the light blue screen with the count line and
// the start-up picture below it. Without a board: the title and the status
// line, no progress panel.
TEST(BoardViewPaint, TheStartScreenHasItsPictureAndNoBoardNoPanel)
{
    uitest::App();
    TBoardView view;
    TBoardPaintState starting;
    starting.nProblemsLoaded = 123;
    const QImage start = PaintedState(view, starting);
    const auto lightBlue = [](QColor c) { return c == QColor(173, 216, 230); };
    EXPECT_TRUE(lightBlue(start.pixelColor(600, 300)));
    EXPECT_TRUE(lightBlue(start.pixelColor(100, 300)));
    const QRect picture(130, 40, 380, 500);
    const QRect other = PixelBox(start, picture, [&](QColor c) { return !lightBlue(c); });
    EXPECT_EQ(other, picture) << "the picture fills its place";

    TBoardPaintState noBoard = ShownBoard(true);
    noBoard.bBoard = false;
    noBoard.progress.bStatusTextMode = true;
    noBoard.progress.sStatusText = "Analysis stopped";
    const QImage image = PaintedState(view, noBoard);
    EXPECT_TRUE(view.Layout().progressPanel.IsEmpty());
    const QRect panel(55, 470, 555, 32);
    EXPECT_TRUE(PixelBox(image, panel, [](QColor c) { return c != QColor(Qt::white); }).isEmpty());

    // The dashed frame of position-setting mode stands round the board's
    // place also without a board, and only while nothing is being solved.
    const QRect frameTop(0, 30, 401, 1);
    const auto black = [](QColor c) { return c == QColor(Qt::black); };
    for (const auto& [bMovesMode, bSolving, bFrame] :
         {std::tuple(false, false, true), std::tuple(false, true, false), std::tuple(true, false, false)}) {
        TBoardPaintState framed = ShownBoard(bMovesMode);
        framed.bBoard = false;
        framed.bSolving = bSolving;
        EXPECT_EQ(PixelBox(PaintedState(view, framed), frameTop, black).isEmpty(), !bFrame)
            << bMovesMode << bSolving;
    }
}

// The undo and redo arrows are not drawn while a variant is played; the
// threads control is coloured only while a click can change the count (not
// solving, the start position with the attacker to move).
TEST(BoardViewPaint, ArrowsAndThreadsControlFollowTheState)
{
    uitest::App();
    TBoardView view;
    const auto blue = [](QColor c) { return c.blue() > 200 && c.red() < 60 && c.green() < 60; };
    const QRect arrows(427, 92, 66, 36);
    TBoardPaintState moved = ShownBoard(true);
    moved.bAtStart = false;
    moved.bRedo = true;
    EXPECT_FALSE(PixelBox(PaintedState(view, moved), arrows, blue).isEmpty());
    moved.bPlayingVariant = true;
    EXPECT_TRUE(PixelBox(PaintedState(view, moved), arrows, blue).isEmpty());

    const QPoint inside(567, 109);
    TBoardPaintState start = ShownBoard(true);
    start.wRemainingPlies = 3;
    const QColor coloured = PaintedState(view, start).pixelColor(inside);
    start.bSolving = true;
    const QColor solving = PaintedState(view, start).pixelColor(inside);
    start.bSolving = false;
    start.wRemainingPlies = 4;
    const QColor blackToMove = PaintedState(view, start).pixelColor(inside);
    EXPECT_NE(coloured, solving);
    EXPECT_EQ(solving, blackToMove);
    EXPECT_NE(coloured, QColor(Qt::white));
}

// While the shown problem is solved its elapsed time stands in a box cleared
// to white, with no frame; the time is written inside it.
TEST(BoardViewPaint, TheElapsedTimeBoxIsClearedToWhite)
{
    uitest::App();
    TBoardView view;
    TBoardPaintState s = ShownBoard(true);
    s.bSolving = true;
    s.nElapsedSeconds = 3725;
    const QImage image = PaintedState(view, s);
    const QRect box(430, 95, 63, 28);
    const QRect text(432, 103, 63, 17);
    int nonWhite = 0;
    for (int y = box.top(); y <= box.bottom(); ++y)
        for (int x = box.left(); x <= box.right(); ++x)
            if (!text.contains(x, y) && image.pixelColor(x, y) != QColor(Qt::white))
                ++nonWhite;
    EXPECT_EQ(nonWhite, 0) << "the box is white outside its text";
    const QRect written = PixelBox(image, text, [](QColor c) { return c.lightness() < 128; });
    EXPECT_FALSE(written.isEmpty()) << "the time is written";
    EXPECT_TRUE(box.contains(written)) << written.x() << "," << written.y();
}

// The undo arrow offers taking a move back only when one can be: a move was
// made and no search runs.
TEST(BoardViewPaint, TheUndoArrowTipNeedsAMoveAndNoSearch)
{
    uitest::App();
    TBoardView view;
    TBoardPaintState s = ShownBoard(true);
    s.bAtStart = false;
    PaintedState(view, s);
    const auto arrow = view.Layout().undoArrow;
    const int x = arrow.left + 2, y = arrow.top + 2;
    EXPECT_FALSE(view.ToolTipAt(x, y, s).empty()) << "a move to take back";
    s.bSolving = true;
    EXPECT_EQ(view.ToolTipAt(x, y, s), "") << "not while solving";
    s.bSolving = false;
    s.bRegressionTest = true;
    EXPECT_EQ(view.ToolTipAt(x, y, s), "") << "not while a regression test runs";
    s.bRegressionTest = false;
    s.bAtStart = true;
    EXPECT_EQ(view.ToolTipAt(x, y, s), "") << "nothing to take back";
    // The redo arrow likewise: a move to make again, and no search.
    s.bRedo = true;
    PaintedState(view, s);
    const auto redo = view.Layout().redoArrow;
    EXPECT_FALSE(view.ToolTipAt(redo.left + 2, redo.top + 2, s).empty()) << "a move to make again";
    s.bSolving = true;
    EXPECT_EQ(view.ToolTipAt(redo.left + 2, redo.top + 2, s), "") << "not while solving";
}

// The register's marks on the START button stand apart from the word: the
// red mark and the books never cover a letter of it.
TEST(BoardViewPaint, TheStartMarksLeaveTheWordClear)
{
    uitest::App();
    TBoardView view;
    const QRect button(0, 463, 51, 31);
    auto white = [](QColor c) { return c.red() > 200 && c.green() > 200 && c.blue() > 200; };
    auto red = [](QColor c) { return c.red() > 150 && c.green() < 90 && c.blue() < 90; };
    auto book = [](QColor c) { return std::abs(c.red() - 150) < 30 && std::abs(c.green() - 90) < 30 && c.blue() < 80; };
    for (const TStartStopFace face : {TStartStopFace::NotInRegister, TStartStopFace::InRegister,
                                      TStartStopFace::MateStored, TStartStopFace::Solved}) {
        TBoardPaintState s = ShownBoard(true);
        s.startStop = face;
        const QImage image = PaintedState(view, s);
        uitest::SaveGrab(image.copy(button), "start_face_" + std::to_string(static_cast<int>(face)));
        // The word's white pixels, inside the button.
        const QRect word = PixelBox(image, QRect(4, 466, 43, 25), white);
        ASSERT_FALSE(word.isEmpty()) << int(face);
        const QRect mark = PixelBox(image, button, red);
        const QRect books = PixelBox(image, button, book);
        EXPECT_EQ(!mark.isEmpty(), face == TStartStopFace::NotInRegister || face == TStartStopFace::InRegister)
            << int(face);
        EXPECT_EQ(!books.isEmpty(), face != TStartStopFace::NotInRegister) << int(face);
        EXPECT_FALSE(mark.intersects(word)) << int(face);
        EXPECT_FALSE(books.intersects(word)) << int(face);
    }
}

// The palette is drawn in moves mode too, greyed: the same pieces as in
// position setting, without a colour.
TEST(BoardViewPaint, MovesModeShowsTheGreyedPalette)
{
    uitest::App();
    TBoardView view;
    const QRect palette(430, 30, 193, 55);
    const QImage setting = PaintedState(view, ShownBoard(false)).copy(palette);
    const QImage moves = PaintedState(view, ShownBoard(true)).copy(palette);
    uitest::SaveGrab(moves, "palette_moves_mode");
    // Every cell shows its piece in both modes: dark pixels where the
    // piece's outline is.
    for (int row = 0; row < 2; ++row)
        for (int c = 0; c < 6; ++c) {
            const QRect cell(32 * c, 27 * row, 32, 27);
            auto dark = [](QColor x) { return x.lightness() < 170; };
            EXPECT_FALSE(PixelBox(setting, cell, dark).isEmpty()) << row << " " << c;
            EXPECT_FALSE(PixelBox(moves, cell, [](QColor x) { return x.lightness() < 200; }).isEmpty())
                << row << " " << c;
        }
    int coloured = 0;
    for (int y = 0; y < moves.height(); ++y)
        for (int x = 0; x < moves.width(); ++x) {
            const QColor c = moves.pixelColor(x, y);
            coloured += std::max({c.red(), c.green(), c.blue()}) - std::min({c.red(), c.green(), c.blue()}) > 8;
        }
    EXPECT_EQ(coloured, 0);
}

// While several threads solve, the thread-peek control shows its spool and
// "A" right of the progress panel, inside the window and clear of the
// remaining-moves box below the spool.
TEST(BoardViewPaint, TheThreadPeekControlStandsInsideTheWindow)
{
    uitest::App();
    TBoardView view;
    TBoardPaintState s = ShownBoard(true);
    s.bSolving = true;
    s.nProblemThreads = 4; // the problem's own threads, whatever the options say
    const QImage image = PaintedState(view, s);
    uitest::SaveGrab(image.copy(QRect(540, 460, 100, 50)), "thread_peek_control");
    const QRect column(610, 470, 30, 40);
    const QRect spool = PixelBox(image, column, [](QColor c) { return c.red() > 100 && c.blue() < 60 && c.green() < 100; });
    const QRect letter = PixelBox(image, column, [](QColor c) { return c.lightness() < 80; });
    ASSERT_FALSE(spool.isEmpty());
    ASSERT_FALSE(letter.isEmpty());
    const QRect box(610, 494, 9, 10); // where the remaining-moves box stands
    EXPECT_FALSE(spool.intersects(letter));
    EXPECT_FALSE(spool.intersects(box));
    EXPECT_FALSE(letter.intersects(box));
    EXPECT_LT(letter.right(), TBoardView::ClientWidth);
}

// A description too long for its line is cut with "..." and keeps the links
// whose labels still show; when the cut would drop a link, every link label
// shrinks to its first character and "..." instead, the authors before the
// links abbreviated, the first one written out again when there is room.
// The tokens always spell the text drawn.
TEST(DescriptionLine, ALongDescriptionIsFittedKeepingItsLinks)
{
    const TTextWidth width = [](const std::string& t) {
        return 10 * static_cast<int>(std::count_if(t.begin(), t.end(), [](char c) { return (c & 0xC0) != 0x80; }));
    };
    const std::string authors = "Jan Kowalski, Anna Nowak, 1st Prize Die Schwalbe 1985 Y123 P1234567";
    const std::string linkFirst = "Y123 A rather long account of where this problem was first shown";
    const struct {
        std::string description;
        int available;
        std::string fitted;
        std::vector<std::string> links; // the link labels drawn
    } cases[] = {
        {authors, 700, authors, {"Y123", "P1234567"}},
        {authors, 650, "Jan Kowalski, Anna Nowak, 1st Prize Die Schwalbe 1985 Y... P...", {"Y...", "P..."}},
        {authors, 610, "J. Kowalski, A. Nowak, 1st Prize Die Schwalbe 1985 Y... P...", {"Y...", "P..."}},
        // The cut takes a seventh of the excess width in characters at a time.
        {linkFirst, 300, "Y123 A rather l...", {"Y123"}},
    };
    const std::string yacpdb = YacpdbAddress, pdb = PdbAddress;
    YacpdbAddress = "https://www.yacpdb.org";
    PdbAddress = "https://pdb.dieschwalbe.de";
    for (const auto& c : cases) {
        std::vector<TDescriptionSegment> tokens = DescriptionSegments(c.description, c.description);
        const std::string fitted = FitDescriptionLine(c.description, width, c.available, &tokens);
        EXPECT_EQ(fitted, c.fitted) << c.available;
        EXPECT_LE(width(fitted), c.available) << fitted;
        std::string joined;
        std::vector<std::string> links;
        for (const TDescriptionSegment& t : tokens) {
            joined += t.m_sText;
            if (!t.m_sAddress.empty())
                links.push_back(t.m_sText);
        }
        EXPECT_EQ(joined, fitted);
        EXPECT_EQ(links, c.links) << fitted;
    }
    YacpdbAddress = yacpdb;
    PdbAddress = pdb;
    // Without links the text is only cut.
    const std::string plain = "Jan Kowalski, Anna Nowak, 1st Prize Die Schwalbe 1985";
    EXPECT_EQ(FitDescriptionLine(plain, width, 300, nullptr), "Jan Kowalski, Anna N...");
}

// A description's database keys and web addresses are its links; a web
// address written against a word, which no key reading takes, is a link
// all the same, up to the next blank.
TEST(DescriptionLine, AWebAddressAloneIsALink)
{
    const std::string text = "linkhttps://example.org/p?id=1, kept";
    const std::vector<TDescriptionSegment> segments = DescriptionSegments(text, text);
    std::vector<std::string> addresses;
    std::string joined;
    for (const TDescriptionSegment& s : segments) {
        joined += s.m_sText;
        if (!s.m_sAddress.empty())
            addresses.push_back(s.m_sAddress);
    }
    EXPECT_EQ(joined, text);
    EXPECT_EQ(addresses, (std::vector<std::string>{"https://example.org/p?id=1,"}));
    EXPECT_EQ(DescriptionSegments("no link here", "no link here").size(), 1u);
}

#include "ui/boardview/BoardViewPainting.h"

// The position-setting frame: black and white dashes of 16 pixels around
// the board (its perimeter 1600 divides by 16), the white ones in the black
// ones' gaps, two pixels wide.
TEST(BoardViewPaint, TheDashedFrameInterleavesTwoColours)
{
    QImage image(420, 450, QImage::Format_RGB32);
    image.fill(QColor(128, 128, 128));
    {
        QPainter painter(&image);
        ui::DrawDashedFrame(painter, QRect(QPoint(0, 30), QPoint(400, 430)));
    }
    const auto at = [&](int x, int y) { return image.pixelColor(x, y); };
    // Top edge from the corner: white 0..23 (the second colour's first dash
    // covers the first colour's half dash), then black 24..39, white 40..55.
    for (int y : {30, 31}) {
        EXPECT_EQ(at(0, y), QColor(Qt::white)) << y;
        EXPECT_EQ(at(23, y), QColor(Qt::white)) << y;
        EXPECT_EQ(at(24, y), QColor(Qt::black)) << y;
        EXPECT_EQ(at(39, y), QColor(Qt::black)) << y;
        EXPECT_EQ(at(40, y), QColor(Qt::white)) << y;
    }
    EXPECT_EQ(at(30, 32), QColor(128, 128, 128));
    // Every pixel of the outer ring is one of the two colours.
    int black = 0, white = 0;
    for (int x = 0; x < 400; ++x)
        for (int y : {30, 429}) {
            const QColor c = at(x, y);
            black += c == QColor(Qt::black) ? 1 : 0;
            white += c == QColor(Qt::white) ? 1 : 0;
        }
    EXPECT_EQ(black + white, 800);
    EXPECT_GT(black, 300);
    EXPECT_GT(white, 300);
    // The right and left edges are two pixels wide, inwards.
    EXPECT_NE(at(399, 200), QColor(128, 128, 128));
    EXPECT_EQ(at(399, 200), at(398, 200));
    EXPECT_EQ(at(397, 200), QColor(128, 128, 128));
    EXPECT_EQ(at(0, 200), at(1, 200));
    EXPECT_EQ(at(400, 200), QColor(128, 128, 128));
}

// A commented move's bubble stands before its text and the cell begins
// there: the variant mark moves left of the bubble instead of covering it,
// and reaches down to the row's bottom.  The move's tip covers the text
// cell from its bubble on, not the move number beside it.
TEST(BoardViewPaint, ACommentsBubbleMovesItsCellAndTheVariantMarkBesideIt)
{
    uitest::App();
    TBoardView view;
    TBoardPaintState s = ShownBoard(true);
    s.movesMade = {"Rb1-b2", "Kh8-g8", "Rb2-b8"};
    s.movesMadeMarks = {"", "", ""};
    s.movesMadeComments = {"", "only", ""};
    s.variantMarkCells = {1};
    PaintedState(view, s);
    ASSERT_EQ(view.Layout().variantMarks.size(), 1u);
    const TRectRecord mark = view.Layout().variantMarks[0].first;
    // Column 1's text cell begins at 555, its bubble at 537.
    EXPECT_EQ(mark.left, 537 - 14);
    EXPECT_EQ(mark.right, 537 - 1);
    EXPECT_EQ(mark.top, 132);
    EXPECT_EQ(mark.bottom, 130 + 25 - 1);

    const std::string hint = "Press the right mouse button to add a comment";
    const std::string markTip = "Right click to display context menu with variants/branches";
    struct TCase {
        int x, y;
        std::string tip; // the start of the tip, empty for none
    };
    for (const TCase& c : {TCase{450, 140, ""},     // the move number's place
                           TCase{480, 140, hint},   // the first move's text
                           TCase{530, 160, hint},   // the third move's cell runs past the column's middle
                           TCase{536, 160, ""},     // short of its last 15 pixels
                           TCase{540, 140, "only"}, // the bubble
                           TCase{550, 150, "only"},
                           TCase{530, 150, markTip}, // the mark's lower half
                           TCase{530, 134, markTip}}) {
        const std::string tip = view.ToolTipAt(c.x, c.y, s);
        SCOPED_TRACE(std::to_string(c.x) + "," + std::to_string(c.y) + ": " + tip);
        if (c.tip.empty())
            EXPECT_EQ(tip, "");
        else
            EXPECT_EQ(tip.rfind(c.tip, 0), 0u);
    }
}

// The position details list every move of the position, past the two
// columns of 21 when the position has more moves.
TEST(BoardViewPaint, ThePositionDetailsListEveryMove)
{
    uitest::App();
    TBoardView view;
    TBoardPaintState s = ShownBoard(true);
    s.bTabs = true;
    s.bDetails = true;
    for (uint8_t k = 0; k < 50; ++k)
        s.details.push_back({"m" + std::to_string(k), "#1", 0x2AAB0Au, k, static_cast<uint8_t>(k + 1), 0});
    PaintedState(view, s);
    const auto& cells = view.Layout().detailCells;
    ASSERT_EQ(cells.size(), 50u);
    for (size_t k : {size_t{0}, size_t{20}, size_t{21}, size_t{42}, size_t{49}}) {
        SCOPED_TRACE(k);
        EXPECT_EQ(cells[k].first.left, 440 + 96 * static_cast<int>(k / 21));
        EXPECT_EQ(cells[k].first.top, 130 + 16 * static_cast<int>(k % 21));
        EXPECT_EQ(cells[k].second[0], k);
    }
}

// A paint that draws no list (position-setting mode) starts the rows from
// the first again but keeps the rest of the last list's geometry, and its
// moves carry no tips.
TEST(BoardViewPaint, TheListGeometryStaysThatOfTheLastListDrawn)
{
    uitest::App();
    TBoardView view;
    TBoardPaintState s = ShownBoard(true);
    for (int i = 0; i < 30; ++i) {
        s.movesMade.push_back("m" + std::to_string(i));
        s.movesRedo.push_back("r" + std::to_string(i));
    }
    s.movesMadeMarks.assign(30, "");
    PaintedState(view, s);
    ASSERT_EQ(view.MovesListFirstRow(), 5u);
    ASSERT_EQ(view.MovesListRedoShown(), 22u);
    EXPECT_EQ(view.ToolTipAt(480, 135, s).rfind("Press the right mouse button", 0), 0u);

    s.bMovesMode = false;
    PaintedState(view, s);
    EXPECT_EQ(view.MovesListFirstRow(), 0u);
    EXPECT_EQ(view.MovesListRedoShown(), 22u);
    EXPECT_EQ(view.ToolTipAt(480, 135, s), "") << "no list, no move to tell about";
}

// The description line begins at half the title's extent s (number, the
// stipulation control's 22 pixels, title) and the text has 580 - s pixels,
// odd extents included.
TEST(DescriptionLine, TheLineLeavesTheTitlesExtentFree)
{
    struct TCase {
        int number, title, left, room;
    };
    for (const TCase& c : {TCase{10, 30, 31, 518}, TCase{10, 31, 31, 517}, TCase{9, 30, 30, 519},
                           TCase{0, 0, 11, 558}, TCase{40, 79, 70, 439}}) {
        const TDescriptionPlace place = DescriptionPlace(c.number, c.title);
        SCOPED_TRACE(std::to_string(c.number) + "+22+" + std::to_string(c.title));
        EXPECT_EQ(place.left, c.left);
        EXPECT_EQ(place.room, c.room);
        EXPECT_EQ(place.room, 580 - (c.number + 22 + c.title)) << "the same room counted whole";
    }
}

// The position-setting help is drawn in the small font where it fits its
// box; the English text in the small font runs past the box's bottom, so
// there the font shrinks until the last line fits (the fitting starts at
// the small font's size and gives way only for a text taller than the box).
TEST(BoardViewPaint, ThePositionSettingHelpFitsItsBoxInEveryLanguage)
{
    uitest::App();
    const int language = LanguageId.load();
    struct TCase {
        int id;
        bool bSmallFontFits;
    };
    for (const TCase& c : {TCase{0, true}, TCase{1, false}, TCase{2, true}}) {
        LanguageId.store(c.id);
        TBoardView view;
        PaintedState(view, ShownBoard(false));
        SCOPED_TRACE(c.id);
        EXPECT_GT(view.HelpFontPixels(), 6);
        if (c.bSmallFontFits)
            EXPECT_EQ(view.HelpFontPixels(), SmallFont().pixelSize());
        else
            EXPECT_LT(view.HelpFontPixels(), SmallFont().pixelSize()) << "the small font leaves the box";
    }
    LanguageId.store(language);
}
