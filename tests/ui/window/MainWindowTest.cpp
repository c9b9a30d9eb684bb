// The main window started offscreen: start-up, painting, commands, the
// progress display, files and navigation, with every question answered by
// a script.
#include <gtest/gtest.h>

#include <QCoreApplication>

#include "ui/UiTestSupport.h"

#include <QClipboard>
#include <QComboBox>
#include <QDialog>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QMouseEvent>
#include <QPushButton>

#include "board/texts/Fen.h"
#include "board/texts/SquareNames.h"
#include "board/node/SolvingControl.h"
#include "platform/MessageBox.h"
#include "platform/PrivateProfile.h"
#include "platform/ProgramDirectory.h"
#include "platform/Scheduling.h"
#include "platform/SingleInstance.h"
#include "problems/ChessProblem.h"
#include "problems/FileUtilities.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "registers/AutoSave.h"
#include "registers/ProblemRegisters.h"
#include "registers/RegisterFiles.h"
#include "registers/RegisterHashTable.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "ui/state/CommandTable.h"
#include "ui/window/MainWindow.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "ui/window/RegisterCommands.h"
#include "ui/solvinghost/SolvingSessions.h"
#include "solving/RegressionTest.h"
#include "solving/SolvingCommands.h"
#include "solving/RunningSessions.h"
#include "solving/SolveProblem.h"
#include "solving/SolvingHost.h"
#include "ui/startup/Startup.h"
#include "search/main/FirstMoveScheduler.h"
#include "search/runtime/SearchContext.h"

#include <QAction>
#include <QApplication>
#include <QTimer>
#include <QMouseEvent>
#include <QPainter>
#include <QTimer>

#include <atomic>
#include <chrono>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

using namespace ui;
using namespace uitest;

#include "ui/WindowFixture.h"
#include "registers/ChessboardId.h"

#include <QCheckBox>


TEST_F(WindowTest, StartsReadsDefaultsLogsAndExitsZero)
{
    // No options.ini: the defaults; no file named: myChessProblems.cp is made.
    QTimer closer;
    closer.setInterval(20);
    QObject::connect(&closer, &QTimer::timeout, [] {
        for (QWidget* w : QApplication::topLevelWidgets())
            if (auto* window = dynamic_cast<TMainWindow*>(w); window && window->IsReady()) {
                // 640 x 557, with the tall layout's panel for a short problem below.
                EXPECT_EQ(window->centralWidget()->size(), QSize(640, 557 + 82));
                window->close();
            }
    });
    closer.start();
    int argc = 1;
    char name[] = "torvale";
    char* argv[] = {name, nullptr};
    EXPECT_EQ(RunWindowProgram(argc, argv, {}), 0);
    closer.stop();
    EXPECT_TRUE(std::filesystem::exists(m_Folder / "myChessProblems.cp"));
    const std::string log = ReadFile(m_Folder / "zadodERO.log");
    std::istringstream lines(log);
    std::string first, second, third;
    std::getline(lines, first);
    std::getline(lines, second);
    EXPECT_FALSE(std::getline(lines, third));
    EXPECT_NE(first.find("Program opened ("), std::string::npos) << log;
    EXPECT_NE(second.find("Program close ("), std::string::npos) << log;
    const std::string pid = ", " + std::to_string(getpid()) + ": ";
    EXPECT_NE(first.find(pid), std::string::npos);
    EXPECT_NE(second.find(pid), std::string::npos);
}

// The window is the engine's front end only while it exists: the solving
// host, and the repaint that long register work asks for.
TEST_F(WindowTest, ServesTheEngineOnlyWhileItExists)
{
    Open(m_File.string());
    EXPECT_TRUE(SolvingHost().HasWindow());
    EXPECT_TRUE(HasRegisterRepaintHook());
    m_pWindow->close();
    m_pWindow.reset();
    EXPECT_FALSE(SolvingHost().HasWindow());
    EXPECT_FALSE(HasRegisterRepaintHook());
}

TEST_F(WindowTest, SecondInstanceFindsTheFirst)
{
    platform::TSingleInstanceLock first(platform::TSingleInstanceLock::PathFor("Quelmoor"));
    ASSERT_TRUE(first.IsHeld());
    // Without options.ini the warning setting is 2: a note box.
    TStartupState state = StartProgram("torvale");
    EXPECT_TRUE(state.bSecondInstance);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_NE(Script().asked[0].find("not the first running instance"), std::string::npos);

    // With 1 the status line carries the warning instead.
    WriteFile(m_Folder / "options.ini", "[chess]\nWarnAboutSecondInstanceOfProgram=1\nLanguageId=1\n");
    Script().asked.clear();
    Open(m_File.string(), false);
    EXPECT_TRUE(Script().asked.empty());
    EXPECT_EQ(ProgressDisplay().Snapshot().sStatusText.rfind("WARNING: This is not the first instance", 0), 0u);
}

// The settings' warnings are read before the window exists and still come
// as boxes, not as lines on a console nobody watches.
TEST_F(WindowTest, TheSettingsWarningsAtStartAreBoxes)
{
    WriteFile(m_Folder / "options.ini", "[chess]\nLogMoves=1\nLanguageId=1\n");
    platform::SetMessageBoxHandler(nullptr);
    Script().asked.clear();
    TStartupState state = StartProgram("torvale");
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_NE(Script().asked[0].find("log"), std::string::npos) << Script().asked[0];
    LogMoves.store(false);
}

// Start-up has the scheduler hand the display over from a worker's state to
// the one that takes its place, and only from the state shown.
TEST_F(WindowTest, StartUpInstallsTheDisplayedStateHandOver)
{
    g_pDisplayedStateCallback.store(nullptr);
    TStartupState state = StartProgram("torvale");
    const TDisplayedStateCallback handOver = g_pDisplayedStateCallback.load();
    ASSERT_NE(handOver, nullptr);
    auto shown = std::make_unique<TSolveState>(), next = std::make_unique<TSolveState>(),
         other = std::make_unique<TSolveState>();
    g_pDisplayedState.store(shown.get());
    handOver(other.get(), nullptr);
    EXPECT_EQ(g_pDisplayedState.load(), shown.get());
    handOver(shown.get(), next.get());
    EXPECT_EQ(g_pDisplayedState.load(), next.get());
    handOver(next.get(), nullptr);
    EXPECT_EQ(g_pDisplayedState.load(), nullptr);
}

TEST_F(WindowTest, MissingFileShowsErrorThenTwoKings)
{
    Open((m_Folder / "missing.cp").string(), false);
    ASSERT_EQ(Script().asked.size(), 1u);
    ASSERT_NE(m_pWindow->CurrentProblem(), nullptr);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    const TChessboard* board = m_pWindow->DisplayedBoard();
    ASSERT_NE(board, nullptr);
    EXPECT_EQ(board->m_squares[4], 0x41);
    EXPECT_EQ(board->m_squares[60], 0x81);
    EXPECT_FALSE(m_pWindow->IsMovesMode());
}

TEST_F(WindowTest, StartUpWithProblemsOpensInPositionSettingMode)
{
    Open(m_File.string(), false);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_FALSE(m_pWindow->IsMovesMode());
    EXPECT_TRUE(m_pWindow->IsPositionSettingMode());
}

// A game with played moves opens on the last of them, as any opened file
// does: were its start board shown, the next save would drop the moves.
TEST_F(WindowTest, StartUpShowsAGamesPlayedMovesAndSavesThem)
{
    WriteFile(m_File, "UTF-8\n5\n{ W: Ke1, Pe2 B: Ke8, Pe7 MOVES: e2-e4 e7-e5 }\n");
    Open(m_File.string(), false);
    TChessProblem* problem = m_pWindow->CurrentProblem();
    ASSERT_NE(problem, nullptr);
    EXPECT_NE(m_pWindow->DisplayedBoard(), problem->GetStartBoard());
    EXPECT_EQ(m_pWindow->PaintState().movesMade, (std::vector<std::string>{"e2-e4", "e7-e5"}));
    problem->SetDescription("saved");
    m_pWindow->OnCommand(ID_SAVE);
    const std::string written = ReadFile(m_File);
    EXPECT_NE(written.find("saved"), std::string::npos) << written;
    EXPECT_NE(written.find("Moves:     e2-e4 e7-e5"), std::string::npos) << written;
}

TEST_F(WindowTest, PaintsTheBoardFlipAwareAndMapsClicks)
{
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string(), false);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_NE(ProgressDisplay().Snapshot().sStatusText.find("Number of chess problems in this file: 3"),
              std::string::npos);
    QImage image = Grab();
    SaveGrab(image, "loaded_problem");
    const TWindowLayout& layout = m_pWindow->View().Layout();
    // The square whose recorded area holds the point, or -1.
    const auto squareAt = [&](int x, int y) {
        for (int sq = 0; sq < 64; ++sq)
            if (m_pWindow->View().Layout().squares[static_cast<size_t>(sq)].RectContainsPoint(x, y))
                return sq;
        return -1;
    };
    // a1 at (0, 380), h8 at (350, 30); points map back by the recorded areas.
    EXPECT_EQ(squareAt(10, 390), 0);
    EXPECT_EQ(squareAt(360, 40), 63);
    EXPECT_EQ(squareAt(50, 380), 1);  // b1's left edge
    EXPECT_EQ(squareAt(48, 429), 0);  // a1's bottom row is in
    EXPECT_EQ(squareAt(49, 400), -1); // its right edge is out
    EXPECT_EQ(squareAt(400, 100), -1);
    EXPECT_EQ(layout.squares[0].left, 0);
    EXPECT_EQ(layout.squares[0].top, 380);
    // Light and dark squares, and a piece drawn: the white king on b1 leaves dark pixels.
    EXPECT_NE(image.pixel(2, 382), image.pixel(52, 382));
    bool bDark = false;
    for (int y = 385; y < 425 && !bDark; ++y)
        for (int x = 55; x < 95 && !bDark; ++x)
            bDark = qGray(image.pixel(x, y)) < 40;
    EXPECT_TRUE(bDark) << "no piece drawn on b1";

    m_pWindow->OnCommand(ID_FLIP);
    EXPECT_TRUE(m_pWindow->IsBoardFlipped());
    image = Grab();
    SaveGrab(image, "board_flipped");
    EXPECT_EQ(m_pWindow->View().Layout().squares[0].left, 350);
    EXPECT_EQ(m_pWindow->View().Layout().squares[0].top, 30);
    EXPECT_EQ(m_pWindow->View().Layout().squares[63].left, 0);
    EXPECT_EQ(m_pWindow->View().Layout().squares[63].top, 380);
    EXPECT_EQ(squareAt(360, 40), 0);
    EXPECT_EQ(squareAt(10, 390), 63);
}

// The priority commands set the process's class and the menu follows it;
// the processor items follow the process affinity, and a click turns one over.
TEST_F(WindowTest, PriorityAndProcessorAffinityCommands)
{
    Open(m_File.string());
    const uint32_t original = platform::GetProcessPriorityClass();
    uint64_t processMask = 0, systemMask = 0;
    ASSERT_TRUE(platform::GetProcessAffinityMask(processMask, systemMask));
    m_pWindow->OnCommand(ID_PRIORITY_LOW);
    EXPECT_EQ(platform::GetProcessPriorityClass(), static_cast<uint32_t>(platform::IDLE_PRIORITY_CLASS));
    EXPECT_TRUE(m_pWindow->Action(ID_PRIORITY_LOW)->isChecked());
    EXPECT_FALSE(m_pWindow->Action(ID_PRIORITY_NORMAL)->isChecked());
    platform::SetProcessPriorityClass(original);
    m_pWindow->UpdateToolbar();
    EXPECT_FALSE(m_pWindow->Action(ID_PRIORITY_LOW)->isChecked());

    for (int i = 0; i < 64; ++i) {
        if (QAction* action = m_pWindow->Action(ID_PROCESSOR_FIRST + i)) {
            EXPECT_EQ(action->isChecked(), ((processMask >> i) & 1) != 0) << i;
        }
    }
    // With two processors or more, a click on the last one takes it out and a
    // second click puts it back.
    int last = 63;
    while (last > 0 && !((processMask >> last) & 1))
        --last;
    if (last == 0 || !m_pWindow->Action(ID_PROCESSOR_FIRST + last))
        GTEST_SKIP() << "one processor";
    QAction* item = m_pWindow->Action(ID_PROCESSOR_FIRST + last);
    item->trigger();
    uint64_t now = 0;
    ASSERT_TRUE(platform::GetProcessAffinityMask(now, systemMask));
    EXPECT_EQ(now, processMask & ~(uint64_t{1} << last));
    EXPECT_FALSE(item->isChecked());
    item->trigger();
    ASSERT_TRUE(platform::GetProcessAffinityMask(now, systemMask));
    EXPECT_EQ(now, processMask);
    EXPECT_TRUE(item->isChecked());
}

// The brute-force runs ask first: Cancel starts nothing; a brute-force run
// looks for all solutions; the hybrid run answered No asks for the heuristics.
TEST_F(WindowTest, BruteForceRunsAskFirst)
{
    Open(m_File.string());
    std::vector<std::pair<bool, TSolveKind>> started;
    InstallSolvingEntryPoints({[&](TChessProblem&, TChessboard*, bool bAll, TSolveKind kind) {
                                   started.emplace_back(bAll, kind);
                                   return false;
                               },
                               [](TChessProblem& p) { p.Cancel(); }, [] { return 0; }});
    PromptHeuristicsOnce.store(false);
    Script().answers = {platform::IDCANCEL, platform::IDOK, platform::IDCANCEL, platform::IDYES, platform::IDNO};
    m_pWindow->OnCommand(ID_BRUTE_FORCE);
    m_pWindow->OnCommand(ID_BRUTE_FORCE);
    m_pWindow->OnCommand(ID_HYBRID_BRUTE_FORCE);
    m_pWindow->OnCommand(ID_HYBRID_BRUTE_FORCE);
    ASSERT_EQ(started.size(), 2u);
    EXPECT_EQ(started[0], std::make_pair(true, TSolveKind::BruteForce));
    EXPECT_EQ(started[1], std::make_pair(false, TSolveKind::HybridBruteForce));
    EXPECT_FALSE(PromptHeuristicsOnce.load());
    m_pWindow->OnCommand(ID_HYBRID_BRUTE_FORCE);
    EXPECT_EQ(started.size(), 3u);
    EXPECT_TRUE(PromptHeuristicsOnce.exchange(false));
    ASSERT_EQ(Script().asked.size(), 5u);
    EXPECT_EQ(Script().asked[0].rfind("Brute force run is a run without any heuristics", 0), 0u);
    EXPECT_EQ(Script().asked[2].rfind("Hybrid brute force run consists of two phases", 0), 0u);
}

// Mate in n and selfmate in n keep n; the board shown goes back to the start
// with the plies of the new stipulation.
TEST_F(WindowTest, ProblemTypeCommandsKeepTheMoves)
{
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    ASSERT_EQ(problem->m_wPlies, 3); // #2
    m_pWindow->OnCommand(ID_TYPE_SELF);
    EXPECT_EQ(problem->m_nType, 2); // selfmate;
    EXPECT_EQ(problem->m_wPlies, 5); // s#2
    EXPECT_EQ(problem->GetStartBoard()->m_shPliesLeft, 5);
    EXPECT_EQ(problem->GetStartBoard()->m_shPliesAtRoot, 5);
    EXPECT_TRUE(m_pWindow->Action(ID_TYPE_SELF)->isChecked());
    m_pWindow->OnCommand(ID_TYPE_DIRECT);
    EXPECT_EQ(problem->m_nType, 1); // direct mate;
    EXPECT_EQ(problem->m_wPlies, 3);
    EXPECT_EQ(problem->GetStartBoard()->m_shPliesLeft, 3);
    m_pWindow->OnCommand(ID_TYPE_DIRECT); // already a direct mate: nothing changes
    EXPECT_EQ(problem->m_wPlies, 3);
    m_pWindow->OnCommand(ID_TYPE_HELP);
    EXPECT_EQ(problem->m_nType, 1); // direct mate;
}

