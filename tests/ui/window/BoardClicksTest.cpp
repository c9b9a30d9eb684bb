// What the window shows and does for clicks on the controls beside the
// board: the status line's register count, the engine button, the threads
// and thread-peek controls, the main-variant mark and the details cells.
#include "ui/WindowFixture.h"

#include "board/node/PieceCodes.h"
#include "endgame/GlobalRegister.h"
#include "endgame/GlobalRegisterManager.h"
#include "endgame/TableType.h"
#include "platform/MessageBox.h"
#include "registers/TemporaryRegister.h"
#include "settings/Options.h"
#include "solving/SolvingCommands.h"
#include "ui/state/CommandTable.h"
#include "ui/solvinghost/SolvingSessions.h"
#include "ui/services/WindowServices.h"
#include "problems/VariantLines.h"
#include "settings/ProcessorCounts.h"

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>

using namespace ui;
using namespace uitest;

namespace {

class BoardClicksTest : public BoardWindowTest {
protected:
    // Records every start of a solve: the kind and whether all solutions.
    struct TStart {
        bool bAll;
        TSolveKind kind;
    };
    std::vector<TStart> m_Starts;
    void RecordStarts()
    {
        InstallSolvingEntryPoints({[this](TChessProblem&, TChessboard*, bool bAll, TSolveKind kind) {
                                       m_Starts.push_back({bAll, kind});
                                       return false;
                                   },
                                   [](TChessProblem& p) { p.Cancel(); },
                                   [] { return 0; }});
    }
};

// The status line counts the positions in the shown problem's temporary
// register, but not while a search of the problem fills it (only during the
// clear at its start).
TEST_F(BoardClicksTest, TheStatusLineCountsTheTemporaryRegister)
{
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    ASSERT_TRUE(problem->m_TempRegister);
    SizedTemporaryRegister(*problem);
    uint8_t squares[64] = {};
    squares[4] = WHITE_KING;
    squares[60] = BLACK_KING;
    for (const int sq : {33, 34, 35}) {
        squares[sq] = WHITE_PAWN;
        problem->m_TempRegister->StoreSquares(5, squares, true, 1);
        squares[sq] = EMPTY;
    }
    const uint32_t n = problem->m_TempRegister->GetElementsCount();
    ASSERT_EQ(n, 3u);
    const auto greenInStatusLine = [&] {
        const QImage image = Grab();
        for (int x = 1; x < 100; ++x)
            for (int y = 492; y < 507; ++y)
                if (const QColor c = image.pixelColor(x, y); c.green() > c.red() + 40 && c.green() > c.blue() + 40)
                    return true;
        return false;
    };
    EXPECT_EQ(m_pWindow->PaintState().nTempRegisterCount, n);
    EXPECT_TRUE(greenInStatusLine());

    const int32_t number = static_cast<int32_t>(problem->GetNumber());
    SolvingProblems.Insert(number);
    EXPECT_FALSE(m_pWindow->PaintState().bTempRegisterCountShown);
    EXPECT_FALSE(greenInStatusLine());
    g_bTempRegisterClearingAtStart.store(true);
    EXPECT_EQ(m_pWindow->PaintState().nTempRegisterCount, n);
    EXPECT_TRUE(greenInStatusLine());
    g_bTempRegisterClearingAtStart.store(false);
    SolvingProblems.Erase(number);
}

// The main-variant mark beside the moves saves the moves made as the main
// variant, and its tooltip says so.
TEST_F(BoardClicksTest, TheMainVariantMarkSavesTheMovesMade)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    Drag(Centre("h1"), Centre("h2"));
    Drag(Centre("a7"), Centre("a6"));
    Grab();
    const TRectRecord mark = m_pWindow->View().Layout().mainVariantMark;
    ASSERT_FALSE(mark.IsEmpty());
    EXPECT_NE(m_pWindow->View().ToolTipAt(mark.left + 2, mark.top + 2, m_pWindow->PaintState())
                  .find("Oznacz jako wariant główny (prawy klawisz: menu kontekstowe)"),
              std::string::npos);
    Click(QPoint(mark.left + 2, mark.top + 2));
    const std::string main = CurrentMainVariantName();
    ASSERT_EQ(problem.m_Variants.count(main), 1u);
    ASSERT_EQ(problem.m_Variants[main].m_Moves.size(), 2u);
    EXPECT_EQ(problem.m_Variants[main].m_Moves[1].m_sText, "a7-a6");
}

