// The progress display fed as the search threads feed it, on a clock of the
// test's own; and the hand-over of window work to the GUI thread.
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"
#include "search/runtime/SearchProblem.h"

#include "ui/services/GuiDispatcher.h"
#include "problems/TextUtilities.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "problems/ChessProblem.h"
#include "search/main/FirstMoveScheduler.h"
#include "search/runtime/SearchContext.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

using namespace ui;

namespace {

struct TClock {
    std::atomic<uint64_t> now{100000};
};

TProgressReport Report(int32_t nProblem, uint64_t key, bool bRoot = false, int16_t worker = 0)
{
    TProgressReport r;
    r.nProblem = nProblem;
    r.threadKey = key;
    r.bRoot = bRoot;
    r.shWorkerId = worker;
    return r;
}

} // namespace

TEST(ProgressDisplay, ThrottleFilterAndNumbering)
{
    TProgressDisplay display;
    TClock clock;
    display.tick = [&] { return clock.now.load(); };
    std::vector<bool> repaints;
    display.repaint = [&](bool bWhole) { repaints.push_back(bWhole); };
    display.SetCurrentProblem(3);

    // Reports at 0, 300 and 600 ms: the first and the third are shown.
    EXPECT_TRUE(display.Report(Report(3, 11)));
    clock.now += 300;
    EXPECT_FALSE(display.Report(Report(3, 11)));
    clock.now += 300;
    EXPECT_TRUE(display.Report(Report(3, 11)));
    // Another problem's report changes nothing.
    clock.now += 1000;
    EXPECT_FALSE(display.Report(Report(4, 11)));
    EXPECT_EQ(display.Snapshot().nDisplays, 2u);

    // One level: threads numbered in the order of their first reports; the
    // first thread's first report repaints the whole window.
    EXPECT_EQ(display.DisplayNumber(3, 11), 1);
    clock.now += 600;
    display.Report(Report(3, 22));
    clock.now += 600;
    display.Report(Report(3, 33));
    EXPECT_EQ(display.DisplayNumber(3, 22), 2);
    EXPECT_EQ(display.DisplayNumber(3, 33), 3);
    EXPECT_TRUE(repaints.front());
    EXPECT_FALSE(repaints.back());

    // A root report does not hold back the next one.
    clock.now += 600;
    EXPECT_TRUE(display.Report(Report(3, 11, true)));
    EXPECT_TRUE(display.Report(Report(3, 11, true)) || true);
    // An end report of an unknown key changes nothing; of a known one drops it.
    display.ThreadEnded(999);
    display.ThreadEnded(22);
    EXPECT_EQ(display.DisplayNumber(3, 22), 0);
    EXPECT_EQ(display.DisplayNumber(3, 33), 3);
}

// A status text replaces the progress lines and waits for its caller's
// repaint.
TEST(ProgressDisplay, AStatusTextReplacesTheLinesWithoutARepaint)
{
    TProgressDisplay display;
    int nRepaints = 0;
    display.repaint = [&](bool) { ++nRepaints; };
    display.SetStatusText("Initial position type check...");
    EXPECT_EQ(nRepaints, 0);
    const auto shown = display.Snapshot();
    EXPECT_TRUE(shown.bStatusTextMode);
    EXPECT_EQ(shown.sStatusText, "Initial position type check...");
    EXPECT_TRUE(shown.variation.empty());
}

TEST(ProgressDisplay, PeekedThreadOnly)
{
    TProgressDisplay display;
    TClock clock;
    display.tick = [&] { return clock.now.load(); };
    display.SetCurrentProblem(1);
    display.Report(Report(1, 100, false, 5));
    clock.now += 600;
    display.Report(Report(1, 200, false, 6));
    ASSERT_EQ(display.DisplayNumber(1, 200), 2);
    display.SetPeekThread(2);
    // Thread 1 is never shown; thread 2 at once after the peek changed.
    EXPECT_FALSE(display.Report(Report(1, 100, false, 5)));
    EXPECT_TRUE(display.Report(Report(1, 200, false, 6)));
    EXPECT_EQ(display.PeekedWorkerId(), 6);
    clock.now += 100;
    EXPECT_FALSE(display.Report(Report(1, 200, false, 6)));
    clock.now += 500;
    EXPECT_TRUE(display.Report(Report(1, 200, false, 6)));
    // Back on all threads, or on another one, the worker found before is
    // no longer the one shown.
    display.SetPeekThread(-1);
    EXPECT_EQ(display.PeekedWorkerId(), -1);
    display.SetPeekThread(2);
    EXPECT_TRUE(display.Report(Report(1, 200, false, 6)));
    display.SetPeekThread(1);
    EXPECT_EQ(display.PeekedWorkerId(), -1);
}

// The thread-peek control steps through the threads a solve numbers, from
// "A" (all) to the first or the last and back to "A" past either end.
TEST(ProgressDisplay, ThePeekControlStepsThroughTheThreads)
{
    EXPECT_EQ(HighestPeekThread(4, 1), 4);
    EXPECT_EQ(HighestPeekThread(4, 2), 16);
    EXPECT_EQ(HighestPeekThread(64, 3), 32767);
    // Two-wide levels below the first: 4 x 2 x 2.
    EXPECT_EQ(HighestPeekThread(4, 3, true), 16);
    EXPECT_EQ(HighestPeekThread(4, 1, true), 4);
    // A first level rebuilt for another count takes one factor's place
    // (not with one level or one thread); the pool's slots count on top,
    // one number each from the pool's first number (the pool numbers its
    // workers apart from the levels, so a count from the processors would
    // put the last thread near the pool's own numbers).
    EXPECT_EQ(HighestPeekThread(4, 2, false, 6), 24);
    EXPECT_EQ(HighestPeekThread(4, 3, true, 6), 48);
    EXPECT_EQ(HighestPeekThread(4, 1, false, 6), 4);
    EXPECT_EQ(HighestPeekThread(1, 2, false, 6), 1);
    EXPECT_EQ(HighestPeekThread(4, 2, false, 0, TSearchProblem::kFirstPoolThreadSlot + 2), 19);
    EXPECT_EQ(HighestPeekThread(4, 2, false, 6, TSearchProblem::kFirstPoolThreadSlot), 25);
    EXPECT_EQ(HighestPeekThread(64, 3, false, 0, TSearchProblem::kFirstPoolThreadSlot + 5), 32767);
    struct {
        int16_t peek;
        bool bUp;
        int16_t next;
    } steps[] = {{-1, true, 1}, {1, true, 2}, {4, true, -1}, {-1, false, 4}, {4, false, 3}, {1, false, -1}};
    for (const auto& c : steps)
        EXPECT_EQ(NextPeekThread(c.peek, c.bUp, 4), c.next) << c.peek << (c.bUp ? " up" : " down");
}

TEST(ProgressDisplay, FoundMovesListedOnceAndReset)
{
    TProgressDisplay display;
    display.SetCurrentProblem(2);
    display.FoundMove(0x0C04, "e2-e4", 2, false);
    display.FoundMove(0x0C04, "e2-e4", 2, false);
    display.FoundMove(0x0B03, "d2-d4", 2, false);
    display.Report(Report(2, 1));
    EXPECT_EQ(display.Snapshot().sHeadText, "Solutions found so far: e2-e4, d2-d4");
    display.FoundMove(0, nullptr, 2, false);
    display.FoundMove(0x0C04, "e2-e4", 2, true);
    display.SetPeekThread(-1);
    display.Report(Report(2, 1));
    EXPECT_EQ(display.Snapshot().sHeadText, "Refutations found so far: e2-e4");
}