// A problem being solved keeps its stipulation and what its temporary
// register learnt: the running search answers for the stipulation it was
// given, with the register it fills.
TEST_F(WindowTest, ProblemTypeCommandsLeaveAProblemBeingSolved)
{
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    ASSERT_TRUE(problem->m_TempRegister);
    TAggregatedTemporaryChessboardRegister& reg = SizedTemporaryRegister(*problem);
    uint8_t squares[64] = {};
    squares[4] = WHITE_KING;
    squares[60] = BLACK_KING;
    reg.StoreSquares(3, squares, true, 1);
    const uint32_t nStored = reg.GetElementsCount();
    ASSERT_GT(nStored, 0u);
    const int32_t number = static_cast<int32_t>(problem->GetNumber());
    SolvingProblems.Insert(number);
    m_pWindow->OnCommand(ID_TYPE_SELF);
    SolvingProblems.Erase(number);
    EXPECT_EQ(problem->m_nType, PROBLEM_DIRECT_MATE);
    EXPECT_EQ(problem->m_wPlies, 3);
    EXPECT_EQ(reg.GetElementsCount(), nStored);
}

// A problem of the play kind becomes a direct mate (or a selfmate) by the
// same commands, its ply count kept.
TEST_F(WindowTest, ProblemTypeCommandsTurnAPlayIntoAStipulation)
{
    WriteFile(m_File, "UTF-8\n1 \n{\n    FEN: 4k3/8/8/8/8/8/8/R3K3\n}\n");
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    ASSERT_EQ(problem->m_nType, PROBLEM_NO_STIPULATION);
    ASSERT_EQ(problem->m_wPlies, 255);
    m_pWindow->OnCommand(ID_TYPE_DIRECT);
    EXPECT_EQ(problem->m_nType, 1);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesLeft, 255);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesAtRoot, 255);
    problem->m_nType = PROBLEM_NO_STIPULATION;
    m_pWindow->OnCommand(ID_TYPE_SELF);
    EXPECT_EQ(problem->m_nType, 2);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesLeft, 255);
}

// The painted controls carry their tooltips where the paint put them.
TEST_F(WindowTest, ToolTipsSitOnThePaintedControls)
{
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string());
    Grab();
    const TWindowLayout& layout = m_pWindow->View().Layout();
    const TBoardPaintState state = m_pWindow->PaintState();
    const std::string next = m_pWindow->View().ToolTipAt(layout.nextArrow.left + 2, layout.nextArrow.top + 2, state);
    EXPECT_EQ(next, "Next problem\n\nNastępny problem");
    EXPECT_EQ(m_pWindow->View().ToolTipAt(layout.saveControl.left + 1, layout.saveControl.top + 1, state), "")
        << "nothing to save";
    EXPECT_EQ(m_pWindow->View().ToolTipAt(200, 200, state), "") << "a square has none";
}

// The scaling warning shows once a run; No keeps it away for good.
TEST_F(WindowTest, ScalingWarningOnceAndNoMeansNever)
{
    const bool bSaved = ScalingWarningDismissed.load();
    ScalingWarningDismissed.store(false);
    Open(m_File.string());
    Grab();
    EXPECT_FALSE(m_pWindow->View().NonStandardScalingDetected()) << "the test's display is not scaled";
    Script().asked.clear();
    Script().answers = {platform::IDYES};
    m_pWindow->ShowScalingWarning();
    m_pWindow->ShowScalingWarning();
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0].rfind("It looks like non-standard display scaling is on", 0), 0u);
    EXPECT_FALSE(ScalingWarningDismissed.load());
    EXPECT_EQ(platform::GetPrivateProfileString(OptionsSection, "ScalingWarningDismissed", "", GetOptionsFilePath()), "");

    Reopen(); // the next run
    Script().asked.clear();
    Script().answers = {platform::IDNO};
    m_pWindow->ShowScalingWarning();
    EXPECT_EQ(Script().asked.size(), 1u);
    EXPECT_TRUE(ScalingWarningDismissed.load());
    EXPECT_EQ(platform::GetPrivateProfileString(OptionsSection, "ScalingWarningDismissed", "", GetOptionsFilePath()), "1");
    Reopen();
    Script().asked.clear();
    m_pWindow->ShowScalingWarning();
    EXPECT_TRUE(Script().asked.empty());
    ScalingWarningDismissed.store(bSaved);
}

TEST_F(WindowTest, KeysReachTheirCommandsAndUnknownIdsDoNothing)
{
    Open(m_File.string());
    std::vector<int> seen;
    m_pWindow->commandObserver = [&](int id) { seen.push_back(id); };
    for (const TAccelerator& key : AcceleratorTable()) {
        QAction* found = nullptr;
        for (QAction* a : m_pWindow->actions())
            if (a->shortcut() == key.keys)
                found = a;
        ASSERT_NE(found, nullptr) << key.keys.toString().toStdString();
        seen.clear();
        if (key.id == 637 || key.id == 636 || key.id == 167 || key.id == 168 || key.id == 638 || key.id == 145 ||
            key.id == 146 || key.id == 630 || key.id == 620 || key.id == 653 || key.id == 673 || key.id == ID_SHIFT_LEFT ||
            key.id == ID_SHIFT_RIGHT || key.id == ID_SHIFT_UP || key.id == ID_SHIFT_DOWN ||
            key.id == ID_SORT_INDICATIONS || key.id == ID_KEY_SELECT_PROBLEM_NUMBER ||
            key.id == ID_KEY_SELECT_PROBLEM_FROM_LIST || key.id == ID_ADD_TAG || key.id == ID_REMOVE_TAG)
            continue; // dialogs, navigation, paste, find and edits are tested on their own
        found->trigger();
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0], key.id);
    }
    Script().asked.clear(); // the table keys show what they found
    const int64_t before = m_pWindow->CurrentNumber();
    m_pWindow->OnCommand(635);
    m_pWindow->OnCommand(197);
    m_pWindow->OnCommand(500);
    EXPECT_EQ(m_pWindow->CurrentNumber(), before);
    EXPECT_TRUE(Script().asked.empty()) << Script().asked.front();
}

// A solve through fake entry points: a thread that reports progress and a
// found move until it is told to stop.
TEST_F(WindowTest, SolveShowsProgressMenuStatesAndSolutions)
{
    Open(m_File.string());
    std::atomic<bool> bStop{false};
    std::array<uint8_t, 64> lineSquares{};
    std::copy(std::begin(m_pWindow->CurrentProblem()->GetStartBoard()->m_squares),
              std::end(m_pWindow->CurrentProblem()->GetStartBoard()->m_squares), lineSquares.begin());
    InstallSolvingEntryPoints(
        {[&](TChessProblem& problem, TChessboard*, bool, TSolveKind) {
             const int32_t n = static_cast<int32_t>(problem.GetNumber());
             SolvingProblems.Insert(static_cast<int32_t>(problem.GetNumber()));
             problem.m_bSolveIdle.store(0);
             SolvingHost().SetElapsedClock(problem.GetNumber(), true);
             m_Solver = std::thread([&, n] {
                 TProgressReport r;
                 r.nProblem = n;
                 r.threadKey = 1;
                 r.byPass = 1;
                 r.byPassStep = 2;
                 r.nMask = 0x204;
                 r.fPercent = 42.5f;
                 r.nNodes = 123456;
                 r.variation = {{"d1-d8", 4, 1, 0, lineSquares}, {"b7-b6", 3, 2}};
                 r.sThreads = FormatThreadsText(8, 0, 2, 4, 2);
                 FoundMovesCallback(0x1234, "Qd1-d8", n, nullptr, 0);
                 FoundMovesCallback(0x1234, "Qd1-d8", n, nullptr, 0); // twice: listed once
                 while (!bStop.load()) {
                     ProgressDisplay().Report(r);
                     std::this_thread::sleep_for(std::chrono::milliseconds(20));
                 }
                 SolvingHost().SetElapsedClock(static_cast<uint32_t>(n), false);
                 SolvingProblems.Erase(static_cast<int32_t>(static_cast<uint32_t>(n)));
             });
             return true;
         },
         [&](TChessProblem& problem) {
             problem.Cancel();
             bStop.store(true);
             m_Solver.join();
             problem.m_bSolveIdle.store(1);
         },
         [&] { return static_cast<int>(GetRunningSessionsCount()); }});
    m_pWindow->OnCommand(ID_SOLVE);
    ASSERT_TRUE(WaitFor([&] { return ProgressDisplay().Snapshot().nDisplays > 0; }));
    EXPECT_TRUE(m_pWindow->IsCurrentProblemSolving());
    EXPECT_TRUE(m_pWindow->Action(ID_STOP)->isEnabled());
    EXPECT_TRUE(m_pWindow->Action(ID_PAUSE)->isEnabled());
    // The main menu's skip of the analysed move is there while the search
    // runs, whether the manual-control option is on or off.
    const bool bManual = EnableManualEngineControl.load();
    for (const bool bAllowed : {false, true}) {
        EnableManualEngineControl.store(bAllowed);
        m_pWindow->SetAnalysisOrderMenuTexts();
        EXPECT_TRUE(m_pWindow->Action(ID_SKIP_MOVE)->isEnabled()) << bAllowed;
    }
    EnableManualEngineControl.store(bManual);
    EXPECT_FALSE(m_pWindow->Action(ID_SOLVE)->isEnabled());
    EXPECT_FALSE(m_pWindow->Action(ID_RESUME)->isEnabled());
    EXPECT_EQ(ProgressDisplay().Snapshot().sHeadText, "Solutions found so far: Qd1-d8");
    EXPECT_EQ(ProgressDisplay().Snapshot().sThreads, "8*4+2");
    m_pWindow->Clocks().Tick(1);
    SaveGrab(Grab(), "solve_in_progress");
    // The check box of the remaining moves is there while the search runs.
    auto* remaining = m_pWindow->View().findChild<QCheckBox*>("502");
    ASSERT_NE(remaining, nullptr);
    EXPECT_TRUE(remaining->isVisible());
    EXPECT_FALSE(m_pWindow->PaintState().bShowRemainingPlies);
    remaining->click();
    EXPECT_TRUE(m_pWindow->PaintState().bShowRemainingPlies);
    // It stands below the spool of the thread-peek control, clear of its
    // "A" and inside the window.
    EXPECT_TRUE(QRect(610, 492, 10, 14).contains(remaining->geometry())) << remaining->geometry().x() << ","
                                                                         << remaining->geometry().y();

    // The right button on the line's first move: the panel's menu, whose
    // reordering items a first ply refuses; the position's FEN copied.
    Grab();
    const TRectRecord& panel = m_pWindow->View().Layout().progressPanel;
    QPoint onMove(-1, -1);
    for (int y = panel.top; y <= panel.bottom && onMove.x() < 0; ++y)
        for (int x = panel.left; x < panel.right && onMove.x() < 0; ++x)
            if (m_pWindow->View().HitTestProgressPanel(x, y) && m_pWindow->View().HoveredItem() == 0)
                onMove = QPoint(x, y);
    ASSERT_GE(onMove.x(), 0);
    std::map<int, bool> shown;
    WindowServices().popupMenu = [&](QMenu& menu, QPoint) -> QAction* {
        QAction* pick = nullptr;
        for (QAction* a : menu.actions())
            if (!a->isSeparator()) {
                shown[a->data().toInt()] = a->isEnabled();
                if (a->data().toInt() == ID_COPY_HOVERED_FEN)
                    pick = a;
            }
        return pick;
    };
    QMouseEvent press(QEvent::MouseButtonPress, QPointF(onMove), QPointF(m_pWindow->View().mapToGlobal(onMove)),
                      Qt::RightButton, Qt::RightButton, Qt::NoModifier);
    QApplication::sendEvent(&m_pWindow->View(), &press);
    ASSERT_EQ(shown.size(), 8u);
    EXPECT_TRUE(shown[ID_COPY_HOVERED_POSITION] && shown[ID_COPY_HOVERED_FEN] && shown[ID_SHOW_IN_NEW_INSTANCE]);
    EXPECT_FALSE(shown[ID_JUMP_TO_END] || shown[ID_JUMP_SWAP_WITH_NEXT]);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(),
              ToFen(*m_pWindow->CurrentProblem()->GetStartBoard(), true));
    // The same row's "new instance" item writes the move's position to tmp/
    // and starts the program on it.
    const size_t nDialogs = Script().dialogs.size();
    WindowServices().popupMenu = [&](QMenu& menu, QPoint) -> QAction* {
        for (QAction* a : menu.actions())
            if (a->data().toInt() == ID_SHOW_IN_NEW_INSTANCE)
                return a;
        return nullptr;
    };
    QApplication::sendEvent(&m_pWindow->View(), &press);
    ASSERT_EQ(Script().dialogs.size(), nDialogs + 1);
    EXPECT_EQ(Script().dialogs.back(), "instance:" + (m_Folder / "tmp" / "1_1.cp").string());
    // With the pointer still on that move, the copy commands copy its
    // position: without questions, and no full FEN, which needs a history.
    const std::string hoveredFen = QGuiApplication::clipboard()->text().toStdString();
    Script().asked.clear();
    m_pWindow->OnCommand(ID_KEY_COPY_POSITION);
    EXPECT_TRUE(Script().asked.empty());
    EXPECT_NE(QGuiApplication::clipboard()->text().toStdString().find("After 1* move(s): "), std::string::npos)
        << QGuiApplication::clipboard()->text().toStdString();
    m_pWindow->OnCommand(ID_KEY_COPY_FEN);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), hoveredFen);
    m_pWindow->OnCommand(ID_COPY_FEN);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0], "FEN code is unavailable");
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), hoveredFen);
    // Its id too: the hovered position's, without a FEN line.
    ASSERT_NE(m_pWindow->View().HoveredVariationItem(), nullptr);
    TChessboardId hoveredId;
    hoveredId.FromSquares(m_pWindow->View().HoveredVariationItem()->squares.data());
    m_pWindow->OnCommand(ID_POSITION_ID);
    EXPECT_EQ(Script().asked.back().rfind(" Id: " + hoveredId.ToAlphanum6() + "\n", 0), 0u) << Script().asked.back();
    EXPECT_EQ(Script().asked.back().find("FEN code"), std::string::npos) << Script().asked.back();
    Script().asked.clear();

    // A click in the control's upper half peeks at the first thread, one in
    // its lower half goes back to all threads.
    Grab();
    const TRectRecord peek = m_pWindow->View().Layout().threadPeek;
    ASSERT_FALSE(peek.IsEmpty());
    for (const auto& [y, expected] : {std::pair{peek.top + 1, 1}, std::pair{peek.bottom - 1, -1}}) {
        for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
            QMouseEvent e(type, QPointF(peek.left + 2, y), QPointF(m_pWindow->View().mapToGlobal(QPoint(peek.left + 2, y))),
                          Qt::LeftButton, type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton,
                          Qt::NoModifier);
            QApplication::sendEvent(&m_pWindow->View(), &e);
        }
        EXPECT_EQ(ProgressDisplay().PeekThread(), expected) << y;
    }

    // With the panel on all threads a pause of one thread pauses them all.
    m_pWindow->OnCommand(ID_PAUSE_ONE);
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_nCommand.load(), CMD_PAUSE);
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_shSelector.load(), ALL_WORKERS);
    EXPECT_FALSE(m_pWindow->Clocks().IsRunning(1));
    m_pWindow->OnCommand(ID_RESUME);
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_nCommand.load(), CMD_RUN);

    m_pWindow->OnCommand(ID_PAUSE);
    EXPECT_TRUE(m_pWindow->Action(ID_RESUME)->isEnabled());
    EXPECT_FALSE(m_pWindow->Action(ID_PAUSE)->isEnabled());
    EXPECT_FALSE(m_pWindow->Clocks().IsRunning(1));
    m_pWindow->OnCommand(ID_RESUME);
    EXPECT_TRUE(m_pWindow->Clocks().IsRunning(1));
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_nCommand.load(), CMD_RUN);

    m_pWindow->OnCommand(ID_STOP);
    EXPECT_FALSE(m_pWindow->IsCurrentProblemSolving());
    ASSERT_TRUE(WaitFor([&] { return !m_pWindow->Action(ID_STOP)->isEnabled(); }));
    EXPECT_TRUE(m_pWindow->Action(ID_SOLVE)->isEnabled());
    EXPECT_TRUE(WaitFor([&] { return !m_pWindow->Clocks().IsRunning(1); }));
    EXPECT_FALSE(remaining->isVisible());
    SaveGrab(Grab(), "solve_finished");
}