// The threads control: its upper half one thread more per level while every
// level's product and their sum stay below the engine's limit, its lower
// half one less; never below 1 nor above 32; only at the start with White
// to move and while nothing is solved.
TEST_F(BoardClicksTest, TheThreadsControlStepsTheThreadsWithinTheirLimits)
{
    Open(m_File.string());
    const uint64_t threadsBefore = NumberOfThreads.load();
    const uint32_t levelsBefore = MultithreadingLevels.load();
    const TRectRecord control = {562, 93, 589, 125};
    const QPoint up(570, 95), down(570, 120);
    const struct {
        uint64_t threads;
        uint32_t levels;
        QPoint at;
        uint64_t expected;
    } cases[] = {
        {4, 1, up, 5},    {4, 1, down, 3},  {1, 1, down, 1},  {32, 1, up, 32},
        {30, 3, up, 31},  // 31 + 961 + 29791 < 32767
        {31, 3, up, 31},  // 32^3 passes the limit
        {31, 2, up, 32},
    };
    for (const auto& c : cases) {
        NumberOfThreads.store(c.threads);
        MultithreadingLevels.store(c.levels);
        Grab();
        ASSERT_EQ(m_pWindow->View().Layout().threadsControl.left, control.left);
        Click(c.at);
        EXPECT_EQ(NumberOfThreads.load(), c.expected) << c.threads << " " << c.levels << " " << c.at.y();
    }
    // Black to move, or a solve running: the count stays.
    MultithreadingLevels.store(1);
    NumberOfThreads.store(4);
    Drag(Centre("h1"), Centre("h2"));
    Click(up);
    EXPECT_EQ(NumberOfThreads.load(), 4u);
    m_pWindow->OnCommand(ID_MOVE_BACK);
    const int32_t number = static_cast<int32_t>(m_pWindow->CurrentProblem()->GetNumber());
    SolvingProblems.Insert(number);
    Click(up);
    SolvingProblems.Erase(number);
    EXPECT_EQ(NumberOfThreads.load(), 4u);
    Click(up);
    EXPECT_EQ(NumberOfThreads.load(), 5u);
    NumberOfThreads.store(threadsBefore);
    MultithreadingLevels.store(levelsBefore);
}

// A release over a control beside the board acts on it even while a piece
// is held, and the drag ends with it: the piece stays on its square, and a
// later release without a press moves nothing.
TEST_F(BoardClicksTest, AControlActsOnAReleaseThatEndsADrag)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    int shown = 0;
    Script().dialog = [&shown](QDialog&) {
        ++shown;
        return static_cast<int>(QDialog::Rejected);
    };
    const uint64_t threadsBefore = NumberOfThreads.load();
    const uint32_t levelsBefore = MultithreadingLevels.load();
    MultithreadingLevels.store(1);
    NumberOfThreads.store(4);
    const auto centre = [](const TRectRecord& r) { return QPoint((r.left + r.right) / 2, r.top + 2); };
    const struct {
        const char* name;
        TRectRecord TWindowLayout::*control;
        bool bBlackHolds; // after Rh1-h2 Black holds a7, else White holds h1 at the start
        std::function<bool()> acted;
    } cases[] = {
        {"options", &TWindowLayout::options, true, [&] { return shown == 1; }},
        {"description", &TWindowLayout::description, true, [&] { return shown == 1; }},
        {"problem number", &TWindowLayout::problemNumber, true, [&] { return shown == 1; }},
        {"add tag", &TWindowLayout::addTag, true, [&] { return shown == 1; }},
        {"main variant", &TWindowLayout::mainVariantMark, true,
         [&] { return problem.m_Variants.count(CurrentMainVariantName()) == 1; }},
        {"threads", &TWindowLayout::threadsControl, false, [&] { return NumberOfThreads.load() == 5; }},
    };
    for (const auto& c : cases) {
        shown = 0;
        problem.m_Variants.clear();
        NumberOfThreads.store(4);
        while (m_pWindow->DisplayedBoard() != problem.GetStartBoard())
            m_pWindow->OnCommand(ID_MOVE_BACK);
        if (c.bBlackHolds)
            Drag(Centre("h1"), Centre("h2"));
        const auto squares = SquaresOf(m_pWindow->DisplayedBoard());
        Grab();
        const TRectRecord r = m_pWindow->View().Layout().*c.control;
        ASSERT_FALSE(r.IsEmpty()) << c.name;
        Drag(Centre(c.bBlackHolds ? "a7" : "h1"), centre(r));
        EXPECT_TRUE(c.acted()) << c.name;
        EXPECT_EQ(m_pWindow->PaintState().nMarkedSquare, -1) << c.name;
        Mouse(QEvent::MouseButtonRelease, Centre(c.bBlackHolds ? "a6" : "h3"));
        EXPECT_EQ(SquaresOf(m_pWindow->DisplayedBoard()), squares) << c.name << ": a drag outlived its release";
    }
    NumberOfThreads.store(threadsBefore);
    MultithreadingLevels.store(levelsBefore);
}

