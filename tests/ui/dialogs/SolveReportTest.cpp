// What a solve started from the window leaves behind: the key played on the
// board, the result line with its time and threat, the line in the program
// log, the node count of the progress panel and a time without the dialogs.
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

#include <QDialog>
#include <QPushButton>
#include <QThread>

#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "problems/StartNode.h"
#include "search/runtime/SearchContext.h"
#include "settings/Options.h"
#include "ui/dialogs/HeuristicsDialog.h"
#include "ui/state/CommandTable.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "platform/MessageBox.h"
#include "solving/RegressionTest.h"
#include "solving/SolvingHost.h"

#include "ui/WindowFixture.h"

#include <regex>

using namespace ui;
using namespace uitest;

namespace {

// White mates in two by d2-d4, threatening d4:c5 mate.
const char* const KeyWithThreat = "UTF-8\n1 #2\n{\n    FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n    ANSWER: d2-d4\n}\n";

class SolveReportTest : public WindowTest {
protected:
    void SolveAndWait(int id)
    {
        m_pWindow->OnCommand(id);
        ASSERT_TRUE(WaitFor([&] { return !m_pWindow->IsCurrentProblemSolving() && SolvingEntryPoints().liveThreads() == 0; },
                            120000));
        // The key is played a moment after the thread has ended.
        ASSERT_TRUE(WaitFor([&] { return m_pWindow->DisplayedBoard()->m_pParent != nullptr; }));
        ASSERT_TRUE(WaitFor([&] { return g_nMoveAnimations.load() == 0; }));
    }
    // A node one ply below the problem's root, as a search reports it.
    static TChessboard NodeBelowRoot(TChessProblem& problem)
    {
        TChessboard& root = *problem.GetStartBoard();
        TChessboard node = root;
        node.m_pParent = &root;
        node.m_shPliesLeft = static_cast<int16_t>(root.m_shPliesLeft - 1);
        return node;
    }
    // Reports the node and returns what the panel shows.  The test's clock
    // goes in first: the refresh time is read from it when the problem is
    // chosen, and the machine's own clock may be far ahead.
    static TProgressSnapshot ReportShown(const TChessProblem& problem, TChessboard& node)
    {
        const auto tick = ProgressDisplay().tick;
        uint64_t now = 10'000'000;
        ProgressDisplay().tick = [&now] { return now += 1000; };
        ProgressDisplay().SetCurrentProblem(static_cast<int32_t>(problem.GetNumber()));
        ProgressCallback(&node, 0);
        ProgressDisplay().tick = tick;
        return ProgressDisplay().Snapshot();
    }
};

TEST_F(SolveReportTest, TheKeyIsPlayedTheThreatFollowsTheTimeAndTheLogHasTheResult)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, KeyWithThreat);
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string());
    TChessboard* start = m_pWindow->CurrentProblem()->GetStartBoard();
    SolveAndWait(ID_SOLVE);

    // The board shows the position after the key, its target marked a moment.
    TChessboard* shown = m_pWindow->DisplayedBoard();
    ASSERT_NE(shown, nullptr);
    EXPECT_NE(shown, m_pWindow->CurrentProblem()->GetStartBoard());
    EXPECT_EQ(shown->m_pParent, m_pWindow->CurrentProblem()->GetStartBoard());
    EXPECT_EQ(shown->m_lastMove.m_from, 11); // d2
    EXPECT_EQ(shown->m_lastMove.m_to, 27);   // d4
    EXPECT_EQ(shown->m_squares[27], start->m_squares[11]);
    SaveGrab([&] {
        QImage image(m_pWindow->View().width(), m_pWindow->View().height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        m_pWindow->View().PaintState(painter, m_pWindow->PaintState());
        return image;
    }(), "solve_key_played");

    // "d2-d4 (0.005 sec.); threat: d4:c5 (#1)"
    const std::string status = ProgressDisplay().Snapshot().sStatusText;
    EXPECT_TRUE(std::regex_search(status, std::regex(R"(^d2-d4 \([0-9.]+ sec\.\); threat: d4:c5 \(#1\)$)"))) << status;

    // One engine line: the position, the stipulation and the result line.
    const std::string log = ReadFile(m_Folder / "zadodERO.log");
    const std::string expected = "3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4 #2: Engine has completed: " + status + "\n";
    EXPECT_NE(log.find(expected), std::string::npos) << log;
}