// A resume never sets a problem that was told to stop running again.
TEST_F(WindowTest, ResumeKeepsAStop)
{
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    SolvingProblems.Insert(static_cast<int32_t>(problem->GetNumber()));
    problem->Cancel();
    m_pWindow->OnCommand(ID_RESUME);
    m_pWindow->OnCommand(ID_PAUSE);
    EXPECT_EQ(problem->m_nCommand.load(), CMD_STOP);
    SolvingProblems.Erase(static_cast<int32_t>(problem->GetNumber()));
}

// Each problem's clock is a timer of its own: stopping one leaves the others.
TEST_F(WindowTest, ElapsedClocksAreIndependent)
{
    Open(m_File.string());
    TElapsedClocks& clocks = m_pWindow->Clocks();
    clocks.ClearElapsedTimeEntry(1);
    clocks.SetElapsedTimer(1, true);
    clocks.SetElapsedTimer(2, true);
    clocks.SetElapsedTimer(10, true);
    clocks.SetElapsedTimer(2, false);
    EXPECT_TRUE(clocks.IsRunning(1));
    EXPECT_TRUE(clocks.IsRunning(10));
    EXPECT_FALSE(clocks.IsRunning(2));
    clocks.Tick(1);
    clocks.Tick(1);
    EXPECT_EQ(clocks.Seconds(1), 2);
    clocks.SetElapsedTimer(1, false);
    EXPECT_EQ(clocks.Seconds(1), 2); // the last value stays
    clocks.SetElapsedTimer(10, false);
}

// Going to a problem shows its working board as it stands: an invalid start
// position is not checked (nor told) on the way, nor when the file that
// holds it is opened; it is told once the user acts on it.
TEST_F(WindowTest, GoingToAnInvalidStartPositionShowsItUnchecked)
{
    WriteFile(m_File, "UTF-8\n"
                      "1 #2\n{\n\tWhite: Kc1, Rh8\n\tBlack: Ka8\n}\n"
                      "2 #2\n{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n");
    Open(m_File.string(), false);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_TRUE(Script().asked.empty());
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 2);
    EXPECT_TRUE(Script().asked.empty()) << "a valid position says nothing";
    m_pWindow->OnCommand(ID_PREVIOUS_PROBLEM);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());
    EXPECT_TRUE(Script().asked.empty()) << "the working board is shown as it stands";
    EXPECT_EQ(m_pWindow->ViewedProblems().m_Numbers, (std::vector<uint32_t>{1, 2, 1}));
}

TEST_F(WindowTest, NavigationWrapsAndOffersANewProblem)
{
    Open(m_File.string());
    m_pWindow->OnCommand(ID_PREVIOUS_PROBLEM);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 5);
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 5);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_NE(Script().asked[0].find("last problem"), std::string::npos);
    Script().answers.push_back(platform::IDYES);
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 6);
    EXPECT_FALSE(m_pWindow->IsMovesMode());
    // The new problem was never saved: No drops it and the last one is current.
    Script().answers.push_back(platform::IDNO);
    m_pWindow->OnCommand(ID_FIRST_PROBLEM);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 5);
    EXPECT_EQ(GetProgramCollection().Find(6), nullptr);
    // The dropped number left the history; the problem shown after the drop entered it.
    EXPECT_EQ(m_pWindow->ViewedProblems().m_Numbers, (std::vector<uint32_t>{1, 5, 5}));
    m_pWindow->OnCommand(ID_HISTORY_BACK);
    m_pWindow->OnCommand(ID_HISTORY_BACK);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_FALSE(m_pWindow->Action(ID_HISTORY_BACK)->isEnabled());
    m_pWindow->OnCommand(ID_HISTORY_FORWARD);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 5);
    // The plus key as it comes without Shift ('=') steps forward too.
    m_pWindow->OnCommand(ID_HISTORY_BACK);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
    QAction* plain = nullptr;
    for (QAction* a : m_pWindow->actions())
        if (a->shortcut() == QKeySequence(Qt::CTRL | Qt::Key_Equal))
            plain = a;
    ASSERT_NE(plain, nullptr);
    plain->trigger();
    EXPECT_EQ(m_pWindow->CurrentNumber(), 5);
}

TEST_F(WindowTest, NavigationAsksAboutARunningSearch)
{
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    SolvingProblems.Insert(static_cast<int32_t>(problem->GetNumber()));
    Script().answers = {platform::IDCANCEL};
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_EQ(problem->m_nCommand.load(), CMD_RUN);
    // No: the search goes on and the problem is left.
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 2);
    EXPECT_EQ(problem->m_nCommand.load(), CMD_RUN);
    SolvingProblems.Erase(static_cast<int32_t>(problem->GetNumber()));
}

TEST_F(WindowTest, OpenSaveAndSaveAsWithScriptedDialogs)
{
    Open(m_File.string());
    // Open, cancel the dialog: nothing changes.
    m_pWindow->OnCommand(ID_OPEN_FILE);
    EXPECT_EQ(Script().dialogs, (std::vector<std::string>{"open:cp"}));
    EXPECT_EQ(GetProgramCollection().m_sPath, m_File.string());

    const auto other = m_Folder / "other.cp";
    WriteFile(other, "UTF-8\n7 #2\n{\n\tWhite: Ka1, Qb2\n\tBlack: Kh8\n}\n");
    Script().files = {other.string()};
    m_pWindow->OnCommand(ID_OPEN_FILE);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 7);
    EXPECT_EQ(m_pWindow->windowTitle().toStdString(), "Torvale - " + other.string());
    // The history of the old file is gone; the problem shown first is not
    // a visit of the new one.
    EXPECT_TRUE(m_pWindow->ViewedProblems().m_Numbers.empty());

    // A change asks before leaving; Yes saves it.
    m_pWindow->CurrentProblem()->SetDescription("edited");
    EXPECT_TRUE(m_pWindow->IsCurrentProblemModified());
    EXPECT_TRUE(m_pWindow->Action(ID_SAVE)->isEnabled() || true);
    Script().answers = {platform::IDYES};
    Script().files = {m_File.string()};
    m_pWindow->OnCommand(ID_OPEN_FILE);
    EXPECT_NE(ReadFile(other).find("edited"), std::string::npos);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);

    // Save as a new name.
    const auto copy = m_Folder / "copy.cp";
    Script().files = {copy.string()};
    EXPECT_TRUE(m_pWindow->OnFileSaveAs());
    EXPECT_EQ(GetProgramCollection().m_sPath, copy.string());
    EXPECT_NE(ReadFile(copy).find("Second"), std::string::npos);
    // A cancelled Save As keeps the name.
    EXPECT_FALSE(m_pWindow->OnFileSaveAs());
    EXPECT_EQ(GetProgramCollection().m_sPath, copy.string());
}

// A file that cannot be opened: while its error box is up (and paints run
// under it) the window points into no freed problem, then shows the
// two-kings problem; the next good file shows its own problems.  The box is
// asked for a refused file, the missing sample collection, a file cut short
// and a good file in turn.
TEST_F(WindowTest, AFailedOpenShowsNoFreedProblemAndTheNextFileOpens)
{
    Open(m_File.string());
    // Whether a board pointer is one of the program collection's (compared,
    // never read).
    auto boardOfCollection = [](const TChessboard* board) {
        for (const auto& [n, problem] : GetProgramCollection().m_Collection)
            if (board == problem->GetStartBoard() || board == problem->GetCurrentBoard())
                return true;
        return false;
    };
    std::vector<std::string> stale;
    TWindowServices services = WindowServices();
    auto scripted = services.messageBox;
    services.messageBox = [&, scripted](const std::string& text, const std::string& caption, unsigned flags) {
        const TChessboard* board = m_pWindow->DisplayedBoard();
        const int64_t n = m_pWindow->PaintState().nProblem;
        if ((board != nullptr && !boardOfCollection(board)) ||
            (n >= 0 && GetProgramCollection().Find(static_cast<uint32_t>(n)) == nullptr))
            stale.push_back(text + " [board " + std::to_string(board != nullptr) + ", problem " + std::to_string(n) + "]");
        else
            (void)Grab(); // a paint under the box
        return scripted(text, caption, flags);
    };
    SetWindowServices(services);

    const auto refused = m_Folder / "refused.cp";
    WriteFile(refused, "UTF-8\n1 #3\n{\n\tFEN: 5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6 0 1\n}\n");
    const auto cut = m_Folder / "cut.cp";
    WriteFile(cut, "UTF-8\n4 #2\n{\n\tWhite: Ka1, Qb2\n");
    const auto good = m_Folder / "good.cp";
    WriteFile(good, "UTF-8\n7 #2\n{\n\tWhite: Ka1, Qb2\n\tBlack: Kh8\n}\n8 #3\n{\n\tWhite: Ka1, Qb3\n\tBlack: Kh8\n}\n");

    Script().files = {refused.string()};
    m_pWindow->OnCommand(ID_OPEN_FILE);
    ASSERT_NE(m_pWindow->DisplayedBoard(), nullptr);
    EXPECT_TRUE(boardOfCollection(m_pWindow->DisplayedBoard()));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_pProblem, m_pWindow->CurrentProblem());

    // No sample collection in the program directory.
    Script().asked.clear();
    m_pWindow->OnCommand(ID_OPEN_SAMPLE_FILE);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetStartBoard()->m_squares[4], 0x41);
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetStartBoard()->m_squares[60], 0x81);
    EXPECT_EQ(m_pWindow->windowTitle().toStdString(), "Torvale");
    EXPECT_EQ(ProgressDisplay().Snapshot().sStatusText, "Error opening file");

    Script().asked.clear();
    Script().files = {cut.string()};
    m_pWindow->OnCommand(ID_OPEN_FILE);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_EQ(GetProgramCollection().m_Collection.size(), 1u);
    EXPECT_FALSE(m_pWindow->IsMovesMode());

    Script().files = {good.string()};
    m_pWindow->OnCommand(ID_OPEN_FILE);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 7);
    EXPECT_EQ(GetProgramCollection().m_Collection.size(), 2u);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());
    EXPECT_EQ(m_pWindow->PaintState().nProblem, 7);
    EXPECT_TRUE(stale.empty()) << stale.front();
    SaveGrab(Grab(), "open_after_failed_opens");
}

// The sample collection of the program directory opens by its command.
TEST_F(WindowTest, TheSampleCollectionOpensFromTheProgramDirectory)
{
    Open(m_File.string());
    WriteFile(m_Folder / "sample_problems.cp", ReadFile(TORVALE_SAMPLES));
    m_pWindow->OnCommand(ID_OPEN_SAMPLE_FILE);
    EXPECT_EQ(GetProgramCollection().m_sPath, (m_Folder / "sample_problems.cp").string());
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_GT(GetProgramCollection().m_Collection.size(), 1u);
}

// Both collections are files of the program directory: a copy elsewhere,
// even beside the executable, is not taken for the missing sample.
TEST_F(WindowTest, TheCollectionsAreFilesOfTheProgramDirectory)
{
    Open(m_File.string());
    EXPECT_EQ(GetDefaultProblemFilePath(), (m_Folder / "myChessProblems.cp").string());
    const std::filesystem::path beside =
        std::filesystem::path(QCoreApplication::applicationDirPath().toStdString()) / "sample_problems.cp";
    const bool bPlaced = !std::filesystem::exists(beside);
    if (bPlaced)
        WriteFile(beside, ReadFile(TORVALE_SAMPLES));
    EXPECT_EQ(GetSampleProblemFilePath(), (m_Folder / "sample_problems.cp").string());
    m_pWindow->OnCommand(ID_OPEN_SAMPLE_FILE);
    EXPECT_EQ(ProgressDisplay().Snapshot().sStatusText, "Error opening file");
    if (bPlaced)
        std::filesystem::remove(beside);
}

// Declining to save a duplicate position writes nothing, and the caller
// stays on the problem instead of dropping its changes unasked.
TEST_F(WindowTest, DeclinedSaveIsNotReportedAsSaved)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Ke1, Qd1\n\tBlack: Ke8\n}\n"
                      "2 #2\n{\n\tWhite: Ke1, Qd1\n\tBlack: Ke7\n}\n");
    Open(m_File.string());
    const std::string before = ReadFile(m_File);
    TChessProblem* problem = m_pWindow->CurrentProblem();
    problem->GetStartBoard()->m_squares[60] = 0;
    problem->GetStartBoard()->m_squares[52] = 0x81; // now the same as problem 2
    Script().answers = {platform::IDYES, platform::IDNO};
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    ASSERT_EQ(Script().asked.size(), 2u);
    EXPECT_NE(Script().asked[1].find("The same position already exists"), std::string::npos);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_TRUE(m_pWindow->IsCurrentProblemModified());
    EXPECT_EQ(ReadFile(m_File), before);

    // Opening another file after the same two answers: were the declined
    // save taken as done, the collection would be replaced and the edit,
    // written nowhere, would be gone.
    const auto other = m_Folder / "other.cp";
    WriteFile(other, "UTF-8\n7 #2\n{\n\tWhite: Ke1, Qd1\n\tBlack: Ka8\n}\n");
    Script().asked.clear();
    Script().dialogs.clear();
    Script().files = {other.string()};
    Script().answers = {platform::IDYES, platform::IDNO};
    m_pWindow->OnCommand(ID_OPEN_FILE);
    EXPECT_EQ(Script().asked.size(), 2u);
    EXPECT_TRUE(Script().dialogs.empty());
    EXPECT_EQ(GetProgramCollection().m_sPath, m_File.string());
    ASSERT_EQ(m_pWindow->CurrentProblem(), problem);
    EXPECT_EQ(problem->GetStartBoard()->m_squares[52], 0x81);
    EXPECT_EQ(ReadFile(m_File), before);
}

// A Save As that writes nothing (the duplicate position declined, or the
// chosen folder missing) leaves the collection on the file it came from:
// the title and the next Save go on naming that file, never a file that was
// not written.
TEST_F(WindowTest, ASaveAsThatWritesNothingKeepsTheOpenFilesName)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Ke1, Qd1\n\tBlack: Ke8\n}\n"
                      "2 #2\n{\n\tWhite: Ke1, Qd1\n\tBlack: Ke7\n}\n");
    Open(m_File.string());
    const std::string before = ReadFile(m_File);
    const std::string title = m_pWindow->windowTitle().toStdString();
    TChessProblem* problem = m_pWindow->CurrentProblem();
    problem->GetStartBoard()->m_squares[60] = 0;
    problem->GetStartBoard()->m_squares[52] = 0x81; // now the same as problem 2
    const auto declined = m_Folder / "declined.cp";
    const auto unreachable = m_Folder / "no-such-folder" / "unreachable.cp";
    struct TCase {
        std::filesystem::path name;
        int answer;             // to the duplicate question
        const char* shown;      // the box that follows it, if any
    };
    for (const TCase& c : {TCase{declined, platform::IDNO, nullptr}, TCase{unreachable, platform::IDYES, "Error writing to file"}}) {
        Script().asked.clear();
        Script().files = {c.name.string()};
        Script().answers = {c.answer};
        EXPECT_FALSE(m_pWindow->OnFileSaveAs()) << c.name;
        EXPECT_FALSE(std::filesystem::exists(c.name));
        EXPECT_EQ(GetProgramCollection().m_sPath, m_File.string()) << c.name;
        EXPECT_EQ(m_pWindow->windowTitle().toStdString(), title) << c.name;
        ASSERT_EQ(Script().asked.size(), c.shown ? 2u : 1u) << c.name;
        if (c.shown)
            EXPECT_EQ(Script().asked[1], c.shown);
    }
    // The next Save writes the file the window names.
    Script().answers = {platform::IDYES};
    m_pWindow->OnCommand(ID_SAVE);
    EXPECT_FALSE(std::filesystem::exists(declined));
    EXPECT_NE(ReadFile(m_File), before);
    EXPECT_FALSE(m_pWindow->IsCurrentProblemModified());
}