// The engine button: the left button solves (all solutions with Shift), the
// middle button solves and shows the main variant; the middle button does
// nothing anywhere else.  A click in the button's top-left corner asks the
// next start to keep the temporary register; any other click forgets it.
TEST_F(BoardClicksTest, TheEngineButtonStartsByButtonAndModifier)
{
    RecordStarts();
    Open(m_File.string());
    Click(QPoint(30, 490));
    WindowServices().keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    Click(QPoint(30, 490));
    Click(QPoint(30, 490), Qt::MiddleButton);
    WindowServices().keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
    Click(QPoint(30, 490), Qt::MiddleButton);
    const size_t nBefore = m_Starts.size();
    Click(QPoint(610, 15), Qt::MiddleButton); // the next-problem strip
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetNumber(), 1u);
    ASSERT_EQ(nBefore, 4u);
    EXPECT_EQ(m_Starts.size(), nBefore);
    const std::vector<std::pair<bool, TSolveKind>> expected = {{false, TSolveKind::Normal},
                                                               {true, TSolveKind::Normal},
                                                               {true, TSolveKind::MainVariant},
                                                               {false, TSolveKind::MainVariant}};
    for (size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(m_Starts[i].bAll, expected[i].first) << i;
        EXPECT_EQ(m_Starts[i].kind, expected[i].second) << i;
    }

    Click(QPoint(5, 465));
    EXPECT_TRUE(g_bKeepRegisterOnStart.load());
    Click(QPoint(30, 490));
    EXPECT_FALSE(g_bKeepRegisterOnStart.load());
    Click(QPoint(5, 465));
    Click(QPoint(200, 200));
    EXPECT_FALSE(g_bKeepRegisterOnStart.load());
    Mouse(QEvent::MouseButtonPress, QPoint(5, 465), Qt::RightButton);
    EXPECT_TRUE(g_bKeepRegisterOnStart.load()) << "the right button's corner too";
    Click(QPoint(200, 200));

    // The main-variant solve by its command takes Shift for all solutions.
    m_Starts.clear();
    WindowServices().keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ShiftModifier); };
    m_pWindow->OnCommand(ID_SOLVE_MAIN_VARIANT);
    WindowServices().keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
    m_pWindow->OnCommand(ID_KEY_MAIN_VARIANT);
    ASSERT_EQ(m_Starts.size(), 2u);
    EXPECT_TRUE(m_Starts[0].bAll);
    EXPECT_EQ(m_Starts[0].kind, TSolveKind::MainVariant);
    EXPECT_FALSE(m_Starts[1].bAll);
    // While the problem is solved the two commands do nothing, not even a notice.
    const int32_t number = static_cast<int32_t>(m_pWindow->CurrentProblem()->GetNumber());
    const size_t nAsked = Script().asked.size();
    SolvingProblems.Insert(number);
    m_pWindow->OnCommand(ID_SOLVE_MAIN_VARIANT);
    m_pWindow->OnCommand(ID_KEY_MAIN_VARIANT);
    SolvingProblems.Erase(number);
    EXPECT_EQ(m_Starts.size(), 2u);
    EXPECT_EQ(Script().asked.size(), nAsked);

    // While a regression test runs an idle engine button only ends it.
    g_bRegressionTestRunning.store(true);
    const size_t nStarts = m_Starts.size();
    Click(QPoint(30, 490));
    EXPECT_FALSE(g_bRegressionTestRunning.load());
    EXPECT_EQ(m_Starts.size(), nStarts);
}


// A click in position-setting mode sets up the position and still reaches
// the engine button and the problem strip: a solve starts, the next problem
// is shown; a piece dragged onto the button is taken off on the way.
TEST_F(BoardClicksTest, TheEngineButtonAndTheStripAnswerInPositionSetting)
{
    RecordStarts();
    Open(m_File.string());
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_TRUE(m_pWindow->IsPositionSettingMode());
    Drag(Centre("a7"), QPoint(30, 490));
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetStartBoard()->m_squares[Sq("a7")], EMPTY);
    EXPECT_EQ(m_Starts.size(), 1u);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());

    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_TRUE(m_pWindow->IsPositionSettingMode());
    Script().answers.push_back(platform::IDNO); // the edit is not saved
    Click(QPoint(610, 15));
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetNumber(), 2u);
    Click(QPoint(10, 15));
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetNumber(), 1u);
}