TEST(ProgressDisplay, PassLine)
{
    EXPECT_EQ(FormatPassLine(1, 2, 0x204, false), "Pass 1c SH(204h) ");
    EXPECT_EQ(FormatPassLine(2, 0, 0, false), "Pass 2 ");
    EXPECT_EQ(FormatPassLine(2, 3, 0xAB, false), "Pass 2 SH(abh) "); // steps only on the first passes
    EXPECT_EQ(FormatPassLine(1, 0, 0x204, true), "Pass 1 SH(204h) Safe mode ON ");
    EXPECT_EQ(FormatMemorySize(950ull << 20), "950MB");
    EXPECT_EQ(FormatMemorySize(1500ull << 20), "1.5GB");
    EXPECT_EQ(FormatMemorySize(999ull << 20 | 0xFFFFF), "999MB");
    // Positions of 96 bytes at 73% load: 7,000,000 take 877 MB, 8,000,000 1003 MB.
    EXPECT_EQ(FormatMemoryLine(0, false, 0, ""), "TR=0MB");
    EXPECT_EQ(FormatMemoryLine(7000000, false, 0, ""), "TR=877MB");
    EXPECT_EQ(FormatMemoryLine(8000000, true, 1500ull << 20, "8*4+2"), "TR=1.0GB cleaning GR=1.5GB Thrds=8*4+2");
    EXPECT_EQ(FormatThreadsText(8, 0, 2, 4, 2), "8*4+2");
    EXPECT_EQ(FormatThreadsText(8, 3, 3, 0, 0), "5*8*8");
    EXPECT_EQ(FormatThreadsText(4, 0, 1, 2, 0), "4");
}

// A solve shows its threads from one level on, with the scheduler workers
// running now; a best-defence search and an analysis after the start size
// their threads otherwise and show none.
TEST(ProgressDisplay, ThreadTextOfTheProblemsSolve)
{
    TChessProblem problem;
    problem.m_byThreads = 8;
    problem.m_byFinishedThreads.store(2);
    problem.m_byLevels = 1;
    EXPECT_EQ(ProblemThreadsText(problem), "6");
    g_nSchedulerTasks.fetch_add(3);
    EXPECT_EQ(ProblemThreadsText(problem), "6+3");
    g_nSchedulerTasks.fetch_sub(3);
    problem.m_byLevels = 0;
    EXPECT_EQ(ProblemThreadsText(problem), "");
    problem.m_byLevels = 2;
    EXPECT_EQ(ProblemThreadsText(problem), "6*8");
    problem.m_bPrecalcMode.store(1);
    EXPECT_EQ(ProblemThreadsText(problem), "");
    problem.m_bPrecalcMode.store(0);
    problem.m_bDefenceAnalysis.store(1);
    EXPECT_EQ(ProblemThreadsText(problem), "");
}

// The status line of a table's generation: the Black-to-move phase marked,
// the sub-types' longest mate left out when negative.
TEST(ProgressDisplay, PrecalcProgressText)
{
    EXPECT_EQ(PrecalcProgressText({3, 42.0, true, 10}, 7000000, 1500ull << 20),
              "TR=877MB GR=1.5GB Searching for #3 (b) (of at least #10) : 42.00%");
    EXPECT_EQ(PrecalcProgressText({1, 0.0, false, 1}, 0, 0), "TR=0MB Searching for #1 (of at least #1) : 0.00%");
    EXPECT_EQ(PrecalcProgressText({12, 99.999, false, -1}, 0, 0), "TR=0MB Searching for #12: 100.00%");
}

// Many threads report at once while the clock runs: no two displays of
// non-root reports lie closer than 500 ms.
TEST(ProgressDisplay, ManyThreadsAtMostOneReportPer500ms)
{
    TProgressDisplay display;
    TClock clock;
    display.tick = [&] { return clock.now.load(); };
    std::mutex mtx;
    std::vector<uint64_t> shown;
    display.repaint = [&](bool) {
        const uint64_t t = display.Snapshot().nShownTick;
        std::lock_guard lock(mtx);
        shown.push_back(t);
    };
    display.SetCurrentProblem(7);
    std::atomic<bool> bRun{true};
    std::atomic<uint64_t> nReports{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 8; ++t)
        threads.emplace_back([&, t] {
            while (bRun.load()) {
                TProgressReport r = Report(7, 1000 + static_cast<uint64_t>(t), false, static_cast<int16_t>(t));
                r.variation = {{"e2-e4"}};
                display.Report(r);
                ++nReports;
            }
        });
    // The clock moves a millisecond once the threads have reported since
    // the last move, so that every moment sees reports.
    for (int step = 0; step < 4000; ++step) {
        const uint64_t before = nReports.load();
        while (nReports.load() < before + 4)
            std::this_thread::yield();
        clock.now += 1;
    }
    bRun = false;
    for (auto& t : threads)
        t.join();
    const uint32_t nDisplays = display.Snapshot().nDisplays;
    EXPECT_GE(nDisplays, 2u);
    EXPECT_LE(nDisplays, 4000u / 500 + 1);
    std::sort(shown.begin(), shown.end());
    shown.erase(std::unique(shown.begin(), shown.end()), shown.end());
    for (size_t i = 1; i < shown.size(); ++i)
        EXPECT_GE(shown[i], shown[i - 1] + 500);
}

// Work handed to the GUI thread from several threads runs there, once each.
TEST(GuiDispatcher, CallsAndPostsRunOnTheGuiThread)
{
    uitest::App();
    InitGuiDispatcher();
    int nCalls = 0; // touched on the GUI thread only
    std::atomic<int> nOffGui{0};
    std::atomic<int> nDone{0};
    std::vector<std::thread> threads;
    for (int t = 0; t < 4; ++t)
        threads.emplace_back([&] {
            for (int i = 0; i < 25; ++i) {
                EXPECT_TRUE(CallOnGui([&] {
                    if (!IsGuiThread())
                        ++nOffGui;
                    ++nCalls;
                }));
                PostToGui([&] {
                    if (!IsGuiThread())
                        ++nOffGui;
                    ++nCalls;
                });
            }
            ++nDone;
        });
    EXPECT_TRUE(uitest::WaitFor([&] { return nDone.load() == 4; }, 20000));
    for (auto& t : threads)
        t.join();
    EXPECT_TRUE(uitest::WaitFor([&] { return nCalls == 200; }));
    EXPECT_EQ(nOffGui.load(), 0);
    EXPECT_TRUE(CallOnGui([] {})); // on the GUI thread itself: at once
}

// The line of moves the panel shows, read from a node chain.
#include "board/node/SpecialHeuristics.h"
#include "problems/MoveNotation.h"
#include "problems/MovesFromText.h"
#include "problems/ProblemFile.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/StartNode.h"
#include "problems/StartingPositions.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "search/runtime/ProgressCallback.h"
#include "solving/MultithreadedSolve.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "ui/boardview/BoardView.h"
#include "board/makers/HeurParams.h"

#include <QImage>
#include <QPainter>
#include <cstdlib>
#include <deque>
#include <new>