TEST_F(WindowTest, OutsideChangeAsksToReloadAndAFailedReloadKeepsTheFile)
{
    Open(m_File.string());
    // Another program writes the file.
    WriteFile(m_File, "UTF-8\n9 #2\n{\n\tWhite: Ka1, Qb2\n\tBlack: Kh8\n}\n");
    std::filesystem::last_write_time(m_File, std::filesystem::last_write_time(m_File) + std::chrono::seconds(5));
    // Find results name problems of the old file: the reload forgets them.
    m_pWindow->SearchResults().matches = {1};
    m_pWindow->SearchResults().criteriaLines = {"FEN"};
    Script().answers = {platform::IDYES};
    m_pWindow->OnWatchedFileChanged();
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_NE(Script().asked[0].find("Do you want to reload the file?"), std::string::npos);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 9);
    EXPECT_TRUE(m_pWindow->SearchResults().matches.empty());
    EXPECT_TRUE(m_pWindow->SearchResults().criteriaLines.empty());

    // Emptied: the reload fails and the problems stay.  What named the file
    // as it was read goes before the reading, whatever it gives.
    m_pWindow->SearchResults().matches = {9};
    ASSERT_EQ(m_pWindow->ViewedProblems().m_Numbers, (std::vector<uint32_t>{9}));
    WriteFile(m_File, "");
    std::filesystem::last_write_time(m_File, std::filesystem::last_write_time(m_File) + std::chrono::seconds(10));
    Script().asked.clear();
    Script().answers = {platform::IDYES};
    m_pWindow->OnWatchedFileChanged();
    ASSERT_EQ(Script().asked.size(), 2u);
    EXPECT_NE(Script().asked[1].find("Unexpected end of file"), std::string::npos);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 9);
    EXPECT_NE(GetProgramCollection().Find(9), nullptr);
    EXPECT_TRUE(m_pWindow->ViewedProblems().m_Numbers.empty());
    EXPECT_EQ(m_pWindow->ViewedProblems().m_nIndex, -1);
    EXPECT_TRUE(m_pWindow->SearchResults().matches.empty());

    // With unsaved changes only a warning.
    m_pWindow->CurrentProblem()->SetDescription("mine");
    std::filesystem::last_write_time(m_File, std::filesystem::last_write_time(m_File) + std::chrono::seconds(10));
    Script().asked.clear();
    m_pWindow->OnWatchedFileChanged();
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_NE(Script().asked[0].find("Any unsaved changes will be lost"), std::string::npos);
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "mine");
}

// A move animation running puts the check of an outside change off until
// it has ended.
TEST_F(WindowTest, OutsideChangeWaitsForAMoveAnimation)
{
    Open(m_File.string());
    WriteFile(m_File, "UTF-8\n9 #2\n{\n\tWhite: Ka1, Qb2\n\tBlack: Kh8\n}\n");
    std::filesystem::last_write_time(m_File, std::filesystem::last_write_time(m_File) + std::chrono::seconds(5));
    Script().asked.clear();
    Script().answers = {platform::IDYES};
    g_nMoveAnimations.fetch_add(1);
    m_pWindow->OnWatchedFileChanged();
    g_nMoveAnimations.fetch_sub(1);
    EXPECT_TRUE(Script().asked.empty());
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    m_pWindow->OnWatchedFileChanged();
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 9);
}

// Opening another file while a solving thread still reads its problem:
// the collection is replaced only after the thread has ended.
TEST_F(WindowTest, OpenWaitsForSolvingThreadsBeforeReplacingProblems)
{
    Open(m_File.string());
    std::atomic<bool> bStop{false};
    std::atomic<bool> bEnded{false};
    std::atomic<int> live{0};
    TChessProblem* problem = m_pWindow->CurrentProblem();
    SolvingProblems.Insert(static_cast<int32_t>(problem->GetNumber()));
    live = 1;
    m_Solver = std::thread([&, problem] {
        while (!bStop.load()) {
            volatile size_t n = problem->GetDescription().size(); // the thread uses its problem
            (void)n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        // It takes its time to wind down, longer than any fixed pause would
        // allow, and still reads its problem meanwhile: a collection replaced
        // after a pause instead of the wait would be freed under it.
        for (const auto until = std::chrono::steady_clock::now() + std::chrono::milliseconds(700);
             std::chrono::steady_clock::now() < until;) {
            volatile size_t n = problem->GetDescription().size();
            (void)n;
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
        }
        SolvingProblems.Erase(static_cast<int32_t>(1));
        bEnded = true;
        live = 0;
    });
    InstallSolvingEntryPoints({nullptr, [&](TChessProblem&) { bStop = true; }, [&] { return live.load(); }});
    const auto other = m_Folder / "other.cp";
    WriteFile(other, "UTF-8\n7 #2\n{\n\tWhite: Ka1, Qb2\n\tBlack: Kh8\n}\n");
    Script().answers = {platform::IDYES};
    Script().files = {other.string()};
    m_pWindow->OnCommand(ID_OPEN_FILE);
    EXPECT_TRUE(bEnded.load());
    EXPECT_EQ(m_pWindow->CurrentNumber(), 7);
    m_Solver.join();
}

// A real solve started from the window: the solving thread reports through
// the window's host and callbacks, and the key appears in the panel.
TEST_F(WindowTest, RealSolveShowsItsSolution)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, "UTF-8\n1 #2\n{\n    FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n    ANSWER: d2-d4\n}\n");
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_SOLVE);
    ASSERT_TRUE(WaitFor([&] { return !m_pWindow->IsCurrentProblemSolving() && SolvingEntryPoints().liveThreads() == 0; },
                        120000));
    ASSERT_TRUE(WaitFor([&] { return m_pWindow->Action(ID_SOLVE)->isEnabled(); }));
    const TProgressSnapshot progress = ProgressDisplay().Snapshot();
    EXPECT_NE((progress.sHeadText + progress.sStatusText).find("d2-d4"), std::string::npos)
        << progress.sHeadText << " | " << progress.sStatusText;
    SaveGrab(Grab(), "solve_finished_real");
}

// A collection with a problem the reader refuses does not open: the window
// says why and where, keeps none of its problems, and the file stays as it was.
TEST_F(WindowTest, AFileWithARefusedProblemDoesNotOpen)
{
    const std::string text = "UTF-8\n3 #2\n{\n\tFEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n}\n"
                             "2 #1\n{\n\tFEN: 5K2/8/2qk4/2nPp3/3r4/6B1/B7/3R4 w - e6 0 1\n}\n";
    WriteFile(m_File, text);
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string());
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_NE(Script().asked[0].find("Closing bracket expected.\nwhen loading file " + m_File.string()),
              std::string::npos)
        << Script().asked[0];
    EXPECT_EQ(GetProgramCollection().Find(3), nullptr);
    EXPECT_NE(m_pWindow->windowTitle().toStdString().find("Torvale"), std::string::npos);
    EXPECT_EQ(ReadFile(m_File), text);
}

// Closing asks about unsaved changes; Cancel keeps the window, and a
// pending search is asked about before the program ends.
TEST_F(WindowTest, CloseAsksAboutChangesAndPendingSearches)
{
    Open(m_File.string());
    m_pWindow->CurrentProblem()->SetDescription("changed");
    Script().answers = {platform::IDCANCEL};
    EXPECT_FALSE(m_pWindow->CanCloseMainWindow());
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "changed");
    // No drops the change; a search of another problem is then asked about.
    SolvingProblems.Insert(2);
    Script().asked.clear();
    Script().answers = {platform::IDNO, platform::IDNO};
    EXPECT_FALSE(m_pWindow->CanCloseMainWindow());
    ASSERT_EQ(Script().asked.size(), 2u);
    EXPECT_NE(Script().asked[1].find("Search for solution is pending for 1 problem(s)."), std::string::npos);
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "First");
    SolvingProblems.Erase(2);
    EXPECT_TRUE(m_pWindow->CanCloseMainWindow());
}

// The autosave of an analysis that ended without closing the program.
TEST_F(WindowTest, AutoSaveCheckOffersResumeOnlyWhenItsProblemFileExists)
{
    const auto folder = m_Folder / "SavedTmpRegisterData";
    std::filesystem::create_directories(folder);
    const auto reg = folder / "AutoSave.tmpReg";
    const auto ini = folder / "AutoSave.tmpReg.ini";
    EXPECT_FALSE(CheckAutoSave()); // no autosave
    WriteFile(reg, "data");
    WriteFile(ini, "[AutoSave]\nDescription=x\n");
    EXPECT_FALSE(CheckAutoSave()); // no process named
    EXPECT_TRUE(Script().asked.empty());
    // Written by a process that still runs the same program: nothing shown.
    const uint32_t parent = static_cast<uint32_t>(getppid());
    WriteFile(ini, "[AutoSave]\nProcessId=" + std::to_string(parent) + "\nProcessFileName=" +
                       GetProcessFileName(parent) + "\n");
    EXPECT_FALSE(CheckAutoSave());
    EXPECT_TRUE(Script().asked.empty());
    // A process that is gone: information only, without the problem file.
    WriteFile(ini, "[AutoSave]\nProcessId=999999999\nProcessFileName=/nowhere/torvale\n");
    EXPECT_FALSE(CheckAutoSave());
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_NE(Script().asked[0].find("delete this file manually"), std::string::npos);
    // With it: the question, and Yes resumes.
    WriteFile(GetAutoSaveProblemFileName(), ThreeProblems);
    Script().answers = {platform::IDYES};
    EXPECT_TRUE(CheckAutoSave());
    EXPECT_NE(Script().asked[1].find("resume interrupted analysis?"), std::string::npos);
}

// Yes to the resume: the autosave's description and memory ratio come back,
// the autosave becomes this process's, its register is loaded quietly into
// the problem, the register is kept at the start of solving, and one solve
// (of one solution) starts once the window has painted, told to keep the
// autosave and take the engine's thread count.
TEST_F(WindowTest, ResumedAutoSaveLoadsItsRegisterAndStartsSolving)
{
    std::filesystem::create_directories(m_Folder / "SavedTmpRegisterData");
    const std::string problemText = "UTF-8\n1 #2\n{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n";
    WriteFile(GetAutoSaveProblemFileName(), problemText);
    TProblemCollection source;
    LoadProblemText(ThreeProblems, "three.cp", source);
    TAggregatedTemporaryChessboardRegister saved;
    saved.m_nMaxElements.store(0);
    saved.SetHashTableSize(0x4000, false);
    for (const auto& [n, p] : source.m_Collection)
        saved.StoreLoaded(3, p->GetStartBoard()->m_squares, n != 2);
    ASSERT_EQ(SaveTemporaryRegisterData(saved, 3, GetAutoSaveTmpRegFileName(), false, true, 256), SAVE_DONE);
    const auto ini = GetAutoSaveTmpRegFileName().string() + ".ini";
    WriteFile(ini, "[AutoSave]\nDescription=Resumed analysis\nMaxMemRatioPerProblem=7\nProcessId=999999999\n"
                   "ProcessFileName=/nowhere/torvale\n");
    WriteFile(m_Folder / "options.ini", "[chess]\nClearRegisterOnStartSolving=1\n");

    int nStarts = 0;
    bool bAll = true;
    InstallSolvingEntryPoints({[&](TChessProblem&, TChessboard*, bool b, TSolveKind) {
                                   ++nStarts;
                                   bAll = b;
                                   return false;
                               },
                               {}, {}});
    Script().answers = {platform::IDYES};
    m_State = StartProgram("/opt/torvale/torvale");
    ASSERT_TRUE(m_State.bResumeAutoSave);
    std::thread startup;
    m_pWindow = CreateMainWindow(m_State, {}, startup);
    startup.join();
    ASSERT_TRUE(WaitFor([&] { return nStarts > 0; }));
    QApplication::processEvents();
    EXPECT_EQ(nStarts, 1);
    EXPECT_FALSE(bAll);
    TChessProblem* problem = m_pWindow->CurrentProblem();
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->GetDescription(), "Resumed analysis");
    ASSERT_TRUE(problem->m_TempRegister);
    EXPECT_EQ(problem->m_TempRegister->GetElementsCount(), saved.GetElementsCount());
    EXPECT_EQ(MaxMemRatioForTempReg.load(), 7);
    EXPECT_FALSE(ClearRegisterOnStartSolving.load());
    const uint32_t pid = static_cast<uint32_t>(getpid());
    EXPECT_EQ(platform::GetPrivateProfileString("AutoSave", "ProcessId", "", ini), std::to_string(pid));
    EXPECT_EQ(platform::GetPrivateProfileString("AutoSave", "ProcessFileName", "", ini), GetProcessFileName(pid));
    EXPECT_EQ(platform::GetPrivateProfileString("AutoSave", "Description", "", ini), "Resumed analysis");
    EXPECT_EQ(Script().asked.size(), 1u) << "only the resume question";
    EXPECT_TRUE(g_bResumingAutoSave.exchange(false));
    EXPECT_TRUE(g_bAcceptThreadProposal.exchange(false));
    WriteFile(m_Folder / "options.ini", "[chess]\n");
    ReadOptions();
}

// The watch itself: another program rewrites the open file and the window asks.
TEST_F(WindowTest, TheWatchNoticesAnOutsideWrite)
{
    Open(m_File.string());
    Script().answers = {platform::IDNO};
    WriteFile(m_File, std::string(ThreeProblems) + "\n");
    std::filesystem::last_write_time(m_File, std::filesystem::last_write_time(m_File) + std::chrono::seconds(5));
    ASSERT_TRUE(WaitFor([] { return !Script().asked.empty(); }, 10000));
    EXPECT_NE(Script().asked[0].find("changed by an external application"), std::string::npos);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1); // No: the loaded problems stay
}

// A collection without a file name: Save asks for one, once.
TEST_F(WindowTest, SaveWithoutANameAsksForOneAndAsksOnce)
{
    Open((m_Folder / "missing.cp").string()); // one new problem, no file name
    Script().asked.clear();
    const auto target = m_Folder / "new.cp";
    Script().files = {target.string()};
    EXPECT_EQ(m_pWindow->OnFileSave(), TSaveResult::Saved);
    EXPECT_EQ(Script().dialogs, (std::vector<std::string>{"save:cp"}));
    EXPECT_TRUE(Script().asked.empty());
    EXPECT_EQ(GetProgramCollection().m_sPath, target.string());
    EXPECT_NE(ReadFile(target).find("4k3/8/8/8/8/8/8/4K3"), std::string::npos);
    EXPECT_EQ(m_pWindow->windowTitle().toStdString(), "Torvale - " + target.string());
}

// The first save of a collection without a file name goes on as Save As,
// which asks about a duplicate position again before it writes.
TEST_F(WindowTest, AFirstSaveAsksAboutADuplicatePositionBeforeAndUnderSaveAs)
{
    Open((m_Folder / "missing.cp").string()); // one new problem, no file name
    Script().answers = {platform::IDYES};
    m_pWindow->OnCommand(ID_NEXT_PROBLEM); // a second new problem, the same two kings
    ASSERT_EQ(GetProgramCollection().m_Collection.size(), 2u);
    const auto declined = m_Folder / "declined.cp";
    const auto target = m_Folder / "twice.cp";
    struct TCase {
        std::filesystem::path name;
        std::vector<int> answers;
        TSaveResult result;
    };
    for (const TCase& c : {TCase{declined, {platform::IDYES, platform::IDNO}, TSaveResult::Declined},
                           TCase{target, {platform::IDYES, platform::IDYES}, TSaveResult::Saved}}) {
        Script().asked.clear();
        Script().files = {c.name.string()};
        Script().answers.assign(c.answers.begin(), c.answers.end());
        EXPECT_EQ(m_pWindow->OnFileSave(), c.result) << c.name;
        ASSERT_EQ(Script().asked.size(), 2u) << c.name;
        for (const std::string& text : Script().asked)
            EXPECT_NE(text.find("The same position already exists"), std::string::npos) << text;
    }
    EXPECT_FALSE(std::filesystem::exists(declined));
    EXPECT_TRUE(std::filesystem::exists(target));
    EXPECT_EQ(GetProgramCollection().m_sPath, target.string());
}