// After a Black move by hand the temporary register tells what it holds of
// the position: the shortest mate it knows, or no mate within the
// stipulation.
TEST_F(BoardClicksTest, ABlackMoveShowsWhatTheTemporaryRegisterKnows)
{
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    ASSERT_TRUE(problem->m_TempRegister);
    problem->m_TempRegister->m_nMaxElements.store(1u << 30);
    // #2 (3 plies): after Rh1-h2 a7-a6 one ply is left.
    Drag(Centre("h1"), Centre("h2"));
    Drag(Centre("a7"), Centre("a6"));
    const auto afterA6 = SquaresOf(m_pWindow->DisplayedBoard());
    m_pWindow->OnCommand(ID_MOVE_BACK);
    Drag(Centre("b7"), Centre("b6"));
    const auto afterB6 = SquaresOf(m_pWindow->DisplayedBoard());
    m_pWindow->OnCommand(ID_MOVE_BACK);
    problem->m_TempRegister->SetHashTableSize(16384, false);
    problem->m_TempRegister->StoreSquares(5, afterA6.data(), true, 1);
    problem->m_TempRegister->StoreSquares(1, afterB6.data(), false, 1);

    Drag(Centre("a7"), Centre("a6"));
    EXPECT_EQ(ShownStatusText(), "Temp.reg.: #3 (or less) in the current position");
    m_pWindow->OnCommand(ID_MOVE_BACK);
    Drag(Centre("b7"), Centre("b6"));
    EXPECT_EQ(ShownStatusText(), "Temp.reg.: no mate in the current position with the given stipulaton (#1)");
    m_pWindow->OnCommand(ID_MOVE_BACK);
    Drag(Centre("b7"), Centre("b5"));
    EXPECT_EQ(ShownStatusText(), "");
}

// The problem keeps the first board made by a move entered by hand; later
// moves by hand leave it.
TEST_F(BoardClicksTest, TheFirstBoardMadeByHandIsKept)
{
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    EXPECT_EQ(problem->m_pFirstHandMadeBoard, nullptr);
    Drag(Centre("h1"), Centre("h2"));
    TChessboard* const first = m_pWindow->DisplayedBoard();
    ASSERT_NE(first, problem->GetStartBoard());
    EXPECT_EQ(problem->m_pFirstHandMadeBoard, first);
    Drag(Centre("a7"), Centre("a6"));
    ASSERT_NE(m_pWindow->DisplayedBoard(), first);
    EXPECT_EQ(problem->m_pFirstHandMadeBoard, first);
    // Another problem made current forgets it.
    Script().answers = {platform::IDNO};
    m_pWindow->GoToProblem(2, true, true, 1);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 2);
    EXPECT_EQ(problem->m_pFirstHandMadeBoard, nullptr);
}

// A table of one type that answers every position with the same value.
class TFixedAnswerTable : public TGlobalRegister {
public:
    explicit TFixedAnswerTable(const uint16_t& answer) : m_answer(answer) {}
    uint16_t IsMateByIndex(const TChessboard&) const override { return m_answer; }

private:
    const uint16_t& m_answer;
};

// After a Black move the precalculated table of the position's type has the
// word: a mate length, no mate, or, holding no answer, an empty line where
// the mate in one that the position has is not shown.
TEST_F(BoardClicksTest, ABlackMoveShowsWhatThePrecalculatedTableSays)
{
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kb6, Rd1\n\tBlack: Ka8, Ph7\n}\n");
    uint16_t answer = 0;
    Open(m_File.string());
    TGlobalRegisterManager::Instance().AddLoaded(TypeNumberOfLetters("Rp"), std::make_unique<TFixedAnswerTable>(answer));
    const auto afterBlackMove = [&](uint16_t value) {
        answer = value;
        Drag(Centre("d1"), Centre("d2"));
        Drag(Centre("h7"), Centre("h6"));
        const std::string text = ShownStatusText();
        m_pWindow->OnCommand(ID_MOVE_BACK);
        m_pWindow->OnCommand(ID_MOVE_BACK);
        return text;
    };
    EXPECT_EQ(afterBlackMove(5), "#3 in current position");
    EXPECT_EQ(afterBlackMove(0), "No mate in this position");
    EXPECT_EQ(afterBlackMove(TABLE_NO_ANSWER), "");
    TGlobalRegisterManager::Instance().ReleaseAll(false);
    EXPECT_EQ(afterBlackMove(0), "#1 in current position") << "without the table, Rd8#";
}

