#pragma once
// The main window started offscreen on a folder of its own, with every
// question answered by the script.
#include <gtest/gtest.h>

#include "UiTestSupport.h"

#include "board/node/Chessboard.h"
#include "platform/ProgramDirectory.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "registers/TemporaryRegister.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingCommands.h"
#include "ui/window/MainWindow.h"
#include "ui/solvinghost/SolvingSessions.h"
#include "ui/startup/Startup.h"

#include <QApplication>
#include <QMouseEvent>
#include <QPainter>

#include <array>
#include <cstring>
#include <fstream>
#include <sstream>
#include <thread>

namespace uitest {
using namespace ui;

inline const char* const ThreeProblems = "UTF-8\n"
                                  "1 #2\n{\n\tDesc: First\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n"
                                  "2 #3\n{\n\tDesc: Second\n\tWhite: Ke1, Qh5, Bc4\n\tBlack: Ke8, Nb8, Pf7\n}\n"
                                  "5 #2\n{\n\tDesc: Third\n\tWhite: Kg1, Rd1\n\tBlack: Kg8, Pf7, g7, h7\n}\n";

// The problem's temporary register, sized for the few entries a test stores.
inline TAggregatedTemporaryChessboardRegister& SizedTemporaryRegister(TChessProblem& problem)
{
    problem.m_TempRegister->SetHashTableSize(1024, false);
    problem.m_TempRegister->m_nMaxElements.store(1u << 30);
    return *problem.m_TempRegister;
}

inline void WriteFile(const std::filesystem::path& path, const std::string& text)
{
    std::ofstream(path, std::ios::binary) << text;
}

// The 64 squares of a board.
inline std::array<uint8_t, 64> SquaresOf(const TChessboard* board)
{
    std::array<uint8_t, 64> a{};
    std::memcpy(a.data(), board->m_squares, 64);
    return a;
}

inline std::string ReadFile(const std::filesystem::path& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream ss;
    ss << in.rdbuf();
    return ss.str();
}

// The window on a folder of its own, started as the program starts it.
class WindowTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        InstallScriptedServices();
        m_Folder = TempFolder(::testing::UnitTest::GetInstance()->current_test_info()->name());
        platform::SetProgramDirectory(m_Folder);
        setenv("XDG_RUNTIME_DIR", m_Folder.c_str(), 1);
        m_File = m_Folder / "problems.cp";
        WriteFile(m_File, ThreeProblems);
        InstallQuietSolving();
    }
    static void InstallQuietSolving()
    {
        InstallSolvingEntryPoints({[](TChessProblem&, TChessboard*, bool, TSolveKind) { return false; },
                                   [](TChessProblem& p) { p.Cancel(); },
                                   [] { return static_cast<int>(GetRunningSessionsCount()); }});
    }
    void TearDown() override
    {
        // The test's own entry points may refer to its locals.
        InstallQuietSolving();
        if (m_pWindow) {
            for (const auto& [n, p] : GetProgramCollection().m_Collection) {
                SolvingProblems.Erase(static_cast<int32_t>(n));
                StoppingProblems.Erase(static_cast<int32_t>(n));
            }
            m_pWindow->close();
            m_pWindow.reset();
            // The process goes on with the next test: problems are freed again.
            g_bProgramClosing.store(false);
        }
        if (m_Solver.joinable())
            m_Solver.join();
        QApplication::processEvents();
    }
    // The program starts in position-setting mode; most tests make moves and
    // leave it first, as the user does.
    void Open(const std::string& file, bool bLeavePositionSetting = true)
    {
        m_State = StartProgram("/opt/torvale/torvale");
        std::thread startup;
        m_pWindow = CreateMainWindow(m_State, file, startup);
        startup.join();
        ASSERT_TRUE(WaitFor([&] { return m_pWindow->IsReady(); }));
        if (bLeavePositionSetting && m_pWindow->IsPositionSettingMode())
            m_pWindow->TogglePositionSettingMode();
    }
    void Reopen()
    {
        m_pWindow->close();
        m_pWindow.reset();
        m_State = {};
        Open(m_File.string());
    }
    QImage Grab()
    {
        QImage image(m_pWindow->View().width(), m_pWindow->View().height(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        m_pWindow->View().PaintState(painter, m_pWindow->PaintState());
        return image;
    }

    std::filesystem::path m_Folder;
    std::filesystem::path m_File;
    TStartupState m_State;
    std::unique_ptr<TMainWindow> m_pWindow;
    std::thread m_Solver;
};

// The window driven by the mouse through its view, as the user drives it.
class BoardWindowTest : public WindowTest {
protected:
    // Presses, releases or moves with a button through the view; the areas
    // are those of a paint made first.
    void Mouse(QEvent::Type type, QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        Grab();
        QWidget& view = m_pWindow->View();
        QMouseEvent e(type, QPointF(p), QPointF(view.mapToGlobal(p)), button,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : button, Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    }
    void Drag(QPoint from, QPoint to)
    {
        Mouse(QEvent::MouseButtonPress, from);
        Mouse(QEvent::MouseButtonRelease, to);
    }
    void Click(QPoint p, Qt::MouseButton button = Qt::LeftButton)
    {
        Mouse(QEvent::MouseButtonPress, p, button);
        Mouse(QEvent::MouseButtonRelease, p, button);
    }
    static int Sq(const char* name) { return (name[0] - 'a') + 8 * (name[1] - '1'); }
    QPoint Centre(int square) const
    {
        return TBoardView::SquareOrigin(square, m_pWindow->IsBoardFlipped()) + QPoint(25, 25);
    }
    QPoint Centre(const char* name) const { return Centre(Sq(name)); }
};

} // namespace uitest