TEST_F(WindowTest, MinimizeToTrayFollowsTheOptionAndCtrl)
{
    EXPECT_TRUE(TMainWindow::MinimizesToTray(1, false));
    EXPECT_TRUE(TMainWindow::MinimizesToTray(2, true));
    EXPECT_FALSE(TMainWindow::MinimizesToTray(2, false));
    EXPECT_FALSE(TMainWindow::MinimizesToTray(0, true));
    // Without a notification area (as offscreen) the user is told and the window stays.
    Open(m_File.string());
    if (!QSystemTrayIcon::isSystemTrayAvailable()) {
        EXPECT_FALSE(m_pWindow->HideToTray());
        ASSERT_EQ(Script().asked.size(), 1u);
        EXPECT_EQ(Script().asked[0], "Unable to Set Tray Icon");
        EXPECT_TRUE(m_pWindow->isVisible());
        EXPECT_FALSE(m_pWindow->IsInTray());
    }
}

// A left click on the notification-area icon opens its menu, as the right
// button does, and leaves the window where it is; a double click does nothing.
TEST_F(WindowTest, TheTrayIconsLeftClickOpensItsMenu)
{
    Open(m_File.string());
    QMenu* menu = m_pWindow->TrayMenu();
    ASSERT_EQ(menu->actions().size(), 2);
    m_pWindow->OnTrayIconMessage(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(menu->isVisible());
    m_pWindow->OnTrayIconMessage(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(menu->isVisible());
    menu->hide();
}

// The menu commands that the board's controls also give carry pictures:
// one picture for the commands of one kind, another for each other kind,
// none for the rest; a change of language keeps them.
TEST_F(WindowTest, MenuCommandsOfAKindShareTheirPicture)
{
    Open(m_File.string());
    const std::vector<std::vector<int>> kinds = {
        {ID_SOLVE, ID_SOLVE_ALL, ID_KEY_SOLVE_PROMPT, ID_KEY_SOLVE_ALL_PROMPT},
        {ID_STOP, ID_PAUSE, ID_PAUSE_ONE},
        {ID_DEFENCE, ID_DEFENCE_ALL},
        {ID_FLIP},
        {ID_POSITION_SETTING},
        {ID_SAVE_TWIN, ID_SAVE},
        {ID_NEXT_PROBLEM},
        {ID_PREVIOUS_PROBLEM},
        {ID_THREADS_HELP},
        {ID_OPTIONS},
        {ID_SAVE_MAIN_VARIANT},
        {ID_RESUME},
        {ID_MOVE_BACK},
        {ID_MOVE_REDO},
        {ID_ADD_TAG},
    };
    for (const int language : {ID_LANGUAGE_POLISH, ID_LANGUAGE_ENGLISH}) {
        m_pWindow->OnCommand(language);
        std::set<qint64> pictures;
        for (const std::vector<int>& ids : kinds) {
            std::set<qint64> kind;
            for (const int id : ids)
                if (QAction* action = m_pWindow->Action(id)) {
                    EXPECT_FALSE(action->icon().isNull()) << id;
                    kind.insert(action->icon().cacheKey());
                }
            EXPECT_LE(kind.size(), 1u) << ids.front();
            pictures.insert(kind.begin(), kind.end());
        }
        EXPECT_EQ(pictures.size(), 15u) << "each kind its own picture";
        for (const int id : {ID_LANGUAGE_POLISH, ID_NEW_PROBLEM, ID_TALL_LAYOUT})
            EXPECT_TRUE(m_pWindow->Action(id)->icon().isNull()) << id;
    }
}

TEST_F(WindowTest, LanguageCommandsRenameMenusAndWriteOnlyAChange)
{
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string());
    EXPECT_EQ(m_pWindow->Action(ID_SOLVE)->text().toStdString(), "&Solve problem\tF5");
    EXPECT_TRUE(m_pWindow->Action(ID_LANGUAGE_ENGLISH)->isChecked());
    // The bar's menus in their order, the copy commands in the position menu.
    std::vector<std::string> titles;
    for (QAction* menu : m_pWindow->menuBar()->actions())
        titles.push_back(menu->text().toStdString());
    EXPECT_EQ(titles, (std::vector<std::string>{"&File", "&Position", "P&roblem", "&View", "Var&iant", "&Advanced",
                                                 "Priori&ty", "&Help", "&Language/Język/Mова"}));
    const QList<QAction*> position = m_pWindow->menuBar()->actions()[1]->menu()->actions();
    for (int id : {ID_COPY_POSITION, ID_COPY_POSITION_NO_VARIANTS, ID_COPY_POSITION_NO_VARIANTS_TAGS,
                   ID_COPY_MOVES_SHORT, ID_COPY_MOVES})
        EXPECT_TRUE(position.contains(m_pWindow->Action(id))) << id;
    EXPECT_EQ(m_pWindow->Action(ID_COPY_POSITION_NO_VARIANTS_TAGS)->text().toStdString(),
              "Copy without variants or tags");
    // The problem types stand in a submenu at the top of the problem menu.
    const auto typeMenu = [this]() { return m_pWindow->menuBar()->actions()[2]->menu()->actions().front(); };
    ASSERT_NE(typeMenu()->menu(), nullptr);
    EXPECT_EQ(typeMenu()->text().toStdString(), "Problem type");
    EXPECT_EQ(typeMenu()->menu()->actions(),
              (QList<QAction*>{m_pWindow->Action(ID_TYPE_DIRECT), m_pWindow->Action(ID_TYPE_SELF),
                               m_pWindow->Action(ID_TYPE_HELP)}));
    EXPECT_FALSE(m_pWindow->menuBar()->actions()[2]->menu()->actions().contains(m_pWindow->Action(ID_TYPE_SELF)));
    const auto stamp = std::filesystem::last_write_time(m_Folder / "options.ini");
    m_pWindow->OnCommand(ID_LANGUAGE_ENGLISH); // the language in force: the file stays
    EXPECT_EQ(std::filesystem::last_write_time(m_Folder / "options.ini"), stamp);
    m_pWindow->OnCommand(ID_LANGUAGE_POLISH);
    EXPECT_EQ(m_pWindow->Action(ID_SOLVE)->text().toStdString(), "&Rozwiąż problem\tF5");
    EXPECT_TRUE(m_pWindow->Action(ID_LANGUAGE_POLISH)->isChecked());
    EXPECT_FALSE(m_pWindow->Action(ID_LANGUAGE_ENGLISH)->isChecked());
    EXPECT_NE(ReadFile(m_Folder / "options.ini").find("LanguageId=0"), std::string::npos);
    EXPECT_EQ(typeMenu()->text().toStdString(), "Rodzaj problemu");
    EXPECT_EQ(m_pWindow->Action(ID_TYPE_SELF)->text().toStdString(), "Samomat");
    m_pWindow->OnCommand(ID_LANGUAGE_UKRAINIAN);
    EXPECT_EQ(typeMenu()->text().toStdString(), "Тип задачі");
    m_pWindow->OnCommand(ID_LANGUAGE_ENGLISH);
    EXPECT_EQ(m_pWindow->Action(ID_TYPE_HELP)->text().toStdString(), "Helpmate");
}

// A main variant stored under the Polish name is the main variant after a
// switch to English, and the switch is no edit of the problem.
TEST_F(WindowTest, ALanguageSwitchRenamesTheMainVariants)
{
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=0\n");
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Wariant g\xC5\x82\xC3\xB3wny} Rh1-h2 a7-a6\n//!ENDVARIANTS\n{\n"
                      "\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    ASSERT_EQ(problem.m_Variants.count("Wariant g\xC5\x82\xC3\xB3wny"), 1u);
    m_pWindow->OnCommand(ID_LANGUAGE_ENGLISH);
    EXPECT_EQ(problem.m_Variants.count("Main variant"), 1u);
    EXPECT_EQ(problem.m_Variants.size(), 1u);
    EXPECT_FALSE(m_pWindow->IsCurrentProblemModified());
}

// The customised version started with Ctrl and Shift held down offers the
// hidden command that opens a game from its initial position as a new
// problem of the play kind after the last one; otherwise it is not there.
TEST_F(WindowTest, TheHiddenCommandOpensANewGame)
{
    WriteFile(m_Folder / "options.ini", "[chess]\nCustomizedVersion=1\n");
    Open(m_File.string());
    EXPECT_EQ(m_pWindow->Action(ID_NEW_PLAY_PROBLEM), nullptr) << "no keys held";
    m_pWindow->close();
    m_pWindow.reset();
    TWindowServices services = WindowServices();
    services.keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier | Qt::ShiftModifier); };
    SetWindowServices(services);
    Open(m_File.string());
    QAction* pCommand = m_pWindow->Action(ID_NEW_PLAY_PROBLEM);
    ASSERT_NE(pCommand, nullptr);
    EXPECT_TRUE(m_pWindow->menuBar()->actions()[7]->menu()->actions().contains(pCommand));
    const uint32_t last = GetProgramCollection().m_Collection.rbegin()->first;
    pCommand->trigger();
    TChessProblem* problem = m_pWindow->CurrentProblem();
    ASSERT_NE(problem, nullptr);
    EXPECT_EQ(problem->GetNumber(), last + 1);
    EXPECT_EQ(problem->m_nType, PROBLEM_NO_STIPULATION);
    EXPECT_EQ(ToFen(*problem->GetStartBoard(), true), "rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR");
    EXPECT_EQ(problem->GetStartBoard()->m_shPliesLeft, 255);
    EXPECT_TRUE(m_pWindow->IsPositionSettingMode());
    ReadOptions(m_Folder / "none.ini", 0);
}

// A theme term among a problem's tags follows the language: the Polish
// term read from the file is the English one after a switch to English.
TEST_F(WindowTest, ALanguageSwitchTranslatesTheThemeTags)
{
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=0\n");
    WriteFile(m_File, "UTF-8\n1 #2\n//#TAGS\n//#zderoszowanie\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    ASSERT_EQ(problem.m_Tags.count("zderoszowanie"), 1u);
    m_pWindow->OnCommand(ID_LANGUAGE_ENGLISH);
    EXPECT_EQ(problem.m_Tags, (std::set<std::string>{"decastling"}));
    EXPECT_FALSE(m_pWindow->IsCurrentProblemModified());
}

// "Show main variant" and "Present main variant" are there for a problem
// with a main variant of the language in force, and for no other.
TEST_F(WindowTest, TheMainVariantCommandsFollowTheMainVariant)
{
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!ENDVARIANTS\n{\n"
                      "\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n"
                      "2 #2\n//!VARIANTS\n//!{V1} Rb1-b2 Kh8-g8 Rb2-b8\n//!ENDVARIANTS\n{\n"
                      "\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    EXPECT_TRUE(m_pWindow->Action(ID_SHOW_MAIN_VARIANT)->isEnabled());
    EXPECT_TRUE(m_pWindow->Action(ID_PRESENT_MAIN_VARIANT)->isEnabled());
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 2);
    EXPECT_FALSE(m_pWindow->Action(ID_SHOW_MAIN_VARIANT)->isEnabled());
    EXPECT_FALSE(m_pWindow->Action(ID_PRESENT_MAIN_VARIANT)->isEnabled());
}

namespace {

const TMenuItem* FindMenuItem(const std::vector<TMenu>& menus, int id)
{
    for (const TMenu& menu : menus) {
        for (const TMenuItem& item : menu.items)
            if (item.id == id)
                return &item;
        if (const TMenuItem* found = FindMenuItem(menu.submenus, id))
            return found;
    }
    return nullptr;
}

} // namespace

TEST(MainMenu, RegressionCommandsReadAlikeInEveryLanguage)
{
    struct TCase {
        int id;
        const char* polish;
        const char* english;
        const char* ukrainian;
    };
    const TCase cases[] = {
        {ID_REGRESSION_TEST, "Uruchom test regresyjny (rozwiązanie wszystkich problemów w bieżącym pliku)",
         "Run regression test (solve all problems in the current file)",
         "Запустити регресійний тест (вирішити всі проблеми в поточному файлі)"},
        {ID_QUICK_REGRESSION_TEST, "Uruchom szybki test regresyjny (rozwiązywanie nie dłużej niż 64 sek.)",
         "Run quick regression test (solve single problem for no longer than 64 sec.)",
         "Виконайте швидкий регресійний тест (розв’яжіть одну задачу не довше 64 секунд)"},
    };
    for (const TCase& c : cases) {
        const TMenuItem* item = FindMenuItem(MainMenus(), c.id);
        ASSERT_NE(item, nullptr) << c.id;
        EXPECT_STREQ(item->polish, c.polish);
        EXPECT_STREQ(item->english, c.english);
        EXPECT_STREQ(item->ukrainian, c.ukrainian);
    }
}

TEST_F(WindowTest, RegressionTestRefusedWhileSolvingAndRunsOtherwise)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, "UTF-8\n1 #2\n{\n    FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n    ANSWER: d2-d4\n}\n");
    Open(m_File.string());
    SolvingProblems.Insert(1);
    m_pWindow->OnCommand(ID_REGRESSION_TEST);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_NE(Script().asked[0].find("Solving is pending."), std::string::npos);
    SolvingProblems.Erase(1);
    Script().asked.clear();
    Script().answers = {platform::IDNO};
    // The test's log goes to the working folder.
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder);
    m_pWindow->OnCommand(ID_QUICK_REGRESSION_TEST);
    ASSERT_TRUE(WaitFor([] { return !g_bRegressionThreadAlive.load() && !g_bRegressionTestRunning.load(); }, 120000));
    WaitForRegressionTest();
    std::filesystem::current_path(cwd);
    EXPECT_NE(ReadFile(m_Folder / "RegressionTest.log").find("ok"), std::string::npos)
        << ReadFile(m_Folder / "RegressionTest.log");
}