// The table knows only the squares: after a Black double step that White may
// take en passant it is not asked, and the mate in one is shown instead.
TEST_F(BoardClicksTest, AnOpenEnPassantCaptureKeepsThePrecalculatedTableOut)
{
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kb6, Rd1, Pg5\n\tBlack: Ka8, Ph7\n}\n");
    const uint16_t answer = 0;
    Open(m_File.string());
    TGlobalRegisterManager::Instance().AddLoaded(TypeNumberOfLetters("RPp"), std::make_unique<TFixedAnswerTable>(answer));
    for (const auto& [to, expected] : {std::pair<const char*, const char*>{"h6", "No mate in this position"},
                                       {"h5", "#1 in current position"}}) {
        Drag(Centre("d1"), Centre("d2"));
        Drag(Centre("h7"), Centre(to));
        EXPECT_EQ(ShownStatusText(), expected) << "h7-" << to;
        m_pWindow->OnCommand(ID_MOVE_BACK);
        m_pWindow->OnCommand(ID_MOVE_BACK);
    }
    TGlobalRegisterManager::Instance().ReleaseAll(false);
}

// While a piece is dragged the square under it is framed: green for a legal
// move, red for an illegal one; over a promotion square a pawn shows the
// four pieces it may become in a one-pixel frame.  A double click's second
// press starts no drag.
TEST_F(BoardClicksTest, TheSquareUnderADraggedPieceShowsTheMove)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kb1, Rh1, Pc7\n\tBlack: Ka8, Pa7\n}\n");
    Open(m_File.string());
    const auto move = [&](QPoint p) {
        QWidget& view = m_pWindow->View();
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(view.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    const auto frame = [&](const char* square) {
        const QPoint corner = Centre(square) - QPoint(25, 25);
        return Grab().pixelColor(corner + QPoint(1, 25));
    };
    Mouse(QEvent::MouseButtonPress, Centre("h1"));
    move(Centre("h5"));
    TBoardPaintState s = m_pWindow->PaintState();
    EXPECT_EQ(s.nHoverSquare, 7 + 8 * 4);
    EXPECT_FALSE(s.bHoverMoveIllegal);
    EXPECT_EQ(frame("h5"), QColor(34, 204, 34));
    move(Centre("g2"));
    EXPECT_TRUE(m_pWindow->PaintState().bHoverMoveIllegal);
    EXPECT_EQ(frame("g2"), QColor(255, 0, 0));
    EXPECT_EQ(frame("h1"), QColor(255, 0, 0)) << "the origin carries the same colour";
    Mouse(QEvent::MouseButtonRelease, Centre("g2"));
    EXPECT_EQ(m_pWindow->PaintState().nHoverSquare, -1);

    Mouse(QEvent::MouseButtonPress, Centre("c7"));
    move(Centre("c8"));
    s = m_pWindow->PaintState();
    EXPECT_TRUE(s.bHoverPromotion);
    const QImage image = Grab();
    const QPoint c8 = Centre("c8") - QPoint(25, 25);
    // One pixel of frame, then the square's own colour inside it.
    EXPECT_EQ(image.pixelColor(c8 + QPoint(0, 25)), QColor(34, 204, 34));
    EXPECT_NE(image.pixelColor(c8 + QPoint(1, 25)), QColor(34, 204, 34));
    Mouse(QEvent::MouseButtonRelease, Centre("c8") + QPoint(15, 15)); // lower right: a knight
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[2 + 8 * 7], COLOR_WHITE | KIND_KNIGHT);

    // A double click on a Black man: its second press holds nothing.
    QWidget& view = m_pWindow->View();
    const QPoint a8 = Centre("a8");
    Mouse(QEvent::MouseButtonPress, a8);
    Mouse(QEvent::MouseButtonRelease, a8);
    QMouseEvent dbl(QEvent::MouseButtonDblClick, QPointF(a8), QPointF(view.mapToGlobal(a8)), Qt::LeftButton,
                    Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&view, &dbl);
    move(Centre("a7"));
    EXPECT_EQ(m_pWindow->PaintState().nHoverSquare, -1);
    EXPECT_EQ(m_pWindow->PaintState().nMarkedSquare, -1);
}