// A key that mates at once carries the mate's grade in the result line.
TEST_F(SolveReportTest, AMatingKeyIsGradedInTheResultLine)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    WriteFile(m_File, "UTF-8\n"
                      "1 #1\n{\n    FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n"
                      "2 #1\n{\n    FEN: 7k/8/6K1/8/8/8/P7/1R6\n}\n"
                      "3 #1\n{\n    FEN: 7k/8/6KN/8/8/8/8/R7\n}\n");
    Open(m_File.string());
    const char* const lines[] = {
        R"(^Rb1-b8x ideal mate \([0-9.]+ sec\.\)$)", // every piece at work, every square once
        R"(^Rb1-b8x model mate \([0-9.]+ sec\.\)$)", // the pawn stands idle
        R"(^Ra1-a8x \([0-9.]+ sec\.\)$)",            // g8 covered twice
    };
    for (int n = 1; n <= 3; ++n) {
        m_pWindow->GoToProblem(n, true, true, 1);
        SolveAndWait(ID_SOLVE);
        const std::string status = ProgressDisplay().Snapshot().sStatusText;
        EXPECT_TRUE(std::regex_search(status, std::regex(lines[n - 1]))) << n << ": " << status;
    }
}

// In the all-solutions mode the line names the mode.
TEST_F(SolveReportTest, AnAllSolutionsSolveIsLoggedWithItsMode)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, KeyWithThreat);
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string());
    SolveAndWait(ID_SOLVE_ALL);
    const std::string log = ReadFile(m_Folder / "zadodERO.log");
    EXPECT_NE(log.find("1b1k4 #2 (AllSolutions) : Engine has completed: d2-d4"), std::string::npos) << log;
}

// The time the user keeps the heuristics dialog open is not solving time.
TEST_F(SolveReportTest, TheHeuristicsDialogTimeIsNotCounted)
{
    InstallDefaultSolvingEntryPoints();
    // A #4 goes through the root's preparation, where the dialog is asked.
    WriteFile(m_File, "UTF-8\n1 #4\n{\n    FEN: 8/1K6/B7/1n2B3/8/4k1p1/6Q1/8\n}\n");
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string());
    int nDialogs = 0;
    Script().dialog = [&](QDialog& dialog) {
        ++nDialogs;
        QThread::msleep(1500);
        static_cast<QPushButton*>(static_cast<ui::THeuristicsDialog&>(dialog).Control(1))->click();
        return dialog.result();
    };
    SolveAndWait(ID_KEY_SOLVE_PROMPT);
    EXPECT_EQ(nDialogs, 1);
    const std::string status = ProgressDisplay().Snapshot().sStatusText;
    std::smatch m;
    ASSERT_TRUE(std::regex_search(status, m, std::regex(R"(\(([0-9.]+) sec\.\))"))) << status;
    EXPECT_LT(std::stod(m[1].str()), 1.0) << status;
}

// The panel shows the main search's node count of the problem on display
// and the pass's relaxation step.
TEST_F(SolveReportTest, TheProgressPanelShowsTheProblemsNodeCount)
{
    WriteFile(m_File, KeyWithThreat);
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    TChessboard node = NodeBelowRoot(problem);
    problem.m_nProgressNodes.store(1234);
    SolveStateOf(node).m_nRelaxationStep = 2;
    const TProgressSnapshot shown = ReportShown(problem, node);
    EXPECT_EQ(shown.nNodes, 1234u);
    EXPECT_EQ(shown.byPassStep, 2);
    problem.m_nProgressNodes.store(0);
    SolveStateOf(node).m_nRelaxationStep = 0;
}

// A solve the user stopped with nothing found shows the time it ran, and
// neither a verdict in the status line nor a result in the program log.
TEST_F(SolveReportTest, AStoppedSolveThatFoundNothingShowsItsTimeAlone)
{
    InstallDefaultSolvingEntryPoints();
    // A long search: no mate in 40 that the engine settles at once.
    WriteFile(m_File, "UTF-8\n1 #40\n{\n    FEN: r1bqkbnr/pppppppp/2n5/8/8/5N2/PPPPPPPP/RNBQKB1R\n}\n");
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_SOLVE);
    ASSERT_TRUE(WaitFor([&] { return m_pWindow->IsCurrentProblemSolving(); }));
    QThread::msleep(300);
    m_pWindow->OnCommand(ID_STOP);
    ASSERT_TRUE(WaitFor([&] { return !m_pWindow->IsCurrentProblemSolving() && SolvingEntryPoints().liveThreads() == 0; },
                        60000));
    ASSERT_TRUE(WaitFor([&] { return ProgressDisplay().Snapshot().sStatusText.find("sec.)") != std::string::npos; }))
        << ProgressDisplay().Snapshot().sStatusText;
    const std::string status = ProgressDisplay().Snapshot().sStatusText;
    // The time alone: a stopped search that found nothing claims no answer.
    EXPECT_TRUE(std::regex_match(status, std::regex(R"( \([0-9.]+ sec\.\))"))) << status;
    EXPECT_EQ(status.find("no solution"), std::string::npos) << status;
    EXPECT_EQ(ReadFile(m_Folder / "zadodERO.log").find("Engine"), std::string::npos);
    SaveGrab(Grab(), "stopped_solve_status");
}