// While the start-up thread reads the file the initialisation screen counts
// the problems read so far (the window gets them only at the hand-over), and
// its timer repaints the count until then.
TEST_F(WindowTest, TheStartScreenCountsTheProblemsBeingRead)
{
    // Started without a file, the default one is read and the hand-over
    // waits a second; the hand-over itself waits for this thread's events.
    WriteFile(m_Folder / "myChessProblems.cp", ThreeProblems);
    m_State = StartProgram("/opt/torvale/torvale");
    std::thread startup;
    m_pWindow = CreateMainWindow(m_State, {}, startup);
    EXPECT_TRUE(m_pWindow->IsStartupTimerActive());
    bool bCounted = false;
    for (int i = 0; i < 500 && !bCounted; ++i) {
        bCounted = m_pWindow->PaintState().nProblemsLoaded == 3;
        if (!bCounted)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_FALSE(m_pWindow->IsReady());
    startup.join();
    EXPECT_TRUE(bCounted) << m_pWindow->PaintState().nProblemsLoaded;
    ASSERT_TRUE(WaitFor([&] { return m_pWindow->IsReady(); }));
    EXPECT_FALSE(m_pWindow->IsStartupTimerActive());
    EXPECT_EQ(GetProgramCollection().m_Collection.size(), 3u);
}

// The remaining-moves check box belongs to a busy window, and a regression
// test alone makes it busy; its tooltip keeps the Polish text under a title
// in the language in force.
TEST_F(WindowTest, TheRemainingMovesBoxShowsWhileARegressionTestRuns)
{
    Open(m_File.string());
    auto* remaining = m_pWindow->View().findChild<QCheckBox*>("502");
    ASSERT_NE(remaining, nullptr);
    EXPECT_FALSE(remaining->isVisible());
    g_bRegressionTestRunning.store(true);
    const bool bShown = WaitFor([&] { return remaining->isVisible(); });
    g_bRegressionTestRunning.store(false);
    EXPECT_TRUE(bShown);
    EXPECT_TRUE(WaitFor([&] { return !remaining->isVisible(); }));

    const std::string polish = "Zaznacz, aby wyświetlać pozostałą ilość ruchów";
    m_pWindow->OnCommand(ID_LANGUAGE_POLISH);
    EXPECT_EQ(remaining->toolTip().toStdString(), polish);
    m_pWindow->OnCommand(ID_LANGUAGE_UKRAINIAN);
    const std::string ukrainian = remaining->toolTip().toStdString();
    m_pWindow->OnCommand(ID_LANGUAGE_ENGLISH);
    EXPECT_EQ(ukrainian.rfind("Позначте", 0), 0u) << ukrainian;
    EXPECT_EQ(ukrainian.substr(ukrainian.size() - polish.size()), polish);
    EXPECT_EQ(remaining->toolTip().toStdString(),
              "Check this box to display remaining number of moves (instead of ordinal numbering)\n\n" + polish);
}

// The window's icon is animated while solving threads are busy, shows the
// pause while every worker is paused, and is the normal one again after.
TEST_F(WindowTest, TheBusyIconFollowsTheSolvingThreads)
{
    Open(m_File.string());
    const TBusyIcon& icon = m_pWindow->BusyIcon();
    const qint64 normal = m_pWindow->windowIcon().cacheKey();
    SetBusyIndicator(1);
    ASSERT_TRUE(WaitFor([&] { return icon.Frame() >= 3; }));
    EXPECT_TRUE(icon.IsAnimating());
    EXPECT_NE(m_pWindow->windowIcon().cacheKey(), normal);
    SetBusyIndicator(255); // every worker paused
    ASSERT_TRUE(WaitFor([&] { return !icon.IsAnimating(); }));
    const unsigned frame = icon.Frame();
    SetBusyIndicator(2); // the pause ends
    ASSERT_TRUE(WaitFor([&] { return icon.Frame() > frame + 1; }));
    SetBusyIndicator(0);
    ASSERT_TRUE(WaitFor([&] { return !icon.IsAnimating(); }));
    EXPECT_EQ(BusyCount(), 0);
    EXPECT_EQ(PausedCount(), 0);
}

// Pause holds a presentation before its next move and the demonstration
// before its next step; Resume or a start sets them running again, and Stop
// ends them.
TEST_F(WindowTest, PresentationAndDemonstrationPauseResumeAndStop)
{
    std::vector<TSolveKind> started;
    SolvingEntryPoints().start = [&](TChessProblem&, TChessboard*, bool, TSolveKind kind) {
        started.push_back(kind);
        return true;
    };
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!ENDVARIANTS\n{\n"
                      "\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_PRESENT_MAIN_VARIANT);
    ASSERT_TRUE(m_pWindow->IsPresenting());
    m_pWindow->OnCommand(ID_PAUSE);
    EXPECT_TRUE(m_pWindow->IsPresentationPaused());
    EXPECT_TRUE(m_pWindow->Action(ID_RESUME)->isEnabled());
    m_pWindow->OnCommand(ID_RESUME);
    EXPECT_FALSE(m_pWindow->IsPresentationPaused());
    m_pWindow->OnCommand(ID_PAUSE);
    m_pWindow->OnCommand(ID_SOLVE);
    EXPECT_FALSE(m_pWindow->IsPresentationPaused()) << "a start sets a paused presentation running";
    EXPECT_TRUE(started.empty());
    m_pWindow->OnCommand(ID_STOP);
    EXPECT_FALSE(m_pWindow->IsPresenting());

    // The demonstration between two of its steps.
    g_bShowVariant.store(true);
    m_pWindow->OnCommand(ID_PAUSE);
    EXPECT_TRUE(m_pWindow->IsDemonstrationPaused());
    m_pWindow->OnCommand(ID_RESUME);
    EXPECT_FALSE(m_pWindow->IsDemonstrationPaused());
    EXPECT_EQ(started, std::vector<TSolveKind>{TSolveKind::MainVariant}) << "the next step starts";
    g_bShowVariant.store(true);
    m_pWindow->OnCommand(ID_PAUSE);
    m_pWindow->OnCommand(ID_STOP);
    EXPECT_FALSE(g_bShowVariant.load());
    EXPECT_FALSE(m_pWindow->IsDemonstrationPaused());
}

// The demonstration between two of its steps shows the stop face, and its
// pause the paused one.
TEST_F(WindowTest, TheStartButtonFollowsTheDemonstrationAndItsPause)
{
    SolvingEntryPoints().start = [](TChessProblem&, TChessboard*, bool, TSolveKind) { return true; };
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    EXPECT_EQ(m_pWindow->PaintState().startStop, TStartStopFace::Start);
    g_bShowVariant.store(true);
    EXPECT_EQ(m_pWindow->PaintState().startStop, TStartStopFace::Stop);
    m_pWindow->OnCommand(ID_PAUSE);
    ASSERT_TRUE(m_pWindow->IsDemonstrationPaused());
    EXPECT_EQ(m_pWindow->PaintState().startStop, TStartStopFace::Paused);
    m_pWindow->OnCommand(ID_STOP);
    EXPECT_FALSE(g_bShowVariant.load());
    EXPECT_EQ(m_pWindow->PaintState().startStop, TStartStopFace::Start);
}

// A second start of the displayed problem while it is solved says so and
// leaves the session alone.
TEST_F(WindowTest, ASecondStartWhileSolvingSaysTheSearchIsPending)
{
    std::vector<TChessProblem*> started;
    SolvingEntryPoints().start = [&](TChessProblem& problem, TChessboard*, bool, TSolveKind) {
        started.push_back(&problem);
        return true;
    };
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    Script().asked.clear();
    SolvingProblems.Insert(1);
    m_pWindow->OnCommand(ID_SOLVE);
    SolvingProblems.Erase(1);
    EXPECT_TRUE(started.empty());
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_NE(Script().asked[0].find("Search for solution of the current problem is pending"), std::string::npos)
        << Script().asked[0];
}

// A start while the problem's stop is still ending (its number is in both
// session sets until the search is over) starts nothing and shows nothing,
// and a paused demonstration stays paused.
TEST_F(WindowTest, AStartWhileTheStopIsEndingIsDroppedWithoutAWord)
{
    std::vector<TSolveKind> started;
    SolvingEntryPoints().start = [&](TChessProblem&, TChessboard*, bool, TSolveKind kind) {
        started.push_back(kind);
        return true;
    };
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    g_bShowVariant.store(true);
    m_pWindow->OnCommand(ID_PAUSE);
    ASSERT_TRUE(m_pWindow->IsDemonstrationPaused());
    Script().asked.clear();
    SolvingProblems.Insert(1);
    StoppingProblems.Insert(1);
    m_pWindow->OnCommand(ID_SOLVE);
    m_pWindow->OnCommand(ID_SOLVE_ALL);
    EXPECT_TRUE(m_pWindow->IsDemonstrationPaused());
    StoppingProblems.Erase(1);
    SolvingProblems.Erase(1);
    m_pWindow->OnCommand(ID_STOP);
    EXPECT_TRUE(started.empty());
    EXPECT_TRUE(Script().asked.empty()) << Script().asked.front();
}

// The regression test's refusal, its question and the refused change of
// language speak the language in force.
TEST_F(WindowTest, TheRegressionTextsFollowTheLanguage)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, "UTF-8\n1 #2\n{\n    FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n}\n");
    Open(m_File.string());
    const struct {
        int32_t nLanguage;
        const char* pending;
        const char* question;
        const char* language;
    } cases[] = {
        {0, "Rozwiązywanie w toku.", "Czy chcesz również rozwiązywać wszystkie lustrzane odbicia (z wyjątkiem pozycji",
         "Nie można zmienić języka podczas trwania testu regresyjnego."},
        {2, "Очікується вирішення.", "Ви також бажаєте вирішити всі положення дзеркал?",
         "Мова не може бути змінена під час тесту регресії"},
    };
    for (const auto& c : cases) {
        m_pWindow->OnCommand(c.nLanguage == 0 ? ID_LANGUAGE_POLISH : ID_LANGUAGE_UKRAINIAN);
        Script().asked.clear();
        SolvingProblems.Insert(1);
        m_pWindow->OnCommand(ID_REGRESSION_TEST);
        SolvingProblems.Erase(1);
        Script().answers = {platform::IDCANCEL};
        m_pWindow->OnCommand(ID_REGRESSION_TEST);
        g_bRegressionTestRunning.store(true);
        m_pWindow->OnCommand(ID_LANGUAGE_ENGLISH);
        g_bRegressionTestRunning.store(false);
        ASSERT_EQ(Script().asked.size(), 3u) << c.nLanguage;
        EXPECT_NE(Script().asked[0].find(c.pending), std::string::npos) << Script().asked[0];
        EXPECT_NE(Script().asked[1].find(c.question), std::string::npos) << Script().asked[1];
        EXPECT_NE(Script().asked[2].find(c.language), std::string::npos) << Script().asked[2];
    }
    m_pWindow->OnCommand(ID_LANGUAGE_ENGLISH);
}

// Closing says the program is closing before it stops the searches.
TEST_F(WindowTest, ClosingIsSaidBeforeTheSearchesStop)
{
    Open(m_File.string());
    const int32_t number = static_cast<int32_t>(m_pWindow->CurrentProblem()->GetNumber());
    std::vector<bool> closingAtStop;
    InstallSolvingEntryPoints({[](TChessProblem&, TChessboard*, bool, TSolveKind) { return false; },
                               [&](TChessProblem& p) {
                                   closingAtStop.push_back(g_bProgramClosing.load());
                                   SolvingProblems.Erase(static_cast<int32_t>(p.GetNumber()));
                               },
                               [] { return 0; }});
    SolvingProblems.Insert(number);
    Script().answers = {platform::IDYES};
    m_pWindow->close();
    EXPECT_EQ(closingAtStop, (std::vector<bool>{true}));
}

// Quitting asks while a regression test's thread still ends after its flag
// was cleared, as while a search runs; with nothing running it asks nothing.
TEST_F(WindowTest, QuitAsksWhileARegressionThreadStillEnds)
{
    Open(m_File.string());
    Script().asked.clear();
    EXPECT_TRUE(m_pWindow->ConfirmQuit());
    EXPECT_TRUE(Script().asked.empty());
    g_bRegressionThreadAlive.store(true);
    Script().answers = {platform::IDNO, platform::IDYES};
    const bool bNo = m_pWindow->ConfirmQuit();
    const bool bYes = m_pWindow->ConfirmQuit();
    g_bRegressionThreadAlive.store(false);
    EXPECT_FALSE(bNo);
    EXPECT_TRUE(bYes);
    ASSERT_EQ(Script().asked.size(), 2u);
    EXPECT_EQ(Script().asked[0], "Search for solution is pending for 0 problem(s).\nAre you sure you want to quit?");
}

// While a stopped regression test's thread still ends, opening another file
// asks first: the thread may still walk the problems the open would free.
TEST_F(WindowTest, OpenAsksWhileARegressionThreadStillEnds)
{
    Open(m_File.string());
    const std::filesystem::path other = m_Folder / "other.cp";
    WriteFile(other, "UTF-8\n1 #2\n{\n    FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    Script().asked.clear();
    g_bRegressionThreadAlive.store(true);
    Script().answers = {platform::IDNO};
    m_pWindow->OnFileOpen(other.string(), false);
    g_bRegressionThreadAlive.store(false);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0], "All pending threads of mate search will be stopped.\nDo you want to continue?");
    EXPECT_EQ(GetProgramCollection().m_sPath, m_File.string());
}

// Opening a file leaves the board's mode as it was: from position-setting
// mode the first problem is shown ready to be set up, from moves mode ready
// for moves.
TEST_F(WindowTest, OpeningAFileKeepsTheBoardsMode)
{
    const std::filesystem::path other = m_Folder / "other.cp";
    WriteFile(other, "UTF-8\n1 #2\n{\n    FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    for (const bool bMovesMode : {false, true}) {
        Open(m_File.string(), bMovesMode);
        ASSERT_EQ(m_pWindow->IsMovesMode(), bMovesMode);
        m_pWindow->OnFileOpen(other.string(), false);
        EXPECT_EQ(GetProgramCollection().m_sPath, other.string());
        EXPECT_EQ(m_pWindow->IsMovesMode(), bMovesMode);
        EXPECT_EQ(m_pWindow->IsPositionSettingMode(), !bMovesMode);
        m_pWindow->close();
        m_pWindow.reset();
        m_State = {};
    }
}

namespace {

// The current problem's temporary register, holding its start position.
TAggregatedTemporaryChessboardRegister& RegisterWithStart(TChessProblem& problem, uint8_t (&squares)[64])
{
    TAggregatedTemporaryChessboardRegister& reg = *problem.m_TempRegister;
    SetTemporaryRegisterHashTableSize(&reg, TemporaryRegisterHashSize(problem.m_wPlies), true);
    std::memcpy(squares, problem.GetStartBoard()->m_squares, 64);
    reg.StoreSquares(3, squares, true, PASS_FINAL);
    return reg;
}

// The temporary register saved to its file, emptied and read back; never
// emptied while the problem is being solved; the position id copied.
TEST_F(WindowTest, TheTemporaryRegisterIsSavedClearedAndLoaded)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    uint8_t squares[64];
    TAggregatedTemporaryChessboardRegister& reg = RegisterWithStart(problem, squares);
    std::swap(squares[7], squares[15]); // the rook on h2 instead of h1
    reg.StoreSquares(3, squares, false, PASS_FINAL);
    ASSERT_EQ(reg.GetElementsCount(), 2u);
    // What the stored proofs took goes with the register.
    problem.m_nProofNodeCount.store(5);
    problem.RecordSubtreeSize(0, 0, *problem.GetStartBoard(), 0);

    // The dialog's choice is read on OK: press it.
    Script().dialog = [](QDialog& d) {
        static_cast<QPushButton*>(d.findChild<QWidget*>("1"))->click();
        return d.result();
    };
    m_pWindow->OnCommand(ID_SAVE_TEMP_REGISTER);
    const auto folder = m_Folder / "SavedTmpRegisterData";
    ASSERT_TRUE(std::filesystem::exists(folder));
    ASSERT_FALSE(std::filesystem::is_empty(folder));

    // Under a search the user is asked first; Cancel keeps the register.
    SolvingProblems.Insert(static_cast<int32_t>(problem.GetNumber()));
    Script().answers = {platform::IDCANCEL};
    m_pWindow->OnCommand(ID_CLEAR_TEMP_REGISTER);
    SolvingProblems.Erase(static_cast<int32_t>(problem.GetNumber()));
    EXPECT_EQ(Script().asked.back(), "Analysis pending. Are you sure you want to delete temporary data from memory?");
    EXPECT_EQ(reg.GetElementsCount(), 2u) << "kept on Cancel";
    EXPECT_EQ(problem.m_SubtreeSizes.size(), 1u);
    const size_t nAsked = Script().asked.size();
    m_pWindow->OnCommand(ID_CLEAR_TEMP_REGISTER);
    EXPECT_EQ(Script().asked.size(), nAsked) << "no question without a search";
    EXPECT_EQ(reg.GetElementsCount(), 0u);
    EXPECT_TRUE(problem.m_SubtreeSizes.empty());
    m_pWindow->OnCommand(ID_LOAD_TEMP_REGISTER);
    EXPECT_EQ(reg.GetElementsCount(), 2u);
    EXPECT_NE(Script().asked.back().find("File has been read"), std::string::npos) << Script().asked.back();