// While the main-variant demonstration plays on between its analyses the
// idle commands are off and Stop is on, and ends it.
TEST_F(BoardClicksTest, TheMainVariantDemonstrationHoldsTheIdleCommands)
{
    Open(m_File.string());
    m_pWindow->UpdateToolbar();
    EXPECT_TRUE(m_pWindow->Action(ID_SOLVE)->isEnabled());
    EXPECT_FALSE(m_pWindow->Action(ID_STOP)->isEnabled());
    g_bShowVariant.store(true);
    m_pWindow->UpdateToolbar();
    EXPECT_FALSE(m_pWindow->Action(ID_SOLVE)->isEnabled());
    EXPECT_FALSE(m_pWindow->Action(ID_POSITION_SETTING)->isEnabled());
    EXPECT_TRUE(m_pWindow->Action(ID_STOP)->isEnabled());
    m_pWindow->OnCommand(ID_STOP);
    EXPECT_FALSE(g_bShowVariant.load()) << "Stop ends the demonstration";
    EXPECT_TRUE(m_pWindow->Action(ID_SOLVE)->isEnabled());
}

// The demonstration of the main variant keeps the engine button from
// starting a solve: running, a click stops it; paused, the right part goes
// on with its next step and the left part stops it.
TEST_F(BoardClicksTest, TheEngineButtonStopsOrResumesTheDemonstration)
{
    RecordStarts();
    Open(m_File.string());
    g_bShowVariant.store(true);
    Click(QPoint(30, 490));
    EXPECT_FALSE(g_bShowVariant.load()) << "a running demonstration is stopped";
    EXPECT_TRUE(m_Starts.empty());

    g_bShowVariant.store(true);
    m_pWindow->OnCommand(ID_PAUSE);
    ASSERT_TRUE(m_pWindow->IsDemonstrationPaused());
    Click(QPoint(30, 490));
    EXPECT_FALSE(m_pWindow->IsDemonstrationPaused());
    ASSERT_TRUE(WaitFor([&] { return !m_Starts.empty(); }, 5000));
    EXPECT_EQ(m_Starts[0].kind, TSolveKind::MainVariant) << "the demonstration's next step";
    EXPECT_FALSE(m_Starts[0].bAll);

    m_Starts.clear();
    g_bShowVariant.store(true);
    m_pWindow->OnCommand(ID_PAUSE);
    Click(QPoint(10, 490));
    EXPECT_FALSE(g_bShowVariant.load()) << "the stop part ends a paused demonstration";
    EXPECT_TRUE(m_Starts.empty());
}

// The engine button's right click starts an all-solutions solve only when
// nothing is under way: the demonstration of the main variant, running or
// paused, is paused by it, and starts nothing.
TEST_F(BoardClicksTest, TheRightClickOnTheEngineButtonPausesTheDemonstration)
{
    RecordStarts();
    Open(m_File.string());
    auto rightClick = [&] { Mouse(QEvent::MouseButtonPress, QPoint(30, 490), Qt::RightButton); };
    for (const bool bPausedFirst : {false, true}) {
        g_bShowVariant.store(true);
        if (bPausedFirst)
            m_pWindow->OnCommand(ID_PAUSE);
        rightClick();
        EXPECT_TRUE(g_bShowVariant.load()) << bPausedFirst;
        EXPECT_TRUE(m_pWindow->IsDemonstrationPaused()) << bPausedFirst;
        QApplication::processEvents();
        EXPECT_TRUE(m_Starts.empty()) << bPausedFirst;
        m_pWindow->OnCommand(ID_STOP);
        ASSERT_FALSE(g_bShowVariant.load());
    }
    PromptHeuristicsOnce.store(false);
    rightClick();
    ASSERT_TRUE(WaitFor([&] { return !m_Starts.empty(); }, 5000));
    EXPECT_TRUE(m_Starts[0].bAll);
    EXPECT_EQ(m_Starts[0].kind, TSolveKind::Normal);
    EXPECT_FALSE(PromptHeuristicsOnce.load());
    // With Ctrl held the heuristics dialog is asked for first.
    WindowServices().keyboardModifiers = [] { return Qt::KeyboardModifiers(Qt::ControlModifier); };
    rightClick();
    WindowServices().keyboardModifiers = [] { return Qt::KeyboardModifiers(); };
    ASSERT_TRUE(WaitFor([&] { return m_Starts.size() == 2; }, 5000));
    EXPECT_TRUE(m_Starts[1].bAll);
    EXPECT_TRUE(PromptHeuristicsOnce.exchange(false));
}