// After the engine's proposal of another first-level count was taken, the
// panel's thread text shows the count the levels below keep.
TEST_F(SolveReportTest, TheThreadTextShowsTheLevelsBelowAForcedCount)
{
    WriteFile(m_File, KeyWithThreat);
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    problem.SetThreadCount(22);
    ASSERT_NE(problem.GetMultithreadedStartBoard(), nullptr);
    problem.GetMultithreadedStartBoard()->m_nPreviousThreads = 15;
    problem.m_byLevels = 2;
    TChessboard node = NodeBelowRoot(problem);
    EXPECT_EQ(ReportShown(problem, node).sThreads, "22*15");
}

// A search in safe mode while the options ask for quick mode says so on the
// panel's pass line; without quick mode, or not in safe mode, it does not.
TEST_F(SolveReportTest, ThePassLineTellsOfASafeModeTheOptionsDidNotAskFor)
{
    WriteFile(m_File, KeyWithThreat);
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    TChessboard node = NodeBelowRoot(problem);
    const bool bQuick = QuickMode.load();
    for (const bool bSafe : {true, false})
        for (const bool bQuickOption : {true, false}) {
            problem.m_bSafeMode = bSafe ? 1 : 0;
            QuickMode.store(bQuickOption);
            const TProgressSnapshot shown = ReportShown(problem, node);
            const std::string line = FormatPassLine(shown.byPass, shown.byPassStep, shown.nMask, shown.bSafeModeForced);
            EXPECT_EQ(line.find("Safe mode ON ") != std::string::npos, bSafe && bQuickOption) << bSafe << bQuickOption;
        }
    QuickMode.store(bQuick);
    problem.m_bSafeMode = 0;
}

} // namespace

namespace {

// The regression test from the menu goes to every problem it solves, asks
// nothing on the way, and plays the engine's answers after the key on the
// board to compare them with the main variant.
TEST_F(SolveReportTest, TheRegressionRunVisitsEveryProblemAndChecksTheMainVariantOnTheBoard)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    WriteFile(m_File, "UTF-8\n"
                      "1 #2\n{\n    FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n    ANSWER: d2-d4\n}\n"
                      "2 #2 GUICHECKBESTDEFENCE\n//!VARIANTS\n//!{Main variant} d2-d4 Bb1-a2 Ne2-f4\n//!ENDVARIANTS\n"
                      "{\n    FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n    ANSWER: d2-d4\n}\n"
                      "3 #2 GUICHECKBESTDEFENCE\n//!VARIANTS\n//!{Main variant} d2-d4 c2-c1Q Ne2-f4\n//!ENDVARIANTS\n"
                      "{\n    FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n    ANSWER: d2-d4\n}\n");
    Open(m_File.string());
    // The test goes to each problem as a navigation does, which drops the
    // unsaved changes of the problem left without a question.
    m_pWindow->CurrentProblem()->SetDescription("edited");
    ASSERT_TRUE(m_pWindow->IsCurrentProblemModified());
    Script().answers = {platform::IDNO};
    const auto cwd = std::filesystem::current_path();
    std::filesystem::current_path(m_Folder);
    m_pWindow->OnCommand(ID_REGRESSION_TEST);
    ASSERT_TRUE(WaitFor([] { return !g_bRegressionThreadAlive.load() && !g_bRegressionTestRunning.load(); }, 120000));
    WaitForRegressionTest();
    std::filesystem::current_path(cwd);

    // The mirror question only: no result box for any problem.
    EXPECT_EQ(Script().asked.size(), 1u);
    for (const std::string& text : Script().asked)
        EXPECT_EQ(text.find("has completed"), std::string::npos) << text;
    const std::vector<uint32_t>& viewed = m_pWindow->ViewedProblems().m_Numbers;
    for (const uint32_t n : {1u, 2u, 3u})
        EXPECT_NE(std::find(viewed.begin(), viewed.end(), n), viewed.end()) << n;
    EXPECT_EQ(m_pWindow->CurrentNumber(), 3);
    EXPECT_EQ(GetProgramCollection().Find(1)->GetDescription(), "");