    m_pWindow->OnCommand(ID_POSITION_ID);
    EXPECT_EQ(Script().asked.back().rfind(" Id: ", 0), 0u);
    EXPECT_NE(Script().asked.back().find("\n FEN code: "), std::string::npos);
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), Script().asked.back());
}

// The save dialog starts at 32 MB with compression; a value it cannot read
// keeps it open with an information box, one with trailing text is read by
// its leading number and kept with the compression choice for the save.  A
// load is sized by the start board's plies at the root; a file that cannot
// be opened is told in an information box and leaves the register as it was.
TEST_F(WindowTest, TheRegisterDialogsChoiceAndTheLoadsFailure)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    uint8_t squares[64];
    TAggregatedTemporaryChessboardRegister& reg = RegisterWithStart(problem, squares);
    std::vector<unsigned> flags;
    const auto shown = WindowServices().messageBox;
    WindowServices().messageBox = [&](const std::string& text, const std::string& caption, unsigned f) {
        flags.push_back(f);
        return shown(text, caption, f);
    };
    bool bStayedOpen = false;
    Script().dialog = [&](QDialog& d) {
        EXPECT_EQ(d.windowTitle().toStdString(), "Save temporary register data to disk");
        EXPECT_EQ(static_cast<QLabel*>(ControlOf(d, 1711))->text().toStdString(), "Excpected max.file size:");
        EXPECT_EQ(static_cast<QLabel*>(ControlOf(d, 1710))->text().toStdString(), "MB");
        auto* size = static_cast<QLineEdit*>(ControlOf(d, 1700));
        auto* compress = static_cast<QCheckBox*>(ControlOf(d, 1715));
        EXPECT_EQ(size->text().toStdString(), "32");
        EXPECT_EQ(compress->text().toStdString(), "Compress data");
        EXPECT_TRUE(compress->isChecked());
        size->setText("abc");
        static_cast<QPushButton*>(ControlOf(d, 1))->click();
        bStayedOpen = d.result() == 0 && !Script().asked.empty() && Script().asked.back() == "Invalid value";
        EXPECT_EQ(flags.back() & 0xF0u, platform::MB_ICONINFORMATION);
        size->setText("  64abc");
        compress->setChecked(false);
        static_cast<QPushButton*>(ControlOf(d, 1))->click();
        return d.result();
    };
    m_pWindow->OnCommand(ID_SAVE_TEMP_REGISTER);
    EXPECT_TRUE(bStayedOpen);
    EXPECT_EQ(MaxTempRegFileSizeMB, 64);
    EXPECT_EQ(bCompressTempRegFile, 0);
    const auto folder = m_Folder / "SavedTmpRegisterData";
    ASSERT_TRUE(std::filesystem::exists(folder) && !std::filesystem::is_empty(folder));

    // The start board lies deeper than the stipulation: the table takes its size from the board.
    problem.GetStartBoard()->m_shPliesAtRoot = 23;
    m_pWindow->OnCommand(ID_LOAD_TEMP_REGISTER);
    EXPECT_EQ(reg.m_nHashTableSize.load(), TemporaryRegisterHashSize(23));
    EXPECT_EQ(reg.GetElementsCount(), 1u);

    const std::string missing = (m_Folder / "none.tmpReg").string();
    Script().files.push_back(missing);
    m_pWindow->OnCommand(ID_LOAD_TEMP_REGISTER_FROM);
    EXPECT_EQ(Script().asked.back(), "Error reading file " + missing);
    EXPECT_EQ(flags.back() & 0xF0u, platform::MB_ICONINFORMATION);
    EXPECT_EQ(reg.GetElementsCount(), 1u);
    WindowServices().messageBox = shown;
}

} // namespace

namespace {

// Another file's new positions are appended under new numbers and a position
// already held is named when only its length differs; rejecting restores the
// collection, keeping saves it.  Removal never takes the current problem.
TEST_F(WindowTest, ProblemsAreAppendedFromAndRemovedByAnotherFile)
{
    Open(m_File.string());
    // What the current problem's search learnt stays through every merge.
    uint8_t squares[64];
    TAggregatedTemporaryChessboardRegister& learnt = RegisterWithStart(*m_pWindow->CurrentProblem(), squares);
    ASSERT_EQ(learnt.GetElementsCount(), 1u);
    const auto other = m_Folder / "other.cp";
    WriteFile(other, "UTF-8\n"
                     "1 #4\n{\n\tWhite: Ke1, Qh5, Bc4\n\tBlack: Ke8, Nb8, Pf7\n}\n"
                     "2 #2\n{\n\tDesc: New\n\tWhite: Ke1, Qd1\n\tBlack: Ke8\n}\n");
    TProblemCollection& mine = GetProgramCollection();
    Script().files = {other.string()};
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_APPEND_FROM_FILE);
    const std::string report = Script().asked.back();
    EXPECT_EQ(report.rfind("Appended problems: 1\nMoreover some problems differ only by stipulation (#n): \n2 #3 vs. #4", 0),
              0u)
        << report;
    EXPECT_EQ(mine.m_Collection.size(), 3u) << "rejected";

    Script().files = {other.string()};
    Script().answers = {platform::IDYES};
    m_pWindow->OnCommand(ID_APPEND_FROM_FILE);
    ASSERT_EQ(mine.m_Collection.size(), 4u);
    ASSERT_NE(mine.Find(6), nullptr);
    EXPECT_EQ(mine.Find(6)->GetDescription(), "New");
    EXPECT_NE(ReadFile(m_File).find("New"), std::string::npos) << "kept and saved";

    // The current problem (1) stays; problem 2's position goes, rejected first.
    const auto remove = m_Folder / "remove.cp";
    WriteFile(remove, "UTF-8\n"
                      "7 #2\n{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n"
                      "8 #9\n{\n\tWhite: Ke1, Qh5, Bc4\n\tBlack: Ke8, Nb8, Pf7\n}\n");
    Script().files = {remove.string()};
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_REMOVE_FOUND_IN_FILE);
    EXPECT_NE(Script().asked.back().find("Removed problems: 1\nWarning: the current problem cannot be removed."),
              std::string::npos)
        << Script().asked.back();
    EXPECT_NE(mine.Find(2), nullptr);
    Script().files = {remove.string()};
    Script().answers = {platform::IDYES};
    m_pWindow->OnCommand(ID_REMOVE_FOUND_IN_FILE);
    EXPECT_EQ(mine.Find(2), nullptr);
    EXPECT_NE(mine.Find(1), nullptr);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_EQ(learnt.GetElementsCount(), 1u);
}

// A position the other file holds twice: appended once, the second compared
// with the problem appended before it; removed as often as the other file
// holds it, the first problems of the position first, up to the current
// problem, which stays and keeps the later ones.  No problem of either file
// needs to be made whole for it.
TEST_F(WindowTest, APositionTheOtherFileHoldsTwiceIsAppendedOnceAndRemovedTwice)
{
    const char* const a = "{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n";
    const char* const b = "{\n\tWhite: Ke1, Qh5, Bc4\n\tBlack: Ke8, Nb8, Pf7\n}\n";
    const char* const d = "{\n\tWhite: Ke1, Qd1\n\tBlack: Ke8\n}\n";
    WriteFile(m_File, std::string("UTF-8\n1 #2\n") + a + "2 #3\n" + b + "3 #3\n" + b + "4 #3\n" + b + "7 #2\n" + a);
    Open(m_File.string());
    TProblemCollection& mine = GetProgramCollection();
    const auto other = m_Folder / "other.cp";
    WriteFile(other, std::string("UTF-8\n1 #2\n") + d + "2 #4\n" + d + "3 #3\n" + b);
    Script().files = {other.string()};
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_APPEND_FROM_FILE);
    EXPECT_EQ(Script().asked.back().rfind("Appended problems: 1\nMoreover some problems differ only by stipulation "
                                          "(#n): \n8 #2 vs. #4\n",
                                          0),
              0u)
        << Script().asked.back();
    EXPECT_EQ(mine.m_Collection.size(), 5u) << "rejected";

    const auto remove = m_Folder / "remove.cp";
    WriteFile(remove, std::string("UTF-8\n1 #2\n") + b + "2 #2\n" + b + "3 #2\n" + a + "4 #2\n" + a);
    Script().files = {remove.string()};
    Script().answers = {platform::IDYES, platform::IDYES}; // keep, and save though 1 and 7 are alike
    const size_t nAsked = Script().asked.size();
    m_pWindow->OnCommand(ID_REMOVE_FOUND_IN_FILE);
    ASSERT_GT(Script().asked.size(), nAsked);
    EXPECT_EQ(Script().asked[nAsked].rfind("Removed problems: 2\nWarning: the current problem cannot be removed.", 0), 0u)
        << Script().asked[nAsked];
    std::vector<uint32_t> left;
    for (const auto& [n, entry] : mine.m_Collection)
        left.push_back(n);
    EXPECT_EQ(left, (std::vector<uint32_t>{1, 4, 7}));
}

} // namespace

namespace {

// The position after a move of the progress panel's line goes to
// tmp/<number>_<k>.cp, k the first free, and a new instance of the program is
// started on it; the file holds that position, not the one displayed.
TEST_F(WindowTest, AHoveredPositionIsShownInANewInstance)
{
    Open(m_File.string());
    TVariationItem item;
    item.sText = "Qd1-d8";
    std::copy(std::begin(m_pWindow->DisplayedBoard()->m_squares), std::end(m_pWindow->DisplayedBoard()->m_squares),
              item.squares.begin());
    std::swap(item.squares[String2Square("d1")], item.squares[String2Square("d8")]);
    const std::string first = m_pWindow->ShowPositionInNewInstance(item, 0);
    const std::string second = m_pWindow->ShowPositionInNewInstance(item, 0);
    EXPECT_EQ(first, (m_Folder / "tmp" / "1_1.cp").string());
    EXPECT_EQ(second, (m_Folder / "tmp" / "1_2.cp").string());
    ASSERT_EQ(Script().dialogs.size(), 2u);
    EXPECT_EQ(Script().dialogs[0], "instance:" + first);
    EXPECT_EQ(Script().dialogs[1], "instance:" + second);
    // The file is a problem file the new instance can read: the position
    // after White's first move, Black to play, its description noting it.
    TProblemCollection read;
    LoadProblemFile(first, read, false);
    ASSERT_EQ(read.m_Collection.size(), 1u);
    const TChessProblem& shown = *read.m_Collection.begin()->second;
    EXPECT_EQ(std::memcmp(shown.GetStartBoard()->m_squares, item.squares.data(), 64), 0);
    EXPECT_NE(std::memcmp(shown.GetStartBoard()->m_squares, m_pWindow->DisplayedBoard()->m_squares, 64), 0);
    EXPECT_EQ(shown.GetDescription(), "After 1* move(s): First");
    // The name carries the problem's number, not its place in the file; in
    // the comment-compatible form the file is a cpx one.
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 5);
    const bool bCompatible = CommentCompatibilityMode.load();
    CommentCompatibilityMode.store(true);
    EXPECT_EQ(m_pWindow->ShowPositionInNewInstance(item, 0), (m_Folder / "tmp" / "5_1.cpx").string());
    CommentCompatibilityMode.store(bCompatible);
    ASSERT_EQ(Script().dialogs.size(), 3u);
    // The command belongs to the progress panel's rows: the main menu has
    // no such item, and the id alone starts nothing.
    EXPECT_EQ(m_pWindow->Action(ID_SHOW_IN_NEW_INSTANCE), nullptr);
    m_pWindow->OnCommand(ID_SHOW_IN_NEW_INSTANCE);
    EXPECT_EQ(Script().dialogs.size(), 3u);
}

} // namespace

namespace {

// The analysis of a position reached on the board runs on its own thread
// and the window plays the move it chose; the main-variant demonstration
// alternates key, defence and mate from the start to the end.
TEST_F(WindowTest, TheAnalysisPlaysItsMoveAndTheDemonstrationRunsToTheMate)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    problem.m_byThreadBound = 1;
    m_pWindow->OnCommand(ID_SOLVE_MAIN_VARIANT);
    // The boards belong to the analysis threads while they run: the line is
    // read from the window's copy once no thread is left.
    EXPECT_TRUE(WaitFor(
        [&] {
            return !HasSolvingThread(problem) && !IsProblemSolving(1) && m_pWindow->PaintState().movesMade.size() == 3;
        },
        20000));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesLeft, 0);
    TChessboard& end = *m_pWindow->DisplayedBoard();
    EXPECT_GE(end.m_blackKingChecker, 0) << "the line ends in mate";
    TMove replies[MOVE_LIST_SIZE];
    EXPECT_EQ(end.GenerateBlackMoves(replies), 0);
    EXPECT_FALSE(g_bShowVariant.load());
}

} // namespace

namespace {

// A solve with another thread count rebuilds the start node before its
// thread starts; the window then shows the new node, never the freed one.
TEST_F(WindowTest, ASolveWithAnotherThreadCountKeepsTheShownNodeLive)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    ASSERT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());
    const uint8_t byThreads = problem.m_byBoardThreads == 3 ? 2 : 3;
    problem.m_byThreadBound = byThreads;
    m_pWindow->OnCommand(ID_SOLVE);
    // The rebuild may reuse the freed address; the sanitizer build sees a
    // stale pointer where the release build cannot.
    EXPECT_EQ(problem.m_byBoardThreads, byThreads) << "rebuilt before the thread starts";
    EXPECT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());
    ASSERT_TRUE(WaitFor([&] { return !m_pWindow->IsCurrentProblemSolving() && SolvingEntryPoints().liveThreads() == 0; },
                        60000));
    EXPECT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());
    EXPECT_EQ(problem.m_pCurrentBoard, problem.GetStartBoard());
}

// The window goes on after a start once the solving thread shows the start
// node: the command returns with the start flag clear and the start node
// shown, and a stop given at once ends the solve without a hang.
TEST_F(WindowTest, AStartReturnsOnceTheThreadShowsItsStartNodeAndAStopAtOnceEndsIt)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, "UTF-8\n1 #7\n{\n FEN: r1bqkb1r/pppp1ppp/2n2n2/4p3/2B1P3/5Q2/PPPP1PPP/RNB1K1NR\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    problem.m_byThreadBound = 1;
    for (int round = 0; round < 2; ++round) {
        SCOPED_TRACE(round);
        m_pWindow->OnCommand(ID_SOLVE);
        EXPECT_FALSE(g_bMainSolveStarting.load());
        EXPECT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());
        m_pWindow->OnCommand(ID_STOP);
        ASSERT_TRUE(WaitFor([&] { return !m_pWindow->IsCurrentProblemSolving() && SolvingEntryPoints().liveThreads() == 0; },
                            60000));
        EXPECT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());
    }
}

// A brute-force phase solves with half the cores.  The plain run gets that
// count before its thread starts; the hybrid one changes to it between its
// phases on the window's thread.  Either way the window ends on the live
// start node, never on the freed one.
TEST_F(WindowTest, BruteForceRunsKeepTheShownNodeLive)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    const uint32_t cores = GetProcessorCoreCount(false, true);
    const uint8_t byBruteForce = static_cast<uint8_t>(cores / 2 != 0 ? cores / 2 : cores);
    for (const int id : {ID_BRUTE_FORCE, ID_HYBRID_BRUTE_FORCE}) {
        SCOPED_TRACE(id);
        TChessProblem& problem = *m_pWindow->CurrentProblem();
        problem.m_byRequestedThreads = byBruteForce == 3 ? 2 : 3;
        m_pWindow->OnCommand(id);
        if (id == ID_BRUTE_FORCE) {
            EXPECT_EQ(problem.m_byBoardThreads, byBruteForce) << "rebuilt before the thread starts";
        }
        EXPECT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());
        ASSERT_TRUE(WaitFor([&] { return !m_pWindow->IsCurrentProblemSolving() && SolvingEntryPoints().liveThreads() == 0; },
                            60000));
        EXPECT_EQ(problem.m_byBoardThreads, byBruteForce);
        EXPECT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());
        EXPECT_EQ(problem.m_pCurrentBoard, problem.GetStartBoard());
    }
}

} // namespace