// The variant name box: saving lists the main variant's name first and the
// other variants after it; every box starts with the hint to type over.
TEST_F(BoardClicksTest, TheVariantNameBoxOffersTheMainVariantFirst)
{
    Open(m_File.string());
    Drag(Centre("h1"), Centre("h2"));
    m_pWindow->VariantCommand(ID_SAVE_VARIANT, "Another");
    m_pWindow->VariantCommand(ID_SAVE_VARIANT, CurrentMainVariantName());
    std::string text;
    std::vector<std::string> listed;
    Script().dialog = [&](QDialog& d) {
        text = static_cast<QLineEdit*>(ControlOf(d, 1009))->text().toStdString();
        listed.clear();
        for (const QLabel* label : d.findChildren<QLabel*>())
            listed.push_back(label->text().toStdString());
        return static_cast<int>(QDialog::Rejected);
    };
    m_pWindow->OnCommand(ID_SAVE_VARIANT);
    EXPECT_EQ(text, "Select/enter name");
    EXPECT_EQ(listed, (std::vector<std::string>{"Main variant", "Another"}));
    m_pWindow->OnCommand(ID_SHOW_VARIANT);
    EXPECT_EQ(text, "Select/enter name");
    EXPECT_EQ(listed, (std::vector<std::string>{"Another", "Main variant"}));
}

// In a game the engine answers a move made by hand.
TEST_F(BoardClicksTest, AMoveByHandInAGameIsAnsweredByTheEngine)
{
    RecordStarts();
    WriteFile(m_File, "UTF-8\n1 \n{\n    FEN: 4k3/8/8/8/8/8/8/R3K3\n}\n"
                      "2 #2\n{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n");
    Open(m_File.string());
    ASSERT_EQ(m_pWindow->CurrentProblem()->m_nType, PROBLEM_NO_STIPULATION);
    Drag(Centre("a1"), Centre("a7"));
    ASSERT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("a7")], WHITE_ROOK);
    ASSERT_TRUE(WaitFor([&] {
        QApplication::processEvents();
        return !m_Starts.empty();
    }));
    EXPECT_FALSE(m_Starts[0].bAll);

    // A mate problem waits for the user.
    m_pWindow->GoToProblem(2, true, false, 1);
    m_Starts.clear();
    Drag(Centre("h1"), Centre("h2"));
    for (int i = 0; i < 30; ++i) {
        QApplication::processEvents();
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    EXPECT_TRUE(m_Starts.empty());
}