    const std::string log = ReadFile(m_Folder / "RegressionTest.log");
    EXPECT_NE(log.find("Test #1 M0 ok"), std::string::npos) << log;
    // The engine's defence after the key is not the main variant's Bb1-a2.
    const size_t third = log.find("Test #3 M0 ok");
    ASSERT_NE(third, std::string::npos) << log;
    EXPECT_NE(log.substr(0, third).find("Failed: Error in best defence:\n\nexpected Bb1:a2\nfound c2-c1Q\n"),
              std::string::npos)
        << log;
    // The third problem's defence and mate agree with its main variant.
    EXPECT_EQ(log.find("Failed", third), std::string::npos) << log;
    EXPECT_EQ(g_nRegressionFailures.load(), 1u);
    // The problems are at their start again, the main variant as it was read.
    const TChessProblem& second = *GetProgramCollection().Find(2);
    EXPECT_EQ(second.m_Variants.at("Main variant").m_Moves.at(1).m_move.m_from, 1);
}

} // namespace

namespace {

// A solve whose problem the user left meanwhile reports in a box and in the
// log, and its problem waits after the key for the user's return.
TEST_F(SolveReportTest, ASolveOfAProblemLeftMeanwhileLeavesItAfterTheKey)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, "UTF-8\n1 #4\n{\n    FEN: 8/1K6/B7/1n2B3/8/4k1p1/6Q1/8\n}\n"
                      "2 #2\n{\n    FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n}\n");
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string());
    TChessProblem& first = *m_pWindow->CurrentProblem();
    // The user goes to the next problem while the heuristics dialog holds
    // the solve, and lets the search go on.
    Script().dialog = [&](QDialog&) {
        Script().answers = {platform::IDNO};
        m_pWindow->GoToProblem(2, true, true, 1);
        return static_cast<int>(QDialog::Accepted);
    };
    m_pWindow->OnCommand(ID_KEY_SOLVE_PROMPT);
    ASSERT_TRUE(WaitFor([&] { return !IsProblemSolving(1) && SolvingEntryPoints().liveThreads() == 0; }, 120000));
    EXPECT_EQ(m_pWindow->CurrentNumber(), 2);
    bool bReported = false;
    for (const std::string& text : Script().asked)
        bReported = bReported || text.rfind("1 solution(s) found of the problem 1. ", 0) == 0;
    EXPECT_TRUE(bReported);
    ASSERT_NE(first.GetCurrentBoard(), nullptr);
    EXPECT_EQ(first.GetCurrentBoard()->m_pParent, first.GetStartBoard());
    EXPECT_EQ(first.GetCurrentBoard()->m_lastMove.m_from, 49); // Kb7
    EXPECT_EQ(first.GetCurrentBoard()->m_lastMove.m_to, 56);   // a8
    EXPECT_NE(ReadFile(m_Folder / "zadodERO.log").find(" #4 (AllSolutions) : Engine has completed: 1 solution(s) found"),
              std::string::npos)
        << ReadFile(m_Folder / "zadodERO.log");
    // Back at the problem, the board shows the position after the key.
    m_pWindow->GoToProblem(1, true, true, 1);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), first.GetCurrentBoard());
}

// An analysis of a position of a problem left meanwhile hands its move to
// the window: the problem waits after it, where the user comes back to.
TEST_F(SolveReportTest, AnAnalysisOfAProblemLeftMeanwhileLeavesItAfterTheMove)
{
    WriteFile(m_File, "UTF-8\n1 #3\n{\n    FEN: 7k/8/6K1/8/8/8/8/1R6\n}\n"
                      "2 #2\n{\n    FEN: 3R4/8/8/2p3K1/2p5/5B2/R1pPNB2/1b1k4\n}\n");
    Open(m_File.string());
    TChessProblem& first = *m_pWindow->CurrentProblem();
    // The analysis ran in the problem's search context.
    TChessboard* start = first.GetStartBoard();
    m_pWindow->GoToProblem(2, true, true, 1);
    ASSERT_EQ(first.GetCurrentBoard(), start);
    const TMove key{1, 49, 0, 0}; // Rb1-b7
    SolvingHost().MoveFoundElsewhere(first, start, key);
    TChessboard* after = first.GetCurrentBoard();
    ASSERT_NE(after, start);
    EXPECT_EQ(after->m_pParent, start);
    EXPECT_EQ(after->m_lastMove.m_from, 1);
    EXPECT_EQ(after->m_lastMove.m_to, 49);
    // A move the board does not allow is dropped.
    SolvingHost().MoveFoundElsewhere(first, start, TMove{63, 62, 0, 0});
    EXPECT_EQ(first.GetCurrentBoard(), after);
    // The board the move was chosen for decides, not where the problem
    // waits: the problem waits after the move again.
    const TMove other{1, 9, 0, 0}; // Rb1-b2
    SolvingHost().MoveFoundElsewhere(first, start, other);
    after = first.GetCurrentBoard();
    EXPECT_EQ(after->m_pParent, start);
    EXPECT_EQ(after->m_lastMove.m_to, 9);
    m_pWindow->GoToProblem(1, true, true, 1);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), after);
}

} // namespace