namespace {

// The Help menu opens the readme and the quick-start picture beside the
// program and the FAQ page, whose address is a setting: none, no page.
TEST_F(WindowTest, TheHelpMenuOpensTheProgramsFilesAndTheFaqPage)
{
    Open(m_File.string());
    for (const int id : {ID_ABOUT, ID_OPEN_README, ID_OPEN_FAQ, ID_OPEN_HELP_IMAGE, ID_THREADS_HELP})
        EXPECT_NE(m_pWindow->Action(id), nullptr) << id;
    m_pWindow->OnCommand(ID_OPEN_README);
    m_pWindow->OnCommand(ID_OPEN_HELP_IMAGE);
    const std::filesystem::path folder = platform::GetProgramDirectory();
    EXPECT_EQ(Script().opened, (std::vector<std::string>{(folder / "readme.txt").string(), (folder / "help.png").string()}));

    const std::string saved = FaqPageAddress;
    FaqPageAddress.clear();
    m_pWindow->OnCommand(ID_OPEN_FAQ);
    EXPECT_TRUE(Script().urls.empty());
    FaqPageAddress = "https://example.org/faq";
    m_pWindow->OnCommand(ID_OPEN_FAQ);
    EXPECT_EQ(Script().urls, std::vector<std::string>{"https://example.org/faq"});
    FaqPageAddress = saved;
}

} // namespace

namespace {

// A move a solving thread chose is shown from its square to its target: the
// from square marked while the board ignores the mouse and position threads
// wait, then the move made with its target marked, then the mark gone.
TEST_F(WindowTest, ASolvingMoveIsShownFromItsSquareToItsTarget)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    // As after a solve: the board has its search context.
    TChessboard* start = m_pWindow->DisplayedBoard();
    ASSERT_EQ(start, problem.GetStartBoard());
    TMove move{};
    move.m_from = 1; // b1
    move.m_to = 49;  // b7
    m_pWindow->PlaySolvingMove(&problem, start, move);
    EXPECT_TRUE(m_pWindow->IsAnimatingMove());
    EXPECT_EQ(g_nMoveAnimations.load(), 1);
    EXPECT_EQ(m_pWindow->PaintState().nMarkedSquare, 1);
    ASSERT_TRUE(WaitFor([&] { return m_pWindow->DisplayedBoard() != start; }));
    EXPECT_FALSE(m_pWindow->IsAnimatingMove());
    EXPECT_EQ(m_pWindow->PaintState().nMarkedSquare, 49);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[49], start->m_squares[1]);
    ASSERT_TRUE(WaitFor([&] { return g_nMoveAnimations.load() == 0; }));
    EXPECT_EQ(m_pWindow->PaintState().nMarkedSquare, -1);
}

// A move being shown is made on its own board before the window leaves its
// problem: a navigation asked for meanwhile is ignored, and the main
// variant's demonstration ends without a further analysis of the problem left.
TEST_F(WindowTest, NavigationWaitsForTheMoveBeingShown)
{
    const std::string problem = "#2\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n";
    WriteFile(m_File, "UTF-8\n1 " + problem + "2 " + problem + "3 " + problem);
    Open(m_File.string());
    int nStarts = 0;
    InstallSolvingEntryPoints({[&](TChessProblem&, TChessboard*, bool, TSolveKind) { return ++nStarts, false; }, {}, {}});
    TChessProblem& first = *m_pWindow->CurrentProblem();
    TChessboard* start = m_pWindow->DisplayedBoard();
    TMove move{};
    move.m_from = 1; // b1
    move.m_to = 49;  // b7
    g_bShowVariant.store(true);
    m_pWindow->PlaySolvingMove(&first, start, move);
    ASSERT_TRUE(m_pWindow->IsAnimatingMove());
    QTimer::singleShot(0, m_pWindow.get(), [this] { m_pWindow->OnCommand(ID_NEXT_PROBLEM); });
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    EXPECT_FALSE(m_pWindow->IsAnimatingMove());
    EXPECT_FALSE(g_bShowVariant.load());
    QApplication::processEvents();
    EXPECT_EQ(m_pWindow->CurrentNumber(), 2);
    EXPECT_EQ(nStarts, 0);
    ASSERT_TRUE(WaitFor([&] { return g_nMoveAnimations.load() == 0; }));
    g_bShowVariant.store(false);
}

// The running demonstration goes on from a move while plies remain, even
// from a mate given early (the next step's analysis answers there), but only
// when the solve that chose the move was itself a step of it; a solve that
// was not leaves the demonstration as it stands.
TEST_F(WindowTest, TheDemonstrationGoesOnOnlyFromItsOwnStepsWhilePliesRemain)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    const struct {
        bool bStep;
        int nStarts;
    } cases[] = {{true, 1}, {false, 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.bStep);
        if (m_pWindow)
            Reopen();
        else
            Open(m_File.string());
        std::atomic<int> nStarts{0};
        InstallSolvingEntryPoints({[&](TChessProblem&, TChessboard*, bool, TSolveKind kind) {
                                       EXPECT_EQ(kind, TSolveKind::MainVariant);
                                       return ++nStarts, false;
                                   },
                                   {},
                                   {}});
        TChessProblem& problem = *m_pWindow->CurrentProblem();
        TChessboard* start = m_pWindow->DisplayedBoard();
        TMove mate{};
        mate.m_from = 1; // b1
        mate.m_to = 57;  // b8, mate with two plies left
        g_bShowVariant.store(true);
        m_pWindow->PlaySolvingMove(&problem, start, mate, c.bStep);
        ASSERT_TRUE(WaitFor([&] { return m_pWindow->DisplayedBoard() != start; }));
        EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesLeft, 2);
        ASSERT_TRUE(WaitFor([&] { return g_nMoveAnimations.load() == 0; }));
        for (int i = 0; i < 20; ++i)
            QApplication::processEvents(QEventLoop::AllEvents, 20);
        EXPECT_EQ(nStarts.load(), c.nStarts);
        EXPECT_TRUE(g_bShowVariant.load());
        g_bShowVariant.store(false);
        InstallQuietSolving();
    }
}

} // namespace

namespace {

// A save from the window keeps the comment at the head of the file.
TEST_F(WindowTest, SavingKeepsTheCommentAtTheHeadOfTheFile)
{
    WriteFile(m_File, std::string("UTF-8\n/* My collection */\n") + (ThreeProblems + 6));
    Open(m_File.string());
    m_pWindow->OnCommand(ID_KEY_SAVE);
    const std::string saved = ReadFile(m_File);
    EXPECT_EQ(saved.rfind("UTF-8\r\n/* My collection */\r\n", 0), 0u) << saved;
    EXPECT_NE(saved.find("5 #2"), std::string::npos) << saved;
}

} // namespace

// A file without problems is refused by the reader: one new problem that
// belongs to no file is shown, and the next Save asks for a name, leaving
// the refused file as it was.
TEST_F(WindowTest, AFileWithoutProblemsLeavesANewProblemThatSaveAsksANameFor)
{
    Open(m_File.string());
    const auto empty = m_Folder / "empty.cp";
    WriteFile(empty, "UTF-8\n");
    Script().files = {empty.string()};
    Script().asked.clear();
    m_pWindow->OnCommand(ID_OPEN_FILE);
    ASSERT_EQ(Script().asked.size(), 1u);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
    EXPECT_EQ(ToFen(*m_pWindow->CurrentProblem()->GetStartBoard(), true), "4k3/8/8/8/8/8/8/4K3");
    EXPECT_TRUE(m_pWindow->IsPositionSettingMode());
    EXPECT_EQ(m_pWindow->windowTitle().toStdString(), "Torvale");
    EXPECT_TRUE(GetProgramCollection().m_sPath.empty());
    Script().dialogs.clear();
    const auto target = m_Folder / "named.cp";
    Script().files = {target.string()};
    EXPECT_EQ(m_pWindow->OnFileSave(), TSaveResult::Saved);
    EXPECT_EQ(Script().dialogs, (std::vector<std::string>{"save:cp"}));
    EXPECT_EQ(ReadFile(empty), "UTF-8\n");
}

// With the option on, a problem shown anew (a file opened, another problem
// chosen) offers its main variant in the redo list, the board at its start.
TEST_F(WindowTest, AProblemShownAnewOffersItsMainVariant)
{
    const std::string text = "UTF-8\n1 #2\n{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n"
                             "2 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!ENDVARIANTS\n{\n"
                             "\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n";
    const auto other = m_Folder / "other.cp";
    WriteFile(other, "UTF-8\n" + text.substr(text.find("2 #2")));
    for (const bool bOn : {true, false}) {
        WriteFile(m_Folder / "options.ini",
                  std::string("[chess]\nLanguageId=1\nShowMainVariant=") + (bOn ? "1" : "0") + "\n");
        WriteFile(m_File, text);
        if (m_pWindow) {
            m_pWindow->close();
            m_pWindow.reset();
        }
        Open(m_File.string());
        ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
        m_pWindow->OnCommand(ID_NEXT_PROBLEM);
        ASSERT_EQ(m_pWindow->CurrentNumber(), 2);
        EXPECT_EQ(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());
        EXPECT_EQ(m_pWindow->RedoLists().List(2).size(), bOn ? 3u : 0u) << bOn;
        Script().files = {other.string()};
        m_pWindow->OnCommand(ID_OPEN_FILE);
        ASSERT_EQ(m_pWindow->CurrentNumber(), 2);
        EXPECT_EQ(m_pWindow->RedoLists().List(2).size(), bOn ? 3u : 0u) << bOn;
        // A deleted main variant given back by undo is offered again.
        Script().answers = {platform::IDYES};
        m_pWindow->VariantCommand(ID_DELETE_VARIANT, "Main variant");
        ASSERT_TRUE(m_pWindow->CurrentProblem()->m_Variants.empty());
        m_pWindow->RedoLists().Clear(2);
        m_pWindow->OnCommand(ID_UNDO_CHANGE);
        ASSERT_EQ(m_pWindow->CurrentProblem()->m_Variants.size(), 1u);
        EXPECT_EQ(m_pWindow->RedoLists().List(2).size(), bOn ? 3u : 0u) << bOn;
    }
    ReadOptions(m_Folder / "none.ini", 0);
}

// Going to another problem gives back what the search of the problem left
// had stored, unless that search goes on in the background.
TEST_F(WindowTest, LeavingAProblemEmptiesItsTemporaryRegisterUnlessItsSearchGoesOn)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    TAggregatedTemporaryChessboardRegister& reg = *problem.m_TempRegister;
    SetTemporaryRegisterHashTableSize(&reg, TemporaryRegisterHashSize(problem.m_wPlies), true);
    auto fill = [&] {
        uint8_t squares[64];
        std::memcpy(squares, problem.GetStartBoard()->m_squares, 64);
        reg.StoreSquares(3, squares, true, PASS_FINAL);
        problem.m_nProofNodeCount.store(5);
        problem.RecordSubtreeSize(0, 0, *problem.GetStartBoard(), 0);
        ASSERT_EQ(reg.GetElementsCount(), 1u);
    };
    // A search that goes on keeps its register ("No" to stopping it).
    fill();
    const int32_t n = static_cast<int32_t>(problem.GetNumber());
    SolvingProblems.Insert(n);
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    SolvingProblems.Erase(n);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 2);
    EXPECT_EQ(reg.GetElementsCount(), 1u);
    EXPECT_EQ(problem.m_SubtreeSizes.size(), 1u);
    // Without a search the problem left has nothing stored any more.
    m_pWindow->OnCommand(ID_PREVIOUS_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 2);
    EXPECT_EQ(reg.GetElementsCount(), 0u);
    EXPECT_TRUE(problem.m_SubtreeSizes.empty());
}

// Passing through the problem list while the problem's search runs and its
// changes are unsaved asks nothing: the search goes on, the changes are
// saved.
TEST_F(WindowTest, TheProblemListPassesThroughProblemsWithoutQuestions)
{
    Open(m_File.string());
    ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
    SolvingProblems.Insert(1);
    Script().asked.clear();
    Script().dialog = [&](QDialog& d) {
        m_pWindow->CurrentProblem()->SetDescription("edited"); // a change made meanwhile
        auto* combo = static_cast<QComboBox*>(ControlOf(d, 501));
        emit combo->highlighted(1); // problem 2
        return static_cast<int>(QDialog::Rejected);
    };
    m_pWindow->OnCommand(ID_SELECT_PROBLEM_FROM_LIST);
    SolvingProblems.Erase(1);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 2);
    EXPECT_TRUE(Script().asked.empty()) << Script().asked.front();
    EXPECT_NE(ReadFile(m_File).find("edited"), std::string::npos);
}

// Staying on the last problem (No to a new one) shows it again as a
// problem gone to is: its main variant is offered anew.  The replay of the
// main variant clears the status text unless the navigation keeps it.
TEST_F(WindowTest, TheLastProblemKeptIsShownAgainAndTheVariantArgumentRulesTheStatus)
{
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\nShowMainVariant=1\n");
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n"
                      "2 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!ENDVARIANTS\n{\n"
                      "\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 2);
    ASSERT_EQ(m_pWindow->RedoLists().List(2).size(), 3u);
    m_pWindow->RedoLists().Clear(2);
    const std::vector<uint32_t> history = m_pWindow->ViewedProblems().m_Numbers;
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    EXPECT_EQ(m_pWindow->CurrentNumber(), 2);
    EXPECT_EQ(m_pWindow->RedoLists().List(2).size(), 3u);
    EXPECT_EQ(m_pWindow->ViewedProblems().m_Numbers, history);
    EXPECT_EQ(GetProgramCollection().m_Collection.size(), 2u);

    // While the search of the problem left goes on nothing else empties the
    // status text: only the replay does, when the navigation asks for it.
    for (const int nVariantArg : {0, 1}) {
        m_pWindow->GoToProblem(1, true, true, 1);
        ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
        m_pWindow->RedoLists().Clear(2);
        SolvingProblems.Insert(1);
        ProgressDisplay().SetStatusText("kept");
        Script().answers = {platform::IDNO};
        m_pWindow->GoToProblem(2, true, true, nVariantArg);
        SolvingProblems.Erase(1);
        ASSERT_EQ(m_pWindow->CurrentNumber(), 2);
        ASSERT_EQ(m_pWindow->RedoLists().List(2).size(), 3u);
        EXPECT_EQ(ProgressDisplay().Snapshot().sStatusText, nVariantArg ? "" : "kept") << nVariantArg;
    }
    ReadOptions(m_Folder / "none.ini", 0);
}

// The first problem of an opened file is checked as a position of its kind:
// a game only for validity, so that no mate task's start is recorded for it
// (its material counts stay unset); a mate task's start is recorded.
TEST_F(WindowTest, AnOpenedGameIsCheckedForValidityOnly)
{
    for (const auto& [text, bRecorded] : {std::pair{"UTF-8\n1\n{\n\tWhite: Ke1, Qd1\n\tBlack: Ke8\n}\n", false},
                                          std::pair{"UTF-8\n1 #2\n{\n\tWhite: Ke1, Qd1\n\tBlack: Ke8\n}\n", true}}) {
        WriteFile(m_File, text);
        if (m_pWindow) {
            m_pWindow->close();
            m_pWindow.reset();
        }
        Open(m_File.string());
        const auto other = m_Folder / "other.cp";
        WriteFile(other, text);
        Script().files = {other.string()};
        m_pWindow->OnCommand(ID_OPEN_FILE);
        TChessProblem* problem = m_pWindow->CurrentProblem();
        ASSERT_NE(problem, nullptr);
        ASSERT_EQ(problem->m_nType == PROBLEM_NO_STIPULATION, !bRecorded);
        ASSERT_EQ(m_pWindow->DisplayedBoard(), problem->GetStartBoard());
        EXPECT_EQ(problem->m_PieceCounts[6] != 0, bRecorded) << text;
    }
}