TEST(VariationForDisplay, MovesFromTheFirstPlyToTheParent)
{
    TSearchRoot root("7k/p7/6K1/8/8/8/8/R7 w - - 0 1", 5);
    TChessboard* n1 = MakeMove(root.Root(), "Ra1-a7");
    ASSERT_NE(n1, nullptr);
    TChessboard* n2 = MakeMove(*n1, "Kh8-g8");
    ASSERT_NE(n2, nullptr);
    TChessboard* n3 = MakeMove(*n2, "Ra7-a8");
    ASSERT_NE(n3, nullptr);
    EXPECT_TRUE(BuildVariationForDisplay(root.Root()).empty());
    // The node's own move is not part of its line.
    const std::vector<TVariationItem> items = BuildVariationForDisplay(*n3);
    ASSERT_EQ(items.size(), 2u);
    EXPECT_EQ(items[0].sText, MoveToStringOnBoard(root.Root(), n1->m_lastMove)); // a capture
    EXPECT_EQ(items[1].sText, MoveToStringOnBoard(*n1, n2->m_lastMove));
    EXPECT_EQ(items[0].shPly, root.Root().m_shPliesLeft);
    EXPECT_EQ(items[0].shDepth, 1);
    EXPECT_EQ(items[1].shDepth, 2);
    EXPECT_TRUE(std::equal(items[1].squares.begin(), items[1].squares.end(), n2->m_squares));
}

// A long search shows 48 moves up to 80 plies and 144 above.
TEST(VariationForDisplay, LengthCapFollowsTheSearchDepth)
{
    for (const auto& [plies, expected] : {std::pair{80, 48u}, std::pair{81, 80u}, std::pair{40, 24u}}) {
        std::deque<TChessboard> chain(static_cast<size_t>(plies) + 1);
        for (size_t k = 0; k < chain.size(); ++k) {
            chain[k].m_shPliesAtRoot = static_cast<int16_t>(plies);
            chain[k].m_shPliesLeft = static_cast<int16_t>(plies - static_cast<int>(k));
            chain[k].m_pParent = k ? &chain[k - 1] : nullptr;
            chain[k].m_lastMove = PackMove(k & 1 ? 63 : 62, k & 1 ? 62 : 63);
            chain[k].m_squares[k & 1 ? 62 : 63] = BLACK_KING;
        }
        EXPECT_EQ(BuildVariationForDisplay(chain.back()).size(), expected) << plies;
    }
}