// A presentation pauses and resumes by the menu and the engine button: paused
// it makes no move, the menu offers Resume, the button shows the paused face;
// Stop ends it.
TEST_F(BoardClicksTest, APresentationPausesResumesAndStops)
{
    Open(m_File.string());
    Drag(Centre("h1"), Centre("h2"));
    Drag(Centre("a7"), Centre("a6"));
    m_pWindow->OnCommand(ID_SAVE_MAIN_VARIANT);
    m_pWindow->OnCommand(ID_MOVE_BACK);
    m_pWindow->OnCommand(ID_MOVE_BACK);
    m_pWindow->OnCommand(ID_PRESENT_MAIN_VARIANT);
    ASSERT_TRUE(m_pWindow->IsPresenting());
    const auto made = [&] { return m_pWindow->PaintState().movesMade.size(); };
    // Each move is animated: its from square is marked before it is made,
    // its to square after; the board ignores the mouse until it is made.
    const auto marked = [&] { return m_pWindow->PaintState().nMarkedSquare; };
    EXPECT_EQ(marked(), Sq("h1"));
    EXPECT_EQ(made(), 0u);
    EXPECT_TRUE(m_pWindow->IsAnimatingMove());
    ASSERT_TRUE(WaitFor([&] { return made() == 1; }, 5000));
    EXPECT_EQ(marked(), Sq("h2"));
    // Paused after a move: the next one is not shown.
    m_pWindow->OnCommand(ID_PAUSE);
    EXPECT_TRUE(m_pWindow->Action(ID_RESUME)->isEnabled());
    EXPECT_FALSE(m_pWindow->Action(ID_PAUSE)->isEnabled());
    EXPECT_EQ(m_pWindow->PaintState().startStop, TStartStopFace::Paused);
    EXPECT_FALSE(WaitFor([&] { return made() == 2; }, 1500)) << "paused, no move is made";
    Click(QPoint(440, 105)); // the undo arrow belongs to the presentation
    Click(QPoint(450, 140)); // and so does the moves column
    EXPECT_EQ(made(), 1u);
    EXPECT_NE(marked(), Sq("a7"));
    Click(QPoint(30, 490)); // the engine button's right part resumes
    EXPECT_FALSE(m_pWindow->Action(ID_RESUME)->isEnabled());
    EXPECT_TRUE(WaitFor([&] { return marked() == Sq("a7"); }, 5000));
    EXPECT_EQ(made(), 1u);
    EXPECT_TRUE(WaitFor([&] { return made() == 2; }, 5000));
    EXPECT_TRUE(WaitFor([&] { return !m_pWindow->IsPresenting(); }, 5000));
    EXPECT_EQ(marked(), -1);
    EXPECT_FALSE(m_pWindow->IsAnimatingMove());

    // Paused on a marked move: the move is finished, then the presentation
    // waits; it ends with the problem left.
    m_pWindow->OnCommand(ID_MOVE_BACK);
    m_pWindow->OnCommand(ID_MOVE_BACK);
    m_pWindow->OnCommand(ID_PRESENT_MAIN_VARIANT);
    m_pWindow->OnCommand(ID_PAUSE);
    ASSERT_EQ(marked(), Sq("h1"));
    // The move being shown is finished; paused, no animation holds the
    // searches that wait for the board.
    EXPECT_TRUE(WaitFor([&] { return made() == 1 && g_nMoveAnimations.load() == 0; }, 5000));
    EXPECT_FALSE(WaitFor([&] { return made() == 2; }, 2000));
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    EXPECT_FALSE(m_pWindow->IsPresenting());
    EXPECT_FALSE(m_pWindow->IsAnimatingMove());
    m_pWindow->OnCommand(ID_PREVIOUS_PROBLEM);

    // Stop ends a presentation before its last move.
    m_pWindow->OnCommand(ID_MOVE_BACK);
    m_pWindow->OnCommand(ID_MOVE_BACK);
    m_pWindow->OnCommand(ID_PRESENT_MAIN_VARIANT);
    ASSERT_TRUE(m_pWindow->IsPresenting());
    m_pWindow->OnCommand(ID_STOP);
    EXPECT_FALSE(m_pWindow->IsPresenting());
}

} // namespace

// The moves column: a commented move's bubble stands before its text, and a
// line whose first half-move is Black's fills the first column numbered "1.".
TEST_F(BoardClicksTest, TheMovesColumnPlacesCommentsAndABlackFirstLine)
{
    WriteFile(m_File, "UTF-8\n1 #3\n//!VARIANTS\n//!{Main variant} Rb1-b7[the quiet key] Kh8-g8 Rb7-b8\n"
                      "//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_SHOW_MAIN_VARIANT);
    m_pWindow->OnCommand(ID_MOVE_REDO);
    ASSERT_EQ(m_pWindow->PaintState().movesMadeComments, std::vector<std::string>{"the quiet key"});
    const QImage image = Grab();
    const auto bubblePixels = [&](int left, int right) {
        int n = 0;
        for (int x = left; x < right; ++x)
            for (int y = 130; y < 155; ++y)
                n += image.pixelColor(x, y) == QColor(255, 255, 210);
        return n;
    };
    EXPECT_GT(bubblePixels(457, 475), 0) << "the bubble in the 18 pixels before the move";
    EXPECT_EQ(bubblePixels(475, 600), 0) << "nothing after the move's text";

    // A game whose start has Black to move.
    WriteFile(m_File, "UTF-8\n1\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, Pa7\n}\n");
    Reopen();
    TChessProblem* problem = m_pWindow->CurrentProblem();
    ASSERT_NE(problem, nullptr);
    TChessboard* start = problem->GetStartBoard();
    start->m_shPliesLeft = start->m_shPliesAtRoot = static_cast<uint16_t>(start->m_shPliesAtRoot - 1);
    problem->m_wPlies = problem->m_wSearchPlies = static_cast<uint16_t>(start->m_shPliesAtRoot);
    Drag(Centre(Sq("a7")), Centre(Sq("a6")));
    ASSERT_EQ(m_pWindow->PaintState().movesMade.size(), 1u);
    Grab();
    EXPECT_EQ(m_pWindow->View().MovesColumnCellAt(450, 140), 0) << "the first half-move in the first column";
    EXPECT_EQ(m_pWindow->View().MovesColumnCellAt(530, 140), -1);
}
