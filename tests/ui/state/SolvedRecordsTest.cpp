// Where the record of a solve started from the window goes: under the
// position solved, whether it was pasted, shifted or turned since the problem
// was made (and a swap of colours moves the register at once); and "Only unsolved problems" after a save and a
// reopen of the file.
#include <gtest/gtest.h>

#include "ui/UiTestSupport.h"

#include <QClipboard>
#include <QGuiApplication>

#include "board/texts/Fen.h"
#include "problems/ChessProblem.h"
#include "registers/ChessboardId.h"
#include "registers/SolvedProblemsFiles.h"
#include "registers/TemporaryRegister.h"
#include "ui/boardview/BoardView.h"
#include "ui/state/CommandTable.h"
#include "ui/state/ProblemSearch.h"

#include "ui/WindowFixture.h"

using namespace ui;
using namespace uitest;

namespace {

class SolvedRecordsTest : public WindowTest {
protected:
    void SetUp() override
    {
        WindowTest::SetUp();
        SetSolvedProblemsFolder(m_Folder / "SolvedProblemsDB");
        std::filesystem::create_directories(m_Folder / "SolvedProblemsDB");
    }
    void TearDown() override
    {
        WindowTest::TearDown();
        SetSolvedProblemsFolder("SolvedProblemsDB");
    }
    // The record file of a position, by its squares.
    static std::filesystem::path RecordOf(const std::array<uint8_t, 64>& squares)
    {
        TChessboardId id;
        id.FromSquares(squares.data());
        return GetSolvedProblemsDBFileName2(id);
    }
    void SolveAndWait()
    {
        m_pWindow->OnCommand(ID_SOLVE);
        ASSERT_TRUE(WaitFor([&] { return !m_pWindow->IsCurrentProblemSolving() && SolvingEntryPoints().liveThreads() == 0; },
                            120000));
        ASSERT_TRUE(WaitFor([&] { return g_nMoveAnimations.load() == 0; }));
    }
};

TEST_F(SolvedRecordsTest, EachSolveIsFiledUnderItsOwnPositionAndUnsolvedOnlyFindsTheRest)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_Folder / "options.ini", "[chess]\nLanguageId=1\n");
    Open(m_File.string()); // problems 1, 2 and 5, none solved
    m_pWindow->NewProblem();
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    const uint32_t n = problem.GetNumber();
    const auto twoKings = SquaresOf(problem.GetStartBoard());
    ASSERT_TRUE(m_pWindow->ChangeStipulation(5)); // #7: a solve that is recorded
    // Kc8 against Kc6 and Qe1: mate at once (Qe8), so every length mates.
    QGuiApplication::clipboard()->setText("2k5/8/2K5/8/8/8/8/4Q3 w - - 0 1");
    m_pWindow->OnCommand(ID_PASTE);
    ASSERT_EQ(problem.GetStartBoard()->m_squares[58], 0x81); // c8

    // Pasted, then shifted a file right and turned, each solved where it
    // stands; then with the colours swapped.
    std::vector<std::array<uint8_t, 64>> solved;
    for (int command : {0, int(ID_SHIFT_RIGHT), int(ID_ROTATE)}) {
        if (command != 0)
            m_pWindow->OnCommand(command);
        solved.push_back(SquaresOf(problem.GetStartBoard()));
        SolveAndWait();
        EXPECT_TRUE(std::filesystem::exists(RecordOf(solved.back()))) << ToFen(*problem.GetStartBoard(), true);
    }
    for (size_t i = 1; i < solved.size(); ++i)
        EXPECT_NE(solved[i], solved[i - 1]);
    EXPECT_FALSE(std::filesystem::exists(RecordOf(twoKings)));
    // Swapped, the register follows at once: the turned position's record
    // is not shown for it, and what is analysed goes under the new position.
    m_pWindow->OnCommand(ID_SWAP_COLOURS);
    const auto swapped = SquaresOf(problem.GetStartBoard());
    ASSERT_NE(swapped, solved.back());
    EXPECT_TRUE(std::equal(swapped.begin(), swapped.end(), problem.m_Register->m_rootPosition));
    const auto recorded = [&] {
        const uint16_t plies = problem.GetStartBoard()->m_shPliesLeft;
        return problem.m_Register->IsRootMate(plies) || problem.m_Register->IsRootNoMate(plies);
    };
    EXPECT_FALSE(recorded());
    // Turned back to the position solved last: its record answers again.
    m_pWindow->OnCommand(ID_SWAP_COLOURS);
    ASSERT_EQ(SquaresOf(problem.GetStartBoard()), solved.back());
    EXPECT_TRUE(std::equal(solved.back().begin(), solved.back().end(), problem.m_Register->m_rootPosition));
    EXPECT_TRUE(recorded());

    // Saved and opened again: the solved problem is left out, the others found.
    ASSERT_EQ(m_pWindow->OnFileSave(), TSaveResult::Saved);
    Reopen();
    TFindCriteria criteria;
    criteria.bUnsolvedOnly = true;
    const std::atomic<bool> bRunning{true};
    TProblemSearchRun run;
    run.pRunning = &bRunning;
    EXPECT_EQ(SearchProblems(GetProgramCollection(), criteria, run).matches,
              (std::vector<int32_t>{1, 2, 5}));
    ASSERT_NE(GetProgramCollection().Find(n), nullptr);

    // A new problem's two kings were never solved: its face says so.
    m_pWindow->NewProblem();
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_TRUE(m_pWindow->IsMovesMode());
    EXPECT_EQ(m_pWindow->PaintState().startStop, TStartStopFace::Start);
    SaveGrab(Grab(), "new_problem_after_records");
}

} // namespace