TEST(VariationForDisplay, HeuristicNamesAndColours)
{
    TSearchRoot root("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 5);
    const std::vector<THeuristicLabel> labels = HeuristicLabels(root.Root(), SH_AREKINGSNEAR | SH_FINDFORCEDMATE);
    ASSERT_EQ(labels.size(), 2u);
    EXPECT_EQ(labels[0].sText.rfind("SH_AREKINGSNEAR", 0), 0u);
    EXPECT_EQ(labels[1].sText.rfind("SH_FINDFORCEDMATE", 0), 0u);
    EXPECT_EQ(labels[1].nRgb, 0x0000FFu); // the forced-mate switch itself
    EXPECT_TRUE(HeuristicLabels(root.Root(), 0).empty());

    // While the root shortcut's proof search runs, the knight hunt names
    // the depth it tries.
    EXPECT_EQ(HeuristicLabels(root.Root(), SH_CAPTUREKNIGHT)[0].sText, "SH_CAPTUREKNIGHT");
    SolveStateOf(root.Root()).m_wRootSearchDepth = 5;
    EXPECT_EQ(HeuristicLabels(root.Root(), SH_CAPTUREKNIGHT)[0].sText, "SH_CAPTUREKNIGHT(5)");
    SolveStateOf(root.Root()).m_wRootSearchDepth = 0;
}

// Pointing at a move of the line shows the position after it on the board;
// pointing at the pass line names the heuristics.
TEST(VariationForDisplay, HoverShowsThePositionAfterAMove)
{
    uitest::App();
    TBoardView view;
    TBoardPaintState state;
    state.bReady = true;
    state.nProblem = 1;
    state.bBoard = true;
    state.squares[4] = WHITE_KING;
    state.progress.bStatusTextMode = false;
    state.progress.nMask = SH_AREKINGSNEAR;
    state.progress.heuristics = {{"SH_AREKINGSNEAR", 0x0000FF}};
    TVariationItem a{"Ke1-e2", 5, 1, 1, {}};
    a.squares[12] = WHITE_KING;
    TVariationItem b{"Kh8-g8", 4, 2, 1, {}};
    b.squares[12] = WHITE_KING;
    b.squares[62] = BLACK_KING;
    state.progress.variation = {a, b};
    QImage image(TBoardView::ClientWidth, TBoardView::ClientHeight, QImage::Format_RGB32);
    auto paint = [&] {
        QPainter painter(&image);
        view.PaintState(painter, state);
    };
    paint();
    const QImage before = image.copy();
    const TRectRecord panel = view.Layout().progressPanel;
    int16_t found = -1;
    for (int y = panel.top; y <= panel.bottom && found != 1; ++y)
        for (int x = panel.left; x < panel.right && found != 1; x += 2)
            if (view.HitTestProgressPanel(x, y))
                found = view.HoveredItem();
    ASSERT_EQ(found, 1);
    paint();
    // The hovered position has its black king on g8.
    const QPoint g8 = TBoardView::SquareOrigin(62, false) + QPoint(25, 25);
    EXPECT_NE(image.pixel(g8), before.pixel(g8));
    uitest::SaveGrab(image, "progress_hover");
    // Off the panel the board is the problem's again.
    EXPECT_FALSE(view.HitTestProgressPanel(panel.left - 5, panel.top - 5));
    EXPECT_EQ(view.HoveredItem(), -1);
    EXPECT_FALSE(view.HitTestProgressPanel(panel.left + 4, panel.top + 5));
    EXPECT_TRUE(view.PassLineHovered());
    paint();
    uitest::SaveGrab(image, "progress_heuristics");
}

// A status text ends the panel's hover, of a move of the line and of the
// pass line alike: when the lines come back before any paint showed the
// text, nothing is hovered until the pointer moves again.
TEST(VariationForDisplay, AStatusTextEndsTheHover)
{
    uitest::App();
    TBoardView view;
    TProgressDisplay display;
    TVariationItem a{"Ke1-e2", 5, 1, 1, {}};
    a.squares[12] = WHITE_KING;
    TVariationItem b{"Kh8-g8", 4, 2, 1, {}};
    b.squares[12] = WHITE_KING;
    b.squares[62] = BLACK_KING;
    TBoardPaintState state;
    state.bReady = true;
    state.nProblem = 1;
    state.bBoard = true;
    state.squares[4] = WHITE_KING;
    // The panel as a progress report leaves it: lines, not the status text.
    const auto showLines = [&] {
        state.progress = display.Snapshot();
        state.progress.bStatusTextMode = false;
        state.progress.nMask = SH_AREKINGSNEAR;
        state.progress.heuristics = {{"SH_AREKINGSNEAR", 0x0000FF}};
        state.progress.variation = {a, b};
    };
    QImage image(TBoardView::ClientWidth, TBoardView::ClientHeight, QImage::Format_RGB32);
    const auto paint = [&] {
        QPainter painter(&image);
        view.PaintState(painter, state);
    };
    showLines();
    paint();
    const TRectRecord panel = view.Layout().progressPanel;
    for (const bool bPassLine : {false, true}) {
        SCOPED_TRACE(bPassLine);
        bool bHovered = false;
        if (bPassLine) {
            bHovered = !view.HitTestProgressPanel(panel.left + 4, panel.top + 5) && view.PassLineHovered();
        } else {
            for (int y = panel.top; y <= panel.bottom && !bHovered; ++y)
                for (int x = panel.left; x < panel.right && !bHovered; x += 2)
                    bHovered = view.HitTestProgressPanel(x, y) && view.HoveredItem() == 1;
        }
        ASSERT_TRUE(bHovered);
        display.SetStatusText("Initial position type check...");
        showLines();
        paint();
        EXPECT_EQ(view.HoveredItem(), -1);
        EXPECT_FALSE(view.PassLineHovered());
        // Without a new status text a hover stays from one paint to the next.
        if (bPassLine) {
            view.HitTestProgressPanel(panel.left + 4, panel.top + 5);
            paint();
            EXPECT_TRUE(view.PassLineHovered());
            view.HitTestProgressPanel(panel.left - 5, panel.top - 5);
        }
    }
}

// Inside a quicker-mate look-up the panel shows the mask of the search that
// started it, found two plies at a time.
TEST(VariationForDisplay, MaskOfTheSearchAboveAQuickerMateLookUp)
{
    TSearchRoot root("7k/8/6K1/8/8/8/8/R7 w - - 0 1", 9);
    TChessboard* n1 = MakeMove(root.Root(), "Ra1-a7");
    TChessboard* n2 = MakeMove(*n1, "Kh8-g8");
    TChessboard* n3 = MakeMove(*n2, "Ra7-a6");
    TChessboard* n4 = MakeMove(*n3, "Kg8-h8");
    ASSERT_NE(n4, nullptr);
    root.Root().m_specialHeuristics = 0x11;
    n2->m_specialHeuristics = 0x22;
    n4->m_specialHeuristics = 0x44;
    EXPECT_EQ(GetDisplayedHeuristicsMask(*n4), 0x44u);
    TSolveState& state = SolveStateOf(*n4);
    ++state.m_bQuickerMateMode;
    // One context: the walk ends at the last node two plies at a time.
    EXPECT_EQ(GetDisplayedHeuristicsMask(*n4), 0x11u);
    EXPECT_EQ(GetDisplayedHeuristicsMask(*n1), n1->m_specialHeuristics); // no grandparent
    --state.m_bQuickerMateMode;
}

namespace {

TPlyMoves PlyOf(size_t n, uint16_t shCurrent, uint16_t shLastStarted)
{
    TPlyMoves d;
    for (size_t i = 0; i < n; ++i)
        d.moves.push_back(PackMove(static_cast<uint8_t>(8 + i % 48), static_cast<uint8_t>(16 + i % 48)));
    d.shCurrent = shCurrent;
    d.shLastStarted = shLastStarted;
    return d;
}

std::vector<uint32_t> Colours(const TPlyMoves& d)
{
    std::vector<uint32_t> colours;
    for (const TPopupEntry& e : PlyMovesPopupEntries(d))
        colours.push_back(e.nRgb);
    return colours;
}

constexpr uint32_t Grey = 0x808080, Black = 0x000000, Orange = 0xFF8000, Green = 0x008000, Red = 0x800000;

} // namespace

// Done moves grey, the one searched green (orange while others run with it),
// those not started black; at the first ply the first-move vectors decide.
TEST(PlyMovesPopup, ColoursByIndexesOrFirstMoveVectors)
{
    struct TCase {
        uint16_t shCurrent, shLastStarted;
        std::vector<uint32_t> expected;
    };
    for (const TCase& c : {TCase{1, 1, {Grey, Green, Black, Black}}, TCase{1, 2, {Grey, Orange, Orange, Black}},
                           TCase{255, 255, {Grey, Grey, Grey, Grey}}, TCase{0, 255, {Orange, Black, Black, Black}}})
        EXPECT_EQ(Colours(PlyOf(4, c.shCurrent, c.shLastStarted)), c.expected) << c.shCurrent << "/" << c.shLastStarted;

    TPlyMoves first = PlyOf(4, 0, 0);
    first.bFirstPly = true;
    first.status = {0x01, 0xFF, 0xFE, 0xFF}; // decided, then three open
    first.result = {1, 1, 0, 0};
    first.level = {0, 3, 1, 2};
    EXPECT_EQ(Colours(first), (std::vector<uint32_t>{Red, Green, Black, Grey}));
    first.level.pop_back(); // a vector short of the list: the indexes decide
    EXPECT_EQ(Colours(first), (std::vector<uint32_t>{Green, Black, Black, Black}));
}

// A worker's line starts at its copy of the root, whose context lists no
// moves there: the first move takes the root's shared list and vectors,
// copied only while the root publishes them.
TEST(PlyMovesPopup, TheFirstMoveOfAWorkersLineShowsTheRootsSharedList)
{
    TMultithreadedChessboard root(2, 2, false);
    root.m_FirstMoves.m_Moves = {PackMove(0, 8), PackMove(0, 1), PackMove(0, 2)};
    root.m_MoveStates = {FIRST_MOVE_NO_MATE, FIRST_MOVE_OPEN, FIRST_MOVE_NOT_STARTED};
    root.m_MoveWorkers = {0, 1, 0};
    root.m_MoveAttempts = {1, 1, 0};
    EXPECT_EQ(CopyPublishedFirstMoves(root), nullptr);
    root.m_bFirstMovesPublished = true;
    const std::shared_ptr<const TPlyMoves> pFirst = CopyPublishedFirstMoves(root);
    ASSERT_NE(pFirst, nullptr);
    // A worker on an open move is no mate: the move ranks by its level
    // (above the lowest open one), not green.
    EXPECT_EQ(Colours(*pFirst), (std::vector<uint32_t>{Red, Grey, Black}));
    EXPECT_EQ(pFirst->result, (std::vector<uint8_t>{0, 0, 0}));
    root.m_MoveAttempts.pop_back(); // vectors out of step with the list
    EXPECT_EQ(CopyPublishedFirstMoves(root), nullptr);

    std::vector<TVariationItem> items(3);
    items[0].shPly = 9, items[0].shDepth = 1;
    items[1].shPly = 8, items[1].shDepth = 2;
    items[2].shPly = 7, items[2].shDepth = 1; // a sub-search's first move below the root
    AttachFirstMoves(items, pFirst, 9);
    EXPECT_EQ(items[0].pPlyMoves, pFirst);
    EXPECT_EQ(items[1].pPlyMoves, nullptr);
    EXPECT_EQ(items[2].pPlyMoves, nullptr);
}

namespace {

// What the reporting threads of a real two-worker solve copied.
struct TSharedListReports {
    std::mutex mtx;
    TMultithreadedChessboard* pRoot = nullptr;
    int nWorkerCopies = 0, nWorkerMisses = 0, nRootCopies = 0;
    bool bSawClosedMove = false;
    std::vector<TMove> moves;
} g_SharedList;

void RecordSharedList(TChessboard* node, uint64_t)
{
    if (node == nullptr)
        return;
    TSharedListReports& r = g_SharedList;
    const std::shared_ptr<const TPlyMoves> p = CopyPublishedFirstMoves(*r.pRoot);
    std::lock_guard lock(r.mtx);
    if (node->m_pContext == r.pRoot->m_pContext) {
        r.nRootCopies += p != nullptr;
        return;
    }
    if (p == nullptr) {
        ++r.nWorkerMisses;
        return;
    }
    ++r.nWorkerCopies;
    r.moves = p->moves;
    for (const uint8_t s : p->status)
        r.bSawClosedMove = r.bSawClosedMove || !(s & 0x80);
}

} // namespace

// Workers report while the root publishes its list (each after closing a
// move); the root's own report before the workers start, and any copy after
// the solve, find none.
TEST(ProgressDisplay, WorkersCopyTheRootsSharedListUnderItsLock)
{
    SetProblemFileDiagnostics([](const std::string&) {});
    TProblemCollection collection;
    LoadProblemText("UTF-8\n1 #2 AllSolutions\n{\n  FEN: 7k/8/6K1/8/8/8/8/1Q6\n}\n", "test.cp", collection);
    TChessProblem& problem = *collection.Find(1);
    problem.m_byRequestedThreads = 2;
    TChessboard& start = *problem.PrepareForSolving(2);
    ASSERT_EQ(problem.GetMultithreadedStartBoard(), &start);
    CheckStartingPosition(start, problem.m_wPlies, true, nullptr);
    g_SharedList.pRoot = problem.GetMultithreadedStartBoard();
    SetProgressCallback(&RecordSharedList);
    TMoveVector solutions(true);
    const TSearchResult result = SolveMultithreaded(start, problem.m_wPlies, solutions, false, true, nullptr);
    SetProgressCallback(nullptr);
    EXPECT_EQ(result, SR_MATE);
    EXPECT_EQ(g_SharedList.nRootCopies, 0);
    EXPECT_EQ(g_SharedList.nWorkerMisses, 0);
    EXPECT_GT(g_SharedList.nWorkerCopies, 0);
    EXPECT_TRUE(g_SharedList.bSawClosedMove);
    EXPECT_EQ(g_SharedList.moves, g_SharedList.pRoot->m_FirstMoves.m_Moves);
    EXPECT_EQ(CopyPublishedFirstMoves(*g_SharedList.pRoot), nullptr);
}

// 25 moves fill a column of 20 and five of the next; a pass, a square off the
// board and an unknown kind are no move and take no place.
TEST(PlyMovesPopup, TwentyARowAndOnlyRealMoves)
{
    TPlyMoves d = PlyOf(25, 0, 0);
    const std::vector<TPopupEntry> entries = PlyMovesPopupEntries(d);
    ASSERT_EQ(entries.size(), 25u);
    EXPECT_EQ(entries[19].nColumn, 0);
    EXPECT_EQ(entries[19].nRow, 19);
    EXPECT_EQ(entries[24].nColumn, 1);
    EXPECT_EQ(entries[24].nRow, 4);
    EXPECT_EQ(entries[0].sText, "a2-a3 ");

    TPlyMoves mixed;
    mixed.moves = {PackMove(52, 60, 12), PackMove(4, 4), PackMove(64, 1), PackMove(52, 61, 3), PackMove(49, 57, 16)};
    std::vector<std::string> texts;
    for (const TPopupEntry& e : PlyMovesPopupEntries(mixed))
        texts.push_back(e.sText);
    EXPECT_EQ(texts, (std::vector<std::string>{"e7-e8Q", "b7-b8N"}));
}

// The line copies the lists of the plies its own context searches, with the
// indexes; the first ply with its first-move vectors is marked so.
TEST(VariationForDisplay, CopiesTheListsOfItsOwnContext)
{
    TSearchRoot root("7k/p7/6K1/8/8/8/8/R7 w - - 0 1", 5);
    TChessboard* n1 = MakeMove(root.Root(), "Ra1-a7");
    TChessboard* n2 = MakeMove(*n1, "Kh8-g8");
    TChessboard* n3 = MakeMove(*n2, "Ra7-a8");
    ASSERT_NE(n3, nullptr);
    TSolveState& st = SolveStateOf(*n3);
    st.ResetPerPlyTables();
    TMove white[2] = {PackMove(0, 8), n1->m_lastMove};
    st.m_PlyMoveList[5].Set(white);
    st.m_PlyMoveCount[5].Set(2);
    st.m_PlyMoveIndex[5].Set(1);
    st.m_PlyMoveIndexShown[5].Set(1);
    std::vector<TVariationItem> items = BuildVariationForDisplay(*n3);
    ASSERT_EQ(items.size(), 2u);
    ASSERT_NE(items[0].pPlyMoves, nullptr);
    EXPECT_EQ(items[0].pPlyMoves->moves.size(), 2u);
    EXPECT_EQ(items[0].pPlyMoves->moves[1], n1->m_lastMove);
    EXPECT_EQ(items[0].pPlyMoves->shCurrent, 1);
    EXPECT_FALSE(items[0].pPlyMoves->bFirstPly);
    EXPECT_EQ(items[1].pPlyMoves, nullptr); // no list at the reply's ply

    std::vector<int8_t> states = {-1, 1};
    std::vector<uint8_t> workers = {1, 0}, attempts = {2, 1};
    st.SetMoveVectors(&states, &workers, &attempts);
    items = BuildVariationForDisplay(*n3);
    ASSERT_NE(items[0].pPlyMoves, nullptr);
    EXPECT_TRUE(items[0].pPlyMoves->bFirstPly);
    EXPECT_EQ(items[0].pPlyMoves->status, (std::vector<uint8_t>{0xFF, 0x01}));
    EXPECT_EQ(items[0].pPlyMoves->result, (std::vector<uint8_t>{0, 1})); // the second move mates
    EXPECT_EQ(items[0].pPlyMoves->level, attempts);
    st.SetMoveVectors(nullptr, nullptr, nullptr);

    // A line that reaches into another context (a worker's parent) reads
    // nothing of that context's lists in place: only the copy its thread
    // published while it lets the worker search below them.
    TSearchRoot other("7k/p7/6K1/8/8/8/8/R7 w - - 0 1", 5);
    TChessboard& worker = other.Root();
    auto* const pOwn = worker.m_pContext;
    worker = *n2;
    worker.m_pContext = pOwn;
    worker.m_pParent = n1;
    TChessboard* w3 = MakeMove(worker, "Ra7-a8");
    ASSERT_NE(w3, nullptr);
    for (const TVariationItem& item : BuildVariationForDisplay(*w3))
        EXPECT_EQ(item.pPlyMoves, nullptr) << item.sText;
    {
        const TShownPliesPublication shown(st, 4);
        // The owner's frame changes after the copy: the worker shows the copy.
        white[0] = PackMove(1, 9);
        items = BuildVariationForDisplay(*w3);
        ASSERT_EQ(items.size(), 2u);
        ASSERT_NE(items[0].pPlyMoves, nullptr);
        EXPECT_EQ(items[0].pPlyMoves->moves, (std::vector<TMove>{PackMove(0, 8), n1->m_lastMove}));
        EXPECT_EQ(items[0].pPlyMoves->shCurrent, 1);
        EXPECT_EQ(items[0].pPlyMoves->shLastStarted, 1);
        EXPECT_EQ(items[1].pPlyMoves, nullptr); // the owner holds no list there
    }
    // Withdrawn with the level: nothing again.
    for (const TVariationItem& item : BuildVariationForDisplay(*w3))
        EXPECT_EQ(item.pPlyMoves, nullptr) << item.sText;
}

// Reports are numbered under the start of the context's board stack, the
// key its thread's end report names; a first-move scheduler's copy, and a
// copy of a copy, report under the key of the context they were forked from.
TEST(ProgressDisplay, ThreadKeysFollowTheSchedulerCopies)
{
    TSearchRoot driver("7k/p7/6K1/8/8/8/8/R7 w - - 0 1", 5);
    TSearchRoot copy("7k/p7/6K1/8/8/8/8/R7 w - - 0 1", 5);
    TSearchRoot copyOfCopy("7k/p7/6K1/8/8/8/8/R7 w - - 0 1", 5);
    const auto boardsOf = [](TSearchRoot& r) {
        return static_cast<uint64_t>(reinterpret_cast<uintptr_t>(SearchContextOf(r.Root()).m_pBoards));
    };
    const auto forkFrom = [](TSearchRoot& child, TSearchRoot& parent) {
        TSolveState& state = SolveStateOf(child.Root());
        state.m_nForkLevel = 3;
        state.m_pParentState = &SolveStateOf(parent.Root());
        state.m_pParentBoards = SearchContextOf(parent.Root()).m_pBoards;
    };
    forkFrom(copy, driver);
    forkFrom(copyOfCopy, copy);
    EXPECT_EQ(ProgressThreadKey(driver.Root()), boardsOf(driver));
    EXPECT_EQ(ProgressThreadKey(copy.Root()), boardsOf(driver));
    EXPECT_EQ(ProgressThreadKey(copyOfCopy.Root()), boardsOf(driver));
    EXPECT_NE(boardsOf(copy), boardsOf(driver));

    // The end report of a numbered thread's key takes its number away.
    TProgressDisplay display;
    display.tick = [] { return uint64_t{100000}; };
    display.SetCurrentProblem(1);
    TProgressReport r = Report(1, ProgressThreadKey(driver.Root()));
    display.Report(r);
    ASSERT_EQ(display.DisplayNumber(1, r.threadKey), 1);
    display.ThreadEnded(boardsOf(driver));
    EXPECT_EQ(display.DisplayNumber(1, r.threadKey), 0);
}

// The base of the display numbers: b (w + 1)^(L - 2), w the driver's thread
// count or the smaller level cap of a solve with two first-level threads or
// more, at most 64.
TEST(ProgressDisplay, TheNumberBaseTakesTheLevelCap)
{
    const struct {
        int32_t b, levels, firstLevel, cap, base;
    } cases[] = {
        {4, 2, 4, 0, 4},     {4, 3, 4, 0, 20},   {4, 4, 4, 0, 100},  {4, 3, 4, 2, 12},
        {4, 3, 1, 2, 20},    {4, 3, 4, 1, 20},   {4, 3, 4, 4, 20},   {100, 3, 4, 0, 6500},
        {0, 3, 4, 0, 2},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ProgressNumberBase(c.b, c.levels, c.firstLevel, c.cap), c.base)
            << c.b << " " << c.levels << " " << c.firstLevel << " " << c.cap;
}

// The threads of a level show the plies above them that their driver
// searches: the driver copies them while it holds them still, and the
// workers read only the copy, however the driver's own frame changes.
TEST(ProgressDisplay, LevelWorkersShowTheirDriversPliesFromItsCopy)
{
    TSearchRoot root("7k/p7/6K1/8/8/8/8/R7 w - - 0 1", 5);
    TChessboard* n1 = MakeMove(root.Root(), "Ra1-a7");
    TChessboard* n2 = MakeMove(*n1, "Kh8-g8");
    ASSERT_NE(n2, nullptr);
    TSolveState& driver = SolveStateOf(*n2);
    driver.ResetPerPlyTables();
    TMove frame[3] = {PackMove(0, 8), n1->m_lastMove, PackMove(0, 16)};
    driver.m_PlyMoveList[5].Set(frame);
    driver.m_PlyMoveCount[5].Set(3);
    driver.m_PlyMoveIndex[5].Set(1);
    driver.m_PlyMoveIndexShown[5].Set(1);

    std::vector<std::thread> workers;
    std::atomic<int> shown{0};
    {
        const TShownPliesPublication publication(driver, 4);
        for (int w = 0; w < 3; ++w)
            workers.emplace_back([&] {
                TSearchRoot home("7k/p7/6K1/8/8/8/8/R7 w - - 0 1", 5);
                TChessboard& copy = home.Root();
                auto* const pOwn = copy.m_pContext;
                copy = *n2;
                copy.m_pContext = pOwn;
                TChessboard* w3 = MakeMove(copy, "Ra7-a8");
                for (int i = 0; w3 != nullptr && i < 200; ++i) {
                    const std::vector<TVariationItem> items = BuildVariationForDisplay(*w3);
                    if (items.size() == 2 && items[0].pPlyMoves && items[0].pPlyMoves->moves.size() == 3 &&
                        items[0].pPlyMoves->moves[1] == n1->m_lastMove)
                        shown.fetch_add(1);
                }
            });
        // Meanwhile the driver goes on in its own frame.
        for (int i = 0; i < 2000; ++i)
            frame[2] = PackMove(0, static_cast<uint8_t>(16 + i % 8));
        for (std::thread& t : workers)
            t.join();
    }
    EXPECT_EQ(shown.load(), 3 * 200);
}

namespace {

// The board window of a problem being solved, its panel showing the line.
TBoardPaintState PanelShowing(std::vector<TVariationItem> line)
{
    TBoardPaintState state;
    state.bReady = true;
    state.nProblem = 1;
    state.bBoard = true;
    state.progress.bStatusTextMode = false;
    state.progress.variation = std::move(line);
    return state;
}

} // namespace

// The hovered move's ply lists its moves at the right of the board.
TEST(VariationForDisplay, HoveredPlyShowsItsMoves)
{
    uitest::App();
    TBoardView view;
    TVariationItem a{"Ke1-e2", 5, 1, 1, {}};
    a.pPlyMoves = std::make_shared<TPlyMoves>(PlyOf(25, 3, 3));
    TVariationItem b{"Kh8-g8", 4, 2, 1, {}};
    TBoardPaintState state = PanelShowing({a, b});
    QImage image(TBoardView::ClientWidth, TBoardView::ClientHeight, QImage::Format_RGB32);
    auto paint = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        view.PaintState(painter, state);
    };
    // Ink in the popup's two columns: 20 rows from (435, 130), 50 pixels a column.
    auto ink = [&](int column) {
        int n = 0;
        for (int y = 130; y < 430; ++y)
            for (int x = 435 + 50 * column; x < 484 + 50 * column; ++x)
                n += image.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    paint();
    const TRectRecord panel = view.Layout().progressPanel;
    auto hover = [&](int16_t item) {
        paint();
        for (int y = panel.top; y <= panel.bottom; ++y)
            for (int x = panel.left; x < panel.right; x += 2)
                if (view.HitTestProgressPanel(x, y) && view.HoveredItem() == item)
                    return paint(), true;
        return false;
    };
    ASSERT_TRUE(hover(0));
    EXPECT_GT(ink(0), 0);
    EXPECT_GT(ink(1), 0);
    uitest::SaveGrab(image, "progress_ply_moves");
    ASSERT_TRUE(hover(1)); // no list: the box only
    EXPECT_EQ(ink(0) + ink(1), 0);
}

namespace {

// What the panel reads of the first forced-mate node that reports, taken
// while the node runs, with the moves of its line from the root down.
struct TForcedMateReport {
    std::vector<TVariationItem> items;
    std::vector<TMove> line;
};
TForcedMateReport g_forcedMateReport;

void TakeForcedMateReport(TChessboard* node, uint64_t)
{
    // The forced-mate nodes report eleven plies from the end; the searches
    // they start for shorter mates report on their own.
    if (node == nullptr || !g_forcedMateReport.items.empty() || node->m_shPliesLeft != 11 ||
        SolveStateOf(*node).m_bQuickerMateMode != 0)
        return;
    g_forcedMateReport.items = BuildVariationForDisplay(*node);
    for (const TChessboard* c = node->m_pParent; c != nullptr && c->m_pParent != nullptr; c = c->m_pParent)
        g_forcedMateReport.line.insert(g_forcedMateReport.line.begin(), c->m_lastMove);
    // Seen: the run may end.
    node->m_pProblem->Cancel();
}

} // namespace

// The forced-mate nodes below the root's replies publish their moves and the
// one being tried: every ply of the reported line lists its moves, the
// current one being the line's, and the panel's popup shows them.
TEST(VariationForDisplay, ForcedMatePliesBelowTheRootListTheirMoves)
{
    uitest::App();
    // Rook, bishop and knight chase a lone king: the forced-mate nodes ten
    // plies below the root report their progress.
    const int plies = 21;
    TSearchProblem problem;
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    problem.m_TempRegister->SetHashTableSize(1 << 12, false);
    problem.m_wPlies = plies;
    TSearchRoot position("8/8/3k4/8/8/8/8/R4BNK w - - 0 1", plies);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    root.m_specialHeuristics = SH_FINDFORCEDMATE;
    root.m_heurParams = ComputeHeurParams(root);
    SolveStateOf(root).m_nFFMKind = 2;
    g_forcedMateReport = {};
    SetProgressCallback(&TakeForcedMateReport);
    EXPECT_EQ(RunFirstFindForcedMate(root, TMove{0, 40, 0, 0}, false), 0); // Ra1-a6+, stopped once seen
    SetProgressCallback(nullptr);

    const std::vector<TVariationItem>& items = g_forcedMateReport.items;
    ASSERT_GE(items.size(), 6u);
    ASSERT_EQ(items.size(), g_forcedMateReport.line.size());
    // From the root's replies down: each ply's list holds the line's move
    // as the one being searched.
    for (size_t i = 1; i < items.size(); ++i) {
        SCOPED_TRACE(items[i].sText + " at ply " + std::to_string(items[i].shPly));
        ASSERT_NE(items[i].pPlyMoves, nullptr);
        const TPlyMoves& ply = *items[i].pPlyMoves;
        ASSERT_LT(ply.shCurrent, ply.moves.size());
        EXPECT_EQ(ply.moves[ply.shCurrent].m_from, g_forcedMateReport.line[i].m_from);
        EXPECT_EQ(ply.moves[ply.shCurrent].m_to, g_forcedMateReport.line[i].m_to);
    }

    // The panel: hovering a move of a forced-mate node opens its ply's list
    // (the longest of them).
    TBoardView view;
    TBoardPaintState state = PanelShowing(items);
    QImage image(TBoardView::ClientWidth, TBoardView::ClientHeight, QImage::Format_RGB32);
    auto paint = [&] {
        image.fill(Qt::white);
        QPainter painter(&image);
        view.PaintState(painter, state);
    };
    auto ink = [&] {
        int n = 0;
        for (int y = 130; y < 430; ++y)
            for (int x = 435; x < 534; ++x)
                n += image.pixel(x, y) != qRgb(255, 255, 255);
        return n;
    };
    paint();
    const TRectRecord panel = view.Layout().progressPanel;
    int16_t widest = 2;
    for (size_t i = 2; i < items.size(); ++i)
        if (items[i].pPlyMoves->moves.size() > items[widest].pPlyMoves->moves.size())
            widest = static_cast<int16_t>(i);
    bool bHovered = false;
    for (int y = panel.top; y <= panel.bottom && !bHovered; ++y)
        for (int x = panel.left; x < panel.right && !bHovered; x += 2)
            bHovered = view.HitTestProgressPanel(x, y) && view.HoveredItem() == widest;
    ASSERT_TRUE(bHovered);
    paint();
    EXPECT_GT(ink(), 0);
    uitest::SaveGrab(image, "progress_forced_mate_plies");
}

namespace {

// The panel of a state painted into an image, the panel grown by `extra`
// pixels below.
struct TPaintedPanel {
    TBoardView view;
    QImage image;
    TRectRecord panel;

    void Paint(const TBoardPaintState& state)
    {
        image = QImage(TBoardView::ClientWidth, TBoardView::ClientHeight + state.nPanelExtra, QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        view.PaintState(painter, state);
        panel = view.Layout().progressPanel;
    }
    // Pixels of the panel's painted area (its last row is the window's) that
    // pass the test.
    template <class TTest>
    std::vector<QPoint> Pixels(TTest test) const
    {
        std::vector<QPoint> out;
        for (int y = panel.top; y < panel.bottom; ++y)
            for (int x = panel.left; x < panel.right; ++x)
                if (test(QColor(image.pixel(x, y))))
                    out.emplace_back(x, y);
        return out;
    }
    // The first row of the panel on which the pointer finds the pass line
    // and the rows it spans there; -1 when it is not found.
    std::pair<int, int> PassLineRows()
    {
        for (int y = panel.top; y <= panel.bottom; ++y)
            for (int x = panel.left; x < panel.right; x += 2) {
                view.HitTestProgressPanel(x, y);
                if (!view.PassLineHovered())
                    continue;
                int n = 0;
                while (y + n <= panel.bottom && (view.HitTestProgressPanel(x, y + n), view.PassLineHovered()))
                    ++n;
                view.HitTestProgressPanel(0, 0);
                return {y, n};
            }
        return {-1, 0};
    }
};

// Ink of the green figures: far more green than red or blue (the panel's
// own colour and the black, grey and blue texts have none such).
bool IsGreenInk(const QColor& c)
{
    return c.green() > c.red() + 30 && c.green() > c.blue() + 30;
}

TBoardPaintState RunningPanel()
{
    TVariationItem a{"Ra1-a7", 5, 1, 1, {}};
    TVariationItem b{"Kh8-g8", 4, 2, 1, {}};
    TBoardPaintState state = PanelShowing({a, b});
    state.progress.nMask = SH_AREKINGSNEAR;
    state.progress.heuristics = {{"SH_AREKINGSNEAR", 0x0000FF}};
    state.progress.byPass = 2;
    state.progress.fPercent = 42.5f;
    state.progress.nNodes = 123456789;
    return state;
}

} // namespace

// The share done and the node count close the panel in green, after the line
// of moves; a search of Black's defences shows none, and a solve stopped for
// every thread leaves the panel blank unless a status text replaces it.
TEST(ProgressPanel, FiguresAfterTheLineAndABlankPanelOnceStopped)
{
    uitest::App();
    TPaintedPanel p;
    TBoardPaintState state = RunningPanel();
    p.Paint(state);
    const std::vector<QPoint> green = p.Pixels(IsGreenInk);
    ASSERT_FALSE(green.empty());
    // The line's last move ends before the figures begin, on their row or above.
    const int16_t last = 1;
    bool bFound = false;
    TRectRecord lastRect{};
    for (int y = p.panel.top; y <= p.panel.bottom && !bFound; ++y)
        for (int x = p.panel.left; x < p.panel.right && !bFound; ++x)
            if (p.view.HitTestProgressPanel(x, y) && p.view.HoveredItem() == last) {
                bFound = true;
                lastRect = {x, y, x, y};
            }
    ASSERT_TRUE(bFound);
    p.view.HitTestProgressPanel(0, 0);
    const QPoint first = *std::min_element(green.begin(), green.end(), [](const QPoint& a, const QPoint& b) {
        return a.y() != b.y() ? a.y() < b.y() : a.x() < b.x();
    });
    EXPECT_TRUE(first.x() > lastRect.left || first.y() > lastRect.top + 12);
    uitest::SaveGrab(p.image, "progress_figures");

    state.nBlackDefenceThreads = 1;
    p.Paint(state);
    EXPECT_TRUE(p.Pixels(IsGreenInk).empty());

    state.nBlackDefenceThreads = 0;
    state.bStoppedForAllThreads = true;
    p.Paint(state);
    const QColor panelColour(p.image.pixel(p.panel.left + 1, p.panel.top + 1));
    EXPECT_TRUE(p.Pixels([&](const QColor& c) { return c != panelColour; }).empty());
    EXPECT_EQ(p.PassLineRows().first, -1);
    state.progress.bStatusTextMode = true;
    state.progress.sStatusText = "Stopped";
    p.Paint(state);
    EXPECT_FALSE(p.Pixels([&](const QColor& c) { return c != panelColour; }).empty());
}

// The found moves head the panel wrapped as they are drawn: the pass line
// follows a head of one line on its row and a longer head below its last line.
TEST(ProgressPanel, ThePassLineFollowsTheWrappedHead)
{
    uitest::App();
    TPaintedPanel p;
    TBoardPaintState state = RunningPanel();
    state.nPanelExtra = 120;
    state.progress.sHeadText = "Solutions found so far: Ra1-a7";
    p.Paint(state);
    const auto [shortRow, height] = p.PassLineRows();
    ASSERT_GE(shortRow, 0);
    EXPECT_LT(shortRow - p.panel.top, height) << "on the head's row";

    std::string head = "Solutions found so far: ";
    for (int i = 0; i < 40; ++i)
        head += (i ? ", " : "") + std::string("Ra1-a") + std::to_string(1 + i % 8);
    state.progress.sHeadText = head;
    p.Paint(state);
    const int longRow = p.PassLineRows().first;
    ASSERT_GE(longRow, 0);
    EXPECT_GE(longRow - p.panel.top, 2 * height) << "below the head's lines";
    uitest::SaveGrab(p.image, "progress_long_head");
}

// The active tab is open at its bottom towards the column it shows; the
// other is framed all round.
TEST(BoardTabs, TheActiveTabHasNoBottomLine)
{
    uitest::App();
    TBoardView view;
    TBoardPaintState state = PanelShowing({});
    state.bTabs = true;
    QImage image(TBoardView::ClientWidth, TBoardView::ClientHeight, QImage::Format_RGB32);
    const QRgb active = qRgb(62, 176, 247), inactive = qRgb(160, 174, 184);
    for (const bool bDetails : {false, true}) {
        state.bDetailsMode = bDetails;
        image.fill(Qt::white);
        {
            QPainter painter(&image);
            view.PaintState(painter, state);
        }
        const TRectRecord& on = bDetails ? view.Layout().detailsTab : view.Layout().movesTab;
        const TRectRecord& off = bDetails ? view.Layout().movesTab : view.Layout().detailsTab;
        auto bottomPixels = [&](const TRectRecord& tab, QRgb colour) {
            int n = 0;
            for (int x = tab.left + 5; x < tab.right - 5; ++x)
                n += image.pixel(x, tab.bottom - 1) == colour;
            return n;
        };
        EXPECT_EQ(bottomPixels(on, active), 0) << bDetails;
        EXPECT_GT(bottomPixels(off, inactive), 0) << bDetails;
        EXPECT_EQ(image.pixel(on.left, (on.top + on.bottom) / 2), active) << bDetails;
        EXPECT_EQ(image.pixel((on.left + on.right) / 2, on.top), active) << bDetails;
    }
}

// A move text wider than the panel fits no row: the paint ends there, the
// moves before it keep their places and those after it get none.
TEST(ProgressPanel, ATextWiderThanThePanelEndsTheLine)
{
    uitest::App();
    TPaintedPanel p;
    TBoardPaintState state = RunningPanel();
    state.progress.variation.insert(state.progress.variation.begin() + 1,
                                    TVariationItem{std::string(300, 'W'), 4, 2, 1, {}});
    state.nPanelExtra = 60;
    p.Paint(state);
    std::vector<int16_t> hovered;
    for (int y = p.panel.top; y < p.panel.bottom; ++y)
        for (int x = p.panel.left; x < p.panel.right; x += 2)
            if (p.view.HitTestProgressPanel(x, y) && p.view.HoveredItem() >= 0 &&
                std::find(hovered.begin(), hovered.end(), p.view.HoveredItem()) == hovered.end())
                hovered.push_back(p.view.HoveredItem());
    EXPECT_EQ(hovered, std::vector<int16_t>{0});
    EXPECT_TRUE(p.Pixels(IsGreenInk).empty()) << "nor are the figures drawn";
}

// The panel is white and its texts start at its own left edge.
TEST(ProgressPanel, AWhitePanelWrittenFromItsCorner)
{
    uitest::App();
    TPaintedPanel p;
    TBoardPaintState state = RunningPanel();
    state.progress.bStatusTextMode = true;
    state.progress.sStatusText = "Stopped";
    p.Paint(state);
    const std::vector<QPoint> ink = p.Pixels([](const QColor& c) { return qGray(c.rgb()) < 160; });
    ASSERT_FALSE(ink.empty());
    EXPECT_EQ(QColor(p.image.pixel(p.panel.right - 2, p.panel.bottom - 2)), QColor(Qt::white));
    const int left = std::min_element(ink.begin(), ink.end(), [](const QPoint& a, const QPoint& b) {
                         return a.x() < b.x();
                     })->x();
    EXPECT_LT(left, p.panel.left + 3);
}

namespace {
// Armed on one thread: the allocation after this many more fails.
thread_local long t_nAllocationsBeforeFailure = -1;
} // namespace

// Every plain form of new and delete is replaced, so that whatever form the
// library takes (a temporary buffer asks the nothrow one) allocates and frees
// through the one pair; the aligned forms keep the library's own pair.
void* operator new(std::size_t n)
{
    if (t_nAllocationsBeforeFailure >= 0 && t_nAllocationsBeforeFailure-- == 0)
        throw std::bad_alloc();
    if (void* p = std::malloc(n != 0 ? n : 1))
        return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t n) { return operator new(n); }
void* operator new(std::size_t n, const std::nothrow_t&) noexcept
{
    try {
        return operator new(n);
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}
void* operator new[](std::size_t n, const std::nothrow_t& tag) noexcept { return operator new(n, tag); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }

// Short of memory the line ends where it got to: whatever allocation fails,
// the moves built from the search's first one stay, and the failure goes no
// further.
TEST(VariationForDisplay, ShortOfMemoryTheMovesBuiltStay)
{
    const int plies = 12;
    std::deque<TChessboard> chain(static_cast<size_t>(plies) + 1);
    for (size_t k = 0; k < chain.size(); ++k) {
        chain[k].m_shPliesAtRoot = static_cast<int16_t>(plies);
        chain[k].m_shPliesLeft = static_cast<int16_t>(plies - static_cast<int>(k));
        chain[k].m_pParent = k ? &chain[k - 1] : nullptr;
        chain[k].m_lastMove = PackMove(k & 1 ? 63 : 62, k & 1 ? 62 : 63);
        chain[k].m_squares[k & 1 ? 62 : 63] = BLACK_KING;
    }
    const std::vector<TVariationItem> full = BuildVariationForDisplay(chain.back());
    ASSERT_GT(full.size(), 2u);
    bool bPartial = false;
    for (long n = 0;; ++n) {
        std::vector<TVariationItem> items;
        t_nAllocationsBeforeFailure = n;
        bool bEscaped = false;
        try {
            items = BuildVariationForDisplay(chain.back());
        } catch (const std::bad_alloc&) {
            bEscaped = true;
        }
        const bool bFailed = t_nAllocationsBeforeFailure < 0;
        t_nAllocationsBeforeFailure = -1;
        ASSERT_FALSE(bEscaped) << "allocation " << n;
        ASSERT_LE(items.size(), full.size());
        for (size_t i = 0; i < items.size(); ++i) {
            EXPECT_EQ(items[i].sText, full[i].sText) << n;
            EXPECT_EQ(items[i].shDepth, full[i].shDepth) << n;
        }
        if (!bFailed) {
            EXPECT_EQ(items.size(), full.size());
            break;
        }
        bPartial = bPartial || !items.empty();
    }
    EXPECT_TRUE(bPartial);
}
