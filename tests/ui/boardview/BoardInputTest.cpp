// Moves entered with the mouse, taken back and made again; the position
// edited in position-setting mode, saved and read back; undo of edits.
#include "ui/WindowFixture.h"
#include <functional>

#include "board/node/NodeStack.h"
#include "board/node/ChessException.h"
#include "board/node/PieceCodes.h"
#include "board/node/SpecialHeuristics.h"
#include "endgame/GlobalRegisterManager.h"
#include "platform/MessageBox.h"
#include "settings/Options.h"
#include "problems/ProblemCollection.h"
#include "problems/VariantLines.h"
#include "problems/VariantOperations.h"
#include "registers/TemporaryRegister.h"
#include "solving/RunningSessions.h"
#include "solving/SolvingCommands.h"
#include "solving/SolvingThread.h"
#include "support/engine/QueenTableFolder.h"
#include "ui/state/CommandTable.h"
#include "ui/dialogs/LineDialogs.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "ui/solvinghost/SolvingSessions.h"
#include "ui/services/DisplayTexts.h"
#include "ui/services/WindowServices.h"
#include "board/makers/HeurParams.h"

#include <QClipboard>
#include <QComboBox>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstring>
#include <tuple>
#include <deque>
#include <map>

// Qt's own entry for a key press to try the shortcuts (what its test
// library uses for widgets).
Q_GUI_EXPORT bool qt_sendShortcutOverrideEvent(QObject* o, ulong timestamp, int k, Qt::KeyboardModifiers mods,
                                               const QString& text = QString(), bool autorep = false, ushort count = 1);

using namespace ui;
using namespace uitest;

namespace {

class BoardInputTest : public BoardWindowTest {
protected:
    std::array<uint8_t, 64> Squares() const { return SquaresOf(m_pWindow->DisplayedBoard()); }
};

// The start/stop button asks the problem's register of solved positions:
// the defending side to move shows whether it holds the position; a later
// position with White to move shows one book when it holds it.
TEST_F(BoardInputTest, TheStartButtonShowsWhatTheSolvedPositionsRegisterHolds)
{
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    EXPECT_EQ(m_pWindow->PaintState().startStop, TStartStopFace::NotInRegister);
    const auto afterWhite = Squares();
    problem->m_Register->InsertDefence(2, afterWhite.data(), true, nullptr, false);
    EXPECT_EQ(m_pWindow->PaintState().startStop, TStartStopFace::InRegister);

    Drag(Centre(Sq("a7")), Centre(Sq("a6")));
    EXPECT_EQ(m_pWindow->PaintState().startStop, TStartStopFace::Start);
    const auto afterBlack = Squares();
    problem->m_Register->Insert(1, afterBlack.data(), false, nullptr, false);
    EXPECT_EQ(m_pWindow->PaintState().startStop, TStartStopFace::Solved);
}

// A known composition with the known settings in full use (2): green title
// and a green double line along the board's bottom and right edges; with 1
// nothing changes, nor for an unknown position.
TEST_F(BoardInputTest, AKnownCompositionIsFramedGreenOnlyWithTheSettingAtTwo)
{
    WriteFile(m_File, "UTF-8\n1 #9\n{\n    FEN: 8/8/8/8/7R/7P/6p1/2B1K1kb\n}\n"
                      "2 #2\n{\n    White: Kb1, Qd1, Rh1\n    Black: Ka8, a7, b7\n}\n");
    Open(m_File.string());
    const uint8_t before = UsePredefinedIndications.load();
    for (const uint8_t setting : {uint8_t{2}, uint8_t{1}}) {
        UsePredefinedIndications.store(setting);
        for (const uint32_t n : {1u, 2u}) {
            m_pWindow->GoToProblem(n, true, false, 1);
            const bool bGreen = setting == 2 && n == 1;
            EXPECT_EQ(m_pWindow->PaintState().bKnownComposition, bGreen) << int(setting) << " " << n;
            const QImage image = Grab();
            EXPECT_EQ(image.pixelColor(400, 200) == QColor(0, 128, 0), bGreen) << int(setting) << " " << n;
            EXPECT_EQ(image.pixelColor(200, 431) == QColor(0, 128, 0), bGreen);
        }
    }
    UsePredefinedIndications.store(before);
}

TEST_F(BoardInputTest, MovesByClicksAreMadeUndoneAndRedone)
{
    Open(m_File.string());
    ASSERT_TRUE(m_pWindow->IsMovesMode());
    const auto start = Squares();
    // A press on a Black piece with White to move, or on an empty square, holds nothing.
    Drag(Centre(Sq("a7")), Centre(Sq("a6")));
    Drag(Centre(Sq("c3")), Centre(Sq("c4")));
    EXPECT_EQ(Squares(), start);

    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    Drag(Centre(Sq("a7")), Centre(Sq("a6")));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("h2")], COLOR_WHITE | KIND_ROOK);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("a6")], COLOR_BLACK | KIND_PAWN);
    const auto after = Squares();
    EXPECT_EQ(m_pWindow->PaintState().movesMade, (std::vector<std::string>{"Rh1-h2", "a7-a6"}));

    // An illegal move changes nothing and keeps the line.
    Drag(Centre(Sq("h2")), Centre(Sq("g3")));
    EXPECT_EQ(Squares(), after);

    // Back twice by the undo arrow and the command; the redo list holds the line.
    Click(QPoint(440, 105));
    m_pWindow->OnCommand(ID_MOVE_BACK);
    EXPECT_EQ(Squares(), start);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());
    EXPECT_EQ(m_pWindow->PaintState().movesRedo, (std::vector<std::string>{"Rh1-h2", "a7-a6"}));
    SaveGrab(Grab(), "moves_column");
    Click(QPoint(475, 105));
    m_pWindow->OnCommand(ID_MOVE_REDO);
    EXPECT_EQ(Squares(), after);
    EXPECT_TRUE(m_pWindow->RedoLists().IsEmpty(1));

    // A click on the first half-move of the column shows the position after it.
    Grab();
    const int cell = m_pWindow->View().MovesColumnCellAt(450, 140);
    EXPECT_EQ(cell, 0);
    Click(QPoint(450, 140));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesAtRoot - m_pWindow->DisplayedBoard()->m_shPliesLeft, 1);

    // A different move from there empties the redo list.
    m_pWindow->OnCommand(ID_MOVE_BACK);
    Drag(Centre(Sq("h1")), Centre(Sq("h3")));
    EXPECT_TRUE(m_pWindow->RedoLists().IsEmpty(1));
}

// A White move played again from the redo list is judged without the
// heuristics the start position carries: its board holds none, and the
// threat is the plain one.
TEST_F(BoardInputTest, AMovePlayedAgainCarriesNoHeuristicsOfTheStart)
{
    Open(m_File.string());
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    m_pWindow->OnCommand(ID_MOVE_BACK);
    TChessboard* start = m_pWindow->CurrentProblem()->GetStartBoard();
    ASSERT_EQ(m_pWindow->DisplayedBoard(), start);
    start->m_specialHeuristics = SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE;
    start->m_heurParams = ComputeHeurParams(*start);
    m_pWindow->OnCommand(ID_MOVE_REDO);
    const TChessboard* shown = m_pWindow->DisplayedBoard();
    ASSERT_NE(shown, start);
    EXPECT_EQ(shown->m_squares[Sq("h2")], COLOR_WHITE | KIND_ROOK);
    EXPECT_EQ(shown->m_specialHeuristics, 0u);
    EXPECT_EQ(shown->m_heurParams, ComputeHeurParams(*shown));
    EXPECT_EQ(ShownStatusText(), "threat: Qd1-d8, Rh2-h8 (#1)");

    // A variant played back: its positions carry none either, and the start
    // keeps its own.
    m_pWindow->OnCommand(ID_SAVE_MAIN_VARIANT);
    const TVariant* pMain = FindMainVariant(*m_pWindow->CurrentProblem());
    ASSERT_NE(pMain, nullptr);
    const TVariant main = *pMain;
    ASSERT_TRUE(m_pWindow->PlayVariant(main, false, true));
    shown = m_pWindow->DisplayedBoard();
    ASSERT_NE(shown, start);
    EXPECT_EQ(shown->m_specialHeuristics, 0u);
    EXPECT_EQ(start->m_specialHeuristics, SH_KEEPKINGONTHEEDGE | SH_FINDFORCEDMATE);
}

// Changing the problem's kind goes back to the start by taking the moves
// back: they stay in the redo list and can be played again.
TEST_F(BoardInputTest, ChangingTheKindKeepsTheMovesTakenBackForRedo)
{
    Open(m_File.string());
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    Drag(Centre(Sq("a7")), Centre(Sq("a6")));
    TChessProblem* problem = m_pWindow->CurrentProblem();
    m_pWindow->OnCommand(ID_TYPE_SELF);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), problem->GetStartBoard());
    EXPECT_EQ(problem->GetStartBoard()->m_shPliesLeft, 5);
    EXPECT_EQ(m_pWindow->PaintState().movesRedo, (std::vector<std::string>{"Rh1-h2", "a7-a6"}));
    m_pWindow->OnCommand(ID_MOVE_REDO);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("h2")], COLOR_WHITE | KIND_ROOK);
}

// The found solutions stand in the progress panel and leave the moves list
// alone; the list is not drawn in position-setting mode.
TEST_F(BoardInputTest, TheMovesListFollowsTheHeadTextAndTheMode)
{
    Open(m_File.string());
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    Grab();
    ASSERT_EQ(m_pWindow->View().MovesColumnCellAt(450, 140), 0);

    const int n = static_cast<int>(m_pWindow->CurrentProblem()->GetNumber());
    ProgressDisplay().SetCurrentProblem(n);
    ProgressDisplay().FoundMove(0x1B0B, "Rh1-h2", n, false);
    TProgressReport r;
    r.nProblem = n;
    r.bRoot = true;
    ASSERT_TRUE(ProgressDisplay().Report(r));
    ASSERT_FALSE(ProgressDisplay().Snapshot().sHeadText.empty());
    Grab();
    EXPECT_EQ(m_pWindow->View().MovesColumnCellAt(450, 140), 0) << "the head text stands in the panel only";

    ProgressDisplay().SetStatusText("Rh1-h2 (done)");
    Grab();
    EXPECT_EQ(m_pWindow->View().MovesColumnCellAt(450, 140), 0);

    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_FALSE(m_pWindow->IsMovesMode());
    Grab();
    EXPECT_EQ(m_pWindow->View().MovesColumnCellAt(450, 140), -1);
}

TEST_F(BoardInputTest, PromotionPieceIsChosenByTheQuarterOnTheScreen)
{
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Ka1, Pe7\n\tBlack: Kh5\n}\n");
    struct TCase {
        bool bFlipped;
        QPoint offset; // from the target square's top-left corner
        uint8_t kind;
    };
    const TCase cases[] = {
        {false, {10, 10}, KIND_QUEEN}, {false, {40, 10}, KIND_ROOK},   {false, {10, 40}, KIND_BISHOP},
        {false, {40, 40}, KIND_KNIGHT}, {true, {40, 40}, KIND_KNIGHT}, {true, {10, 10}, KIND_QUEEN},
    };
    Open(m_File.string());
    for (const TCase& c : cases) {
        if (m_pWindow->IsBoardFlipped() != c.bFlipped)
            m_pWindow->OnCommand(ID_FLIP);
        Drag(Centre(Sq("e7")), TBoardView::SquareOrigin(Sq("e8"), c.bFlipped) + c.offset);
        EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("e8")], COLOR_WHITE | c.kind)
            << "flipped " << c.bFlipped << " at " << c.offset.x() << "," << c.offset.y();
        m_pWindow->OnCommand(ID_MOVE_BACK);
    }
}

// The first move from a start position that a solve would refuse is not
// made; a black king in check is what the line names, also when the
// position is refused for another reason too (here a pawn on the eighth
// rank, met in the board's scan before the king and the checking rook).
TEST_F(BoardInputTest, FirstMoveWithBlackInCheckIsRefused)
{
    const struct {
        const char* white;
        const char* status;
    } cases[] = {
        {"Ka1, Qe1", "Invalid position: Black king cannot be checked in starting position."},
        {"Ka1, Rh8, Pb8", "Invalid position: Black king cannot be checked in starting position."},
        {"Ka1, Rh7, Pb8", "Invalid position: Pawns cannot occupy 1st nor 8th line of the chessboard."},
    };
    for (const auto& c : cases) {
        WriteFile(m_File, std::string("UTF-8\n1 #2\n{\n\tWhite: ") + c.white + "\n\tBlack: Ke8\n}\n");
        if (m_pWindow)
            Reopen();
        else
            Open(m_File.string());
        Drag(Centre(Sq("a1")), Centre(Sq("b1")));
        EXPECT_EQ(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard()) << c.white;
        EXPECT_EQ(ShownStatusText(), c.status) << c.white;
    }
}

// Choosing a board's piece as the tool is an edit step of its own: one
// undo snapshot, the redo history emptied, the position unchanged by its
// undo.  With a tool chosen a click on an occupied square is no step.
TEST_F(BoardInputTest, ChoosingAPieceAsTheToolIsAnUndoStep)
{
    Open(m_File.string());
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_TRUE(m_pWindow->IsPositionSettingMode());
    ASSERT_EQ(m_pWindow->PalettePiece(), 0);
    Drag(Centre(Sq("h1")), Centre(Sq("h4")));
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    ASSERT_EQ(m_pWindow->EditHistory().redo.size(), 1u);
    const size_t nUndo = m_pWindow->EditHistory().undo.size();
    const auto before = Squares();
    Click(Centre(Sq("b1")));
    EXPECT_EQ(m_pWindow->PalettePiece(), COLOR_WHITE | KIND_KING);
    EXPECT_EQ(m_pWindow->EditHistory().undo.size(), nUndo + 1);
    EXPECT_TRUE(m_pWindow->EditHistory().redo.empty());
    EXPECT_EQ(Squares(), before);
    Click(Centre(Sq("a8")));
    EXPECT_EQ(m_pWindow->PalettePiece(), COLOR_WHITE | KIND_KING) << "the tool stays";
    EXPECT_EQ(m_pWindow->EditHistory().undo.size(), nUndo + 1);
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_EQ(Squares(), before);
    EXPECT_EQ(m_pWindow->EditHistory().undo.size(), nUndo);
}

TEST_F(BoardInputTest, EditedPositionIsSavedAndReadBackAndEditsUndo)
{
    Open(m_File.string());
    const auto start = Squares();
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_TRUE(m_pWindow->IsPositionSettingMode());

    // The palette's black knight, then a click on the empty e5 places one.
    Click(QPoint(430 + 4 * 32 + 5, 70));
    EXPECT_EQ(m_pWindow->PalettePiece(), COLOR_BLACK | KIND_KNIGHT);
    Click(Centre(Sq("e5")));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("e5")], COLOR_BLACK | KIND_KNIGHT);
    EXPECT_EQ(ShownStatusText(), "3+4");
    // Dragged to another square the piece moves; dragged off the board it goes,
    // each as one undo step.
    Drag(Centre(Sq("h1")), Centre(Sq("h4")));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("h4")], COLOR_WHITE | KIND_ROOK);
    Drag(Centre(Sq("b7")), QPoint(500, 300));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("b7")], EMPTY);
    EXPECT_EQ(m_pWindow->EditHistory().undo.size(), 3u);
    const auto edited = Squares();

    // Undo twice, redo once; a new edit then empties the redo history.
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("h1")], COLOR_WHITE | KIND_ROOK);
    m_pWindow->OnCommand(ID_REDO_CHANGE);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("h4")], COLOR_WHITE | KIND_ROOK);
    EXPECT_EQ(m_pWindow->EditHistory().redo.size(), 1u);
    m_pWindow->OnCommand(ID_REDO_CHANGE);
    EXPECT_EQ(Squares(), edited);
    m_pWindow->OnCommand(ID_STIPULATION_UP);
    EXPECT_TRUE(m_pWindow->EditHistory().redo.empty());
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_wPlies, 5);

    SaveGrab(Grab(), "edit_mode");
    // The help is drawn whole: its font is small enough for its last line.
    EXPECT_GT(m_pWindow->View().HelpFontPixels(), 0);
    EXPECT_LT(m_pWindow->View().HelpFontPixels(), 11);
    m_pWindow->OnCommand(ID_SAVE);
    Reopen();
    EXPECT_EQ(Squares(), edited);
    EXPECT_NE(Squares(), start);
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_wPlies, 5);
}

TEST_F(BoardInputTest, StipulationStaysWithinItsLimitsAndOnlyInSettingMode)
{
    WriteFile(m_File, "UTF-8\n1 #1\n{\n\tWhite: Ka1, Qb6\n\tBlack: Ka8\n}\n2 #299\n{\n\tWhite: Ka1, Qb6\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    // Outside position-setting mode: a message and no change.
    EXPECT_FALSE(m_pWindow->ChangeStipulation(1));
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_NE(Script().asked[0].find("Switch to position setting mode"), std::string::npos);
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_wPlies, 1);

    m_pWindow->OnCommand(ID_POSITION_SETTING);
    EXPECT_TRUE(m_pWindow->ChangeStipulation(-1));
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_wPlies, 1);
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    EXPECT_TRUE(m_pWindow->ChangeStipulation(10));
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_wPlies, 599);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesAtRoot, 599);
}

} // namespace

namespace {

// The moves made become the main variant or a named one; an identical store
// asks nothing, a different one asks first; showing a variant leaves its
// moves in the redo list; a presentation plays them to the end; a move that
// does not fit is named.
TEST_F(BoardInputTest, VariantsAreSavedShownPresentedAndDeleted)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    Drag(Centre(Sq("a7")), Centre(Sq("a6")));
    m_pWindow->OnCommand(ID_SAVE_MAIN_VARIANT);
    const std::string main = CurrentMainVariantName();
    ASSERT_EQ(problem.m_Variants.count(main), 1u);
    ASSERT_EQ(problem.m_Variants[main].m_Moves.size(), 2u);
    EXPECT_EQ(problem.m_Variants[main].m_Moves[0].m_sText, "Rh1-h2");
    const size_t asked = Script().asked.size();
    m_pWindow->OnCommand(ID_SAVE_MAIN_VARIANT);
    EXPECT_EQ(Script().asked.size(), asked) << "an identical variant is not asked about";

    // Another line: replacing the main variant is asked, No keeps it.
    m_pWindow->OnCommand(ID_MOVE_BACK);
    Drag(Centre(Sq("b7")), Centre(Sq("b6")));
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_SAVE_MAIN_VARIANT);
    EXPECT_EQ(Script().asked.size(), asked + 1);
    EXPECT_EQ(problem.m_Variants[main].m_Moves[1].m_sText, "a7-a6");
    m_pWindow->VariantCommand(ID_SAVE_VARIANT, " {Try} ");
    ASSERT_EQ(problem.m_Variants.count("Try"), 1u);
    EXPECT_EQ(problem.m_Variants["Try"].m_Moves[1].m_sText, "b7-b6");

    // Shown: back at the start, the moves ready for redo.
    m_pWindow->OnCommand(ID_SHOW_MAIN_VARIANT);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());
    EXPECT_EQ(m_pWindow->PaintState().movesRedo, (std::vector<std::string>{"Rh1-h2", "a7-a6"}));
    // Presented: played move by move to the end.
    m_pWindow->VariantCommand(ID_PRESENT_VARIANT, "Try");
    EXPECT_TRUE(WaitFor([&] { return !m_pWindow->IsPresenting(); }, 10000));
    EXPECT_EQ(m_pWindow->PaintState().movesMade, (std::vector<std::string>{"Rh1-h2", "b7-b6"}));

    Script().answers = {platform::IDYES};
    m_pWindow->VariantCommand(ID_DELETE_VARIANT, "Try");
    EXPECT_EQ(problem.m_Variants.count("Try"), 0u);

    TVariant broken = problem.m_Variants[main];
    broken.m_sName = "Broken";
    broken.m_Moves[1].m_move = PackMove(static_cast<uint8_t>(Sq("a7")), static_cast<uint8_t>(Sq("a3")));
    broken.m_Moves[1].m_sText = "a7-a3";
    EXPECT_FALSE(m_pWindow->PlayVariant(broken, true, true));
    EXPECT_NE(Script().asked.back().find("Move a7-a3 in the stored variant is invalid"), std::string::npos);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard()) << "the board shown stays as it was";

    // The text must name the man on the square: the rook's legal move
    // written as a bishop's is refused.
    TVariant misnamed = problem.m_Variants[main];
    misnamed.m_sName = "Misnamed";
    misnamed.m_Moves[0].m_sText = "Bh1-h2";
    EXPECT_FALSE(m_pWindow->PlayVariant(misnamed, true, true));
    EXPECT_NE(Script().asked.back().find("Move Bh1-h2 in the stored variant is invalid"), std::string::npos);
}

} // namespace

namespace {

// The moves column marks checks on every move and the mate on the last; it
// counts how far the line follows the main variant and the best other one,
// and its mark says whether the moves made are the main variant.
TEST_F(BoardInputTest, TheMovesColumnMarksChecksMatesAndTheMainVariant)
{
    WriteFile(m_File, "UTF-8\n1 #3\n//!VARIANTS\n//!{Main variant} Rb1-b7[the quiet key] Kh8-g8 Rb7-b8\n"
                      "//!{Check} Rb1-h1 Kh8-g8[forced]\n"
                      "//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    using TMark = TBoardPaintState::TMainVariantMark;
    EXPECT_EQ(m_pWindow->PaintState().mainMark, TMark::AtStart);
    Grab();
    EXPECT_EQ(m_pWindow->View().Layout().mainVariantMark.top, 131);

    // A line off the main variant: checks marked, a check that does not mate
    // is "+" on the last move too.
    Drag(Centre(Sq("b1")), Centre(Sq("h1")));
    Drag(Centre(Sq("h8")), Centre(Sq("g8")));
    Drag(Centre(Sq("h1")), Centre(Sq("h8")));
    TBoardPaintState s = m_pWindow->PaintState();
    ASSERT_EQ(s.movesMade.size(), 3u);
    EXPECT_EQ(s.movesMadeMarks, (std::vector<std::string>{"+", "", "+"}));
    EXPECT_EQ(s.wMainAgreement, 0);
    EXPECT_EQ(s.wBestAgreement, 2);
    EXPECT_EQ(s.mainMark, TMark::Other);
    EXPECT_EQ(s.movesMadeComments, (std::vector<std::string>{"", "forced", ""})) << "from the variant followed";

    // The main variant shown: its moves wait in the redo list and agree.
    m_pWindow->OnCommand(ID_SHOW_MAIN_VARIANT);
    s = m_pWindow->PaintState();
    EXPECT_EQ(s.wMainAgreement, 3);
    EXPECT_EQ(s.mainMark, TMark::AtStart);
    // At the start every move of the line waiting to be made again tells
    // what the buttons do.
    Grab();
    EXPECT_EQ(m_pWindow->View().ToolTipAt(490, 140, s).rfind("Press the right mouse button to add a comment", 0), 0u);
    for (int i = 0; i < 3; ++i)
        m_pWindow->OnCommand(ID_MOVE_REDO);
    s = m_pWindow->PaintState();
    EXPECT_EQ(s.movesMadeMarks, (std::vector<std::string>{"", "", "x"}));
    EXPECT_EQ(s.mainMark, TMark::EqualsMain);
    EXPECT_EQ(s.movesMadeComments, (std::vector<std::string>{"the quiet key", "", ""}));
    SaveGrab(Grab(), "moves_column");
    EXPECT_EQ(m_pWindow->View().ToolTipAt(465, 140, s), "the quiet key") << "the comment is the move's tooltip";
    // The mark stands in the row of the last move made, 16 pixels square.
    const TRectRecord mark = m_pWindow->View().Layout().mainVariantMark;
    EXPECT_EQ(mark.top, 131 + 25);
    EXPECT_EQ(mark.bottom, 131 + 25 + 15);
    EXPECT_EQ(mark.left, 607);
    EXPECT_EQ(mark.right, 622);
    m_pWindow->OnCommand(ID_MOVE_BACK);
    EXPECT_EQ(m_pWindow->PaintState().mainMark, TMark::Other);
    // A move made without a comment tells what the buttons do; the move
    // taken back tells nothing.
    s = m_pWindow->PaintState();
    Grab();
    EXPECT_EQ(m_pWindow->View().ToolTipAt(560, 140, s).rfind("Press the right mouse button to add a comment", 0), 0u);
    EXPECT_EQ(m_pWindow->View().ToolTipAt(450, 165, s), "");
}

} // namespace

namespace {

// Where stored variants branch off the line a mark stands; clicking it again
// and again plays each branching variant in name order, then starts over.
// Variants that go on in different ways after the line's end mark the next
// cell.
TEST(MovesListGeometry, LongLinesCutTakenBackMovesFromTheFarEnd)
{
    struct TCase {
        size_t offset, made, redo;
        int rowHeight;
        size_t firstRow, redoShown, ellipsisCell;
    };
    const TCase cases[] = {
        {0, 2, 0, 25, 0, 0, SIZE_MAX},   // a short line, nothing cut
        {0, 24, 0, 25, 0, 0, SIZE_MAX},  // 24 half-moves still take 25-pixel rows
        {0, 20, 5, 16, 0, 5, SIZE_MAX},  // 25 take 16-pixel rows
        {0, 40, 4, 16, 1, 4, SIZE_MAX},  // too long: the first row goes, the redo list stays whole
        {0, 41, 4, 16, 2, 4, SIZE_MAX},  // odd: rows still start with the first side's move
        {0, 30, 30, 16, 5, 22, 51},      // 8 cut from the far end; "..." on the last one shown
        {0, 31, 30, 16, 5, 21, 51},      // odd: the free cell takes one more taken-back move
        {0, 10, 40, 16, 0, 32, 41},      // few moves made: every one stays
        {1, 30, 30, 16, 5, 21, 51},      // Black begins: a blank first cell
    };
    for (const TCase& c : cases) {
        const TMovesListGeometry g = ComputeMovesListGeometry(c.offset, c.made, c.redo);
        SCOPED_TRACE(std::to_string(c.offset) + "+" + std::to_string(c.made) + "+" + std::to_string(c.redo));
        EXPECT_EQ(g.rowHeight, c.rowHeight);
        EXPECT_EQ(g.firstRow, c.firstRow);
        EXPECT_EQ(g.redoShown, c.redoShown);
        EXPECT_EQ(g.ellipsisCell, c.ellipsisCell);
        // Everything shown fits the 21 rows, and the moves made keep ten of them.
        const size_t shown = c.offset + c.made + g.redoShown;
        EXPECT_LE(shown - 2 * g.firstRow, 42u);
        EXPECT_GE(c.offset + c.made - std::min(c.offset + c.made, 2 * g.firstRow), std::min<size_t>(20, c.offset + c.made));
    }
}

TEST_F(BoardInputTest, ALongLineShowsTheNearestTakenBackMovesAndReplaysThem)
{
    WriteFile(m_File, "UTF-8\n1 #31\n{\n\tWhite: Kc3, Rd1\n\tBlack: Ka8\n}\n");
    Open(m_File.string());
    for (int i = 0; i < 15; ++i) {
        Drag(Centre(Sq("d1")), Centre(Sq("d2")));
        Drag(Centre(Sq("a8")), Centre(Sq("b8")));
        Drag(Centre(Sq("d2")), Centre(Sq("d1")));
        Drag(Centre(Sq("b8")), Centre(Sq("a8")));
    }
    ASSERT_EQ(m_pWindow->PaintState().movesMade.size(), 60u);
    for (int i = 0; i < 30; ++i)
        m_pWindow->OnCommand(ID_MOVE_BACK);
    ASSERT_EQ(m_pWindow->PaintState().movesRedo.size(), 30u);
    Grab();
    const TBoardView& view = m_pWindow->View();
    EXPECT_EQ(view.MovesListFirstRow(), 5u);
    EXPECT_EQ(view.MovesListRedoShown(), 22u);
    // The top row shows half-move 10; the last cell the 22nd move redo makes.
    EXPECT_EQ(view.MovesColumnCellAt(450, 135), 10);
    const int lastY = 130 + 20 * 16 + 8;
    EXPECT_EQ(view.MovesColumnCellAt(530, lastY), 51);
    SaveGrab(Grab(), "moves_column_long");
    Click(QPoint(530, lastY));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesAtRoot - m_pWindow->DisplayedBoard()->m_shPliesLeft, 52);
    EXPECT_EQ(m_pWindow->PaintState().movesRedo.size(), 8u);
}

TEST_F(BoardInputTest, TheTallLayoutGrowsWithTheProblemsLength)
{
    WriteFile(m_File, "UTF-8\n1 #30\n{\n\tWhite: Kc3, Rd1\n\tBlack: Ka8\n}\n"
                      "2 #31\n{\n\tWhite: Kc3, Rd1\n\tBlack: Ka8\n}\n"
                      "3 #65\n{\n\tWhite: Kc3, Rd1\n\tBlack: Ka8\n}\n");
    Open(m_File.string());
    // The program starts in the tall layout; a click on the progress panel
    // switches it off and on.
    const TBoardView& view = m_pWindow->View();
    EXPECT_EQ(view.height(), TBoardView::ClientHeight + 82);
    Click(QPoint(300, 490));
    ASSERT_EQ(view.height(), TBoardView::ClientHeight);
    const int frame = m_pWindow->height() - view.height();

    // The panel and the window grow by the problem's plies: 59, 61 and 129.
    Click(QPoint(300, 490));
    EXPECT_EQ(view.height(), TBoardView::ClientHeight + 82);
    EXPECT_EQ(m_pWindow->height(), view.height() + frame);
    Grab();
    EXPECT_EQ(view.Layout().progressPanel.bottom, 502 + 82);
    m_pWindow->GoToProblem(2, true, true, 1);
    EXPECT_EQ(view.height(), TBoardView::ClientHeight + 152);
    m_pWindow->GoToProblem(3, true, true, 1);
    EXPECT_EQ(view.height(), TBoardView::ClientHeight + 402);
    EXPECT_EQ(Grab().height(), 904 + 55) << "the panel reaches down to 904";
    EXPECT_EQ(view.Layout().progressPanel.bottom, 904);
    SaveGrab(Grab(), "tall_layout");

    // The command switches it back; the normal layout keeps its height.
    m_pWindow->OnCommand(ID_TALL_LAYOUT);
    EXPECT_EQ(view.height(), TBoardView::ClientHeight);
    m_pWindow->GoToProblem(1, true, true, 1);
    EXPECT_EQ(view.height(), TBoardView::ClientHeight);
    // Its key twin switches it the same way.
    m_pWindow->OnCommand(ID_KEY_TALL_LAYOUT);
    EXPECT_EQ(view.height(), TBoardView::ClientHeight + 82);
}

// Leaving an edited problem without saving takes it back to its saved
// state, and that is the state of its start position: the moves made on it
// go too.  Moves made on an unchanged problem stay when it is left.
TEST_F(BoardInputTest, DiscardedEditsLeaveTheProblemAtItsStartPosition)
{
    Open(m_File.string());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    ASSERT_NE(problem->GetCurrentBoard(), problem->GetStartBoard());
    problem->SetDescription("edited");
    ASSERT_TRUE(m_pWindow->IsCurrentProblemModified());
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 2);
    EXPECT_EQ(problem->GetDescription(), "First");
    EXPECT_EQ(problem->GetCurrentBoard(), problem->GetStartBoard());
    m_pWindow->OnCommand(ID_PREVIOUS_PROBLEM);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), problem->GetStartBoard());
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("h1")], COLOR_WHITE | KIND_ROOK);

    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    const size_t asked = Script().asked.size();
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    m_pWindow->OnCommand(ID_PREVIOUS_PROBLEM);
    EXPECT_EQ(Script().asked.size(), asked) << "nothing to ask about";
    EXPECT_NE(m_pWindow->DisplayedBoard(), problem->GetStartBoard());
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("h2")], COLOR_WHITE | KIND_ROOK);
}

// A new problem dropped unsaved gives the enlarged progress panel the height
// of the file's last problem, which is shown in its place.
TEST_F(BoardInputTest, TheTallLayoutFollowsTheProblemShownAfterANewOneIsDropped)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kc3, Rd1\n\tBlack: Ka8\n}\n"
                      "3 #65\n{\n\tWhite: Kc3, Rd1\n\tBlack: Ka8\n}\n");
    Open(m_File.string());
    const TBoardView& view = m_pWindow->View();
    m_pWindow->GoToProblem(3, true, true, 1);
    ASSERT_EQ(view.height(), TBoardView::ClientHeight + 402) << "the program starts in the tall layout";
    Script().answers = {platform::IDYES};
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 4);
    ASSERT_EQ(view.height(), TBoardView::ClientHeight + 82);
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_FIRST_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 3);
    EXPECT_EQ(GetProgramCollection().Find(4), nullptr);
    EXPECT_EQ(view.height(), TBoardView::ClientHeight + 402);
}

// The moves column lists no line while any main solve runs, this
// problem's or another's; the main variant's mark goes with it.  Outside
// moves mode only the line is left out: the mark stays at its first row.
TEST_F(BoardInputTest, TheMovesColumnWaitsForMainSolvesAndKeepsItsMarkInPositionSetting)
{
    Open(m_File.string(), false);
    ASSERT_TRUE(m_pWindow->IsPositionSettingMode());
    QImage image = Grab();
    const TRectRecord mark = m_pWindow->View().Layout().mainVariantMark;
    EXPECT_EQ(std::tuple(mark.left, mark.top, mark.right, mark.bottom), std::tuple(607, 131, 622, 146));
    EXPECT_EQ(image.pixelColor(613, 139), QColor(150, 150, 150)) << "the grey arrow of the start position";
    m_pWindow->TogglePositionSettingMode();

    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    Grab();
    ASSERT_EQ(m_pWindow->View().MovesColumnCellAt(500, 140), 0);
    ASSERT_NE(m_pWindow->View().Layout().mainVariantMark.right, 0);
    MainSolveThreadActive.fetch_add(1);
    image = Grab();
    EXPECT_EQ(m_pWindow->View().MovesColumnCellAt(500, 140), -1);
    EXPECT_EQ(m_pWindow->View().Layout().mainVariantMark.right, 0);
    EXPECT_NE(image.pixelColor(613, 139), QColor(0, 160, 0)) << "no mark drawn";
    MainSolveThreadActive.fetch_sub(1);
    image = Grab();
    EXPECT_EQ(m_pWindow->View().MovesColumnCellAt(500, 140), 0);
    EXPECT_EQ(image.pixelColor(613, 139), QColor(0, 160, 0)) << "the green arrow of moves off the main variant";
}

// Showing a board brings the menus up to date with it: going to a problem
// at its start position disables taking a move back, and the states equal
// those a refresh of its own gives.
TEST_F(BoardInputTest, ShowingABoardBringsTheMenusUpToDate)
{
    Open(m_File.string());
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    ASSERT_TRUE(m_pWindow->Action(ID_MOVE_BACK)->isEnabled());
    const auto states = [&] {
        std::vector<std::pair<QString, bool>> v;
        for (QAction* a : m_pWindow->findChildren<QAction*>())
            v.emplace_back(a->text(), a->isEnabled());
        return v;
    };
    m_pWindow->GoToProblem(2, true, false, 1);
    EXPECT_FALSE(m_pWindow->Action(ID_MOVE_BACK)->isEnabled());
    const auto shown = states();
    m_pWindow->UpdateToolbar();
    EXPECT_EQ(states(), shown);
}

// The tall layout's height is the shown board's: its plies at the root
// decide, not the length the problem carries.
TEST_F(BoardInputTest, TheTallLayoutFollowsTheShownBoardsRootPlies)
{
    Open(m_File.string());
    const TBoardView& view = m_pWindow->View();
    ASSERT_EQ(view.height(), TBoardView::ClientHeight + 82) << "the program starts in the tall layout";
    TChessProblem* problem = m_pWindow->CurrentProblem();
    TChessboard* start = problem->GetStartBoard();
    const uint16_t plies = problem->m_wPlies;
    const uint16_t rootPlies = start->m_shPliesAtRoot, pliesLeft = start->m_shPliesLeft;
    problem->m_wPlies = 200;
    m_pWindow->OnCommand(ID_TALL_LAYOUT);
    m_pWindow->OnCommand(ID_TALL_LAYOUT);
    EXPECT_EQ(view.height(), TBoardView::ClientHeight + 82);
    problem->m_wPlies = plies;
    start->m_shPliesAtRoot = start->m_shPliesLeft = 131;
    m_pWindow->OnCommand(ID_TALL_LAYOUT);
    m_pWindow->OnCommand(ID_TALL_LAYOUT);
    EXPECT_EQ(view.height(), TBoardView::ClientHeight + 402);
    start->m_shPliesAtRoot = rootPlies;
    start->m_shPliesLeft = pliesLeft;
}

// A window that came out smaller than the board at start-up keeps 10 more
// pixels of width and 20 of height in every layout, and turns tall; one of
// the board's size is left alone.
TEST_F(BoardInputTest, ATooSmallStartWindowGetsTheExtraSizesAndTheTallLayout)
{
    Open(m_File.string());
    const TBoardView& view = m_pWindow->View();
    m_pWindow->OnCommand(ID_TALL_LAYOUT);
    ASSERT_EQ(view.height(), TBoardView::ClientHeight);
    const QSize normal = m_pWindow->size();
    const int frame = normal.height() - view.height();
    EXPECT_EQ(normal.width(), 640) << "the window started at its full size";

    EXPECT_FALSE(m_pWindow->EnlargeTooSmallStartWindow(QSize(640, 557)));
    EXPECT_EQ(m_pWindow->size(), normal);
    for (const QSize small : {QSize(639, 700), QSize(700, 556)}) {
        if (view.height() != TBoardView::ClientHeight)
            m_pWindow->OnCommand(ID_TALL_LAYOUT);
        EXPECT_TRUE(m_pWindow->EnlargeTooSmallStartWindow(small));
        EXPECT_EQ(view.size(), QSize(640, TBoardView::ClientHeight + 82)) << small.width();
        EXPECT_EQ(m_pWindow->size(), QSize(650, view.height() + frame + 20)) << small.width();
    }
    m_pWindow->OnCommand(ID_TALL_LAYOUT);
    EXPECT_EQ(m_pWindow->size(), QSize(650, TBoardView::ClientHeight + frame + 20));
}

TEST_F(BoardInputTest, VariantMarksCycleThroughTheBranchingVariants)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!{V1} Rb1-b2 a7-a6 Rb2-b8\n"
                      "//!{V2} Rb1-b2 a7-a5 Rb2-b8\n//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    Drag(Centre(Sq("b1")), Centre(Sq("b2")));
    // After the common first move the three go on differently.
    EXPECT_EQ(m_pWindow->PaintState().variantMarkCells, (std::vector<size_t>{1}));
    Grab();
    ASSERT_EQ(m_pWindow->View().Layout().variantMarks.size(), 1u);
    m_pWindow->OnCommand(ID_SHOW_MAIN_VARIANT);
    for (int i = 0; i < 3; ++i)
        m_pWindow->OnCommand(ID_MOVE_REDO);
    EXPECT_EQ(m_pWindow->PaintState().variantMarkCells, (std::vector<size_t>{1}));

    {
        Grab();
        const TRectRecord r = m_pWindow->View().Layout().variantMarks.at(0).first;
        EXPECT_NE(m_pWindow->View().ToolTipAt(r.left + 1, r.top + 1, m_pWindow->PaintState()).find("context menu"),
                  std::string::npos);
    }
    const auto clickMark = [&] {
        Grab();
        const auto& marks = m_pWindow->View().Layout().variantMarks;
        EXPECT_EQ(marks.size(), 1u);
        if (marks.empty())
            return std::string();
        const TRectRecord r = marks[0].first;
        Click(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return m_pWindow->PaintState().movesMade.at(1);
    };
    // While the problem is solved its search owns the boards a played line
    // would take: a mark still recorded from the paint before the solve
    // began plays nothing.  Played, the variant would rewrite in place the
    // very board object shown (the child slot the search walks through),
    // so the squares below would change under the running search.
    const TChessboard* shown = m_pWindow->DisplayedBoard();
    const auto squares = Squares();
    Grab();
    ASSERT_EQ(m_pWindow->View().Layout().variantMarks.size(), 1u);
    const TRectRecord stale = m_pWindow->View().Layout().variantMarks[0].first;
    const QPoint onMark((stale.left + stale.right) / 2, (stale.top + stale.bottom) / 2);
    SolvingProblems.Insert(1);
    for (const QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease}) {
        QMouseEvent e(type, QPointF(onMark), QPointF(m_pWindow->View().mapToGlobal(onMark)), Qt::LeftButton,
                      type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(&m_pWindow->View(), &e);
    }
    SolvingProblems.Erase(1);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), shown);
    EXPECT_EQ(Squares(), squares);

    EXPECT_EQ(clickMark(), "a7-a6");
    EXPECT_EQ(clickMark(), "a7-a5");
    EXPECT_EQ(clickMark(), "Kh8-g8");
    EXPECT_EQ(clickMark(), "a7-a6") << "after every variant the first again";
    EXPECT_EQ(m_pWindow->PaintState().movesMade.size(), 3u) << "the variant is played to its end";
    SaveGrab(Grab(), "variant_marks");

    // A release on the mark with a piece in the hand plays the next variant
    // too, and lets the piece go.
    m_pWindow->OnCommand(ID_MOVE_BACK);
    ASSERT_EQ(m_pWindow->PaintState().movesMade.size(), 2u);
    Grab();
    ASSERT_EQ(m_pWindow->View().Layout().variantMarks.size(), 1u);
    const TRectRecord r = m_pWindow->View().Layout().variantMarks[0].first;
    Drag(Centre(Sq("b2")), QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(m_pWindow->PaintState().movesMade.at(1), "a7-a5");
    EXPECT_EQ(m_pWindow->PaintState().nMarkedSquare, -1);
}

} // namespace

namespace {

// The right button: the arrows take up to ten steps; the main-variant mark
// opens the variants menu (its items enabled as they apply, renaming the
// variant the line follows best); a variant mark lists the variants through
// it, whole or up to their move there; in position-setting mode it takes a
// man off.
// Going to a problem, or making a new one, starts the cycle of a variant
// mark again: back on the problem, its mark plays the first variant.
TEST_F(BoardInputTest, NavigationStartsTheVariantMarksCycleAgain)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n"
                      "5 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!{V1} Rb1-b2 a7-a6 Rb2-b8\n"
                      "//!{V2} Rb1-b2 a7-a5 Rb2-b8\n//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    m_pWindow->GoToProblem(5, true, false, 1);
    Drag(Centre(Sq("b1")), Centre(Sq("b2")));
    const auto clickMark = [&] {
        Grab();
        const auto& marks = m_pWindow->View().Layout().variantMarks;
        EXPECT_EQ(marks.size(), 1u);
        if (marks.empty())
            return std::string();
        const TRectRecord r = marks[0].first;
        Click(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
        return m_pWindow->PaintState().movesMade.at(1);
    };
    // All three leave the line at the first mark; then the main variant is
    // the line on the board, and the next click takes the next one.
    ASSERT_EQ(clickMark(), "Kh8-g8");
    ASSERT_EQ(clickMark(), "a7-a6");
    m_pWindow->GoToProblem(1, true, false, 1);
    m_pWindow->GoToProblem(5, true, false, 1);
    ASSERT_EQ(m_pWindow->PaintState().movesMade.size(), 3u) << "the line played stays on the problem";
    // Going on with the old cycle would play "a7-a5".
    EXPECT_EQ(clickMark(), "Kh8-g8") << "the first of the variants leaving the line";

    // A new problem, dropped unsaved: the last problem is shown again.
    m_pWindow->OnCommand(ID_NEW_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 6);
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_FIRST_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 5);
    ASSERT_TRUE(m_pWindow->IsMovesMode());
    EXPECT_EQ(clickMark(), "a7-a6") << "the first of the variants leaving the line";

    // The same for a new problem made by going on from the last one.
    Script().answers = {platform::IDYES};
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 6);
    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_FIRST_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 5);
    // Going on with the old cycle would play "a7-a5".
    EXPECT_EQ(clickMark(), "Kh8-g8") << "the first of the variants leaving the line";
}

// The variants through a mark are all those that follow the line up to it,
// a variant that ends there among them; the menu of the mark still lists
// only those with a move to play there.
TEST_F(BoardInputTest, AVariantEndingAtAMarkStillGoesThroughIt)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!{V1} Rb1-b2 a7-a6 Rb2-b8\n"
                      "//!{V2} Rb1-b2\n//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    Drag(Centre(Sq("b1")), Centre(Sq("b2")));
    Drag(Centre(Sq("h8")), Centre(Sq("g8")));
    ASSERT_EQ(m_pWindow->PaintState().variantMarkCells, (std::vector<size_t>{1}));
    Grab();
    std::vector<std::string> through = m_pWindow->VariantsThroughMark(1);
    std::sort(through.begin(), through.end());
    EXPECT_EQ(through, (std::vector<std::string>{"Main variant", "V1", "V2"}));

    ASSERT_EQ(m_pWindow->View().Layout().variantMarks.size(), 1u);
    const TRectRecord r = m_pWindow->View().Layout().variantMarks[0].first;
    std::vector<std::string> items;
    WindowServices().popupMenu = [&](QMenu& menu, QPoint) -> QAction* {
        for (QAction* a : menu.actions())
            items.push_back(a->text().toStdString());
        return nullptr;
    };
    Mouse(QEvent::MouseButtonPress, QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2), Qt::RightButton);
    EXPECT_FALSE(items.empty());
    for (const std::string& item : items)
        EXPECT_EQ(item.find("V2"), std::string::npos) << item;
}

// A problem of a kind the title cannot name fails the paint: nothing past
// the title is drawn or recorded, until the kind is one the title names.
TEST_F(BoardInputTest, AProblemKindWithoutATitleFailsThePaint)
{
    Open(m_File.string());
    TBoardView& view = m_pWindow->View();
    int nPainted = 0;
    const auto painted = view.onPainted;
    view.onPainted = [&] {
        ++nPainted;
        if (painted)
            painted();
    };
    view.grab();
    ASSERT_EQ(nPainted, 1);
    ASSERT_FALSE(view.Layout().nextArrow.IsEmpty());
    TChessProblem* problem = m_pWindow->CurrentProblem();
    const auto kind = problem->m_nType;
    problem->m_nType = 3;
    m_pWindow->UpdateToolbar();
    view.grab();
    EXPECT_EQ(nPainted, 1) << "no full paint";
    EXPECT_TRUE(view.Layout().nextArrow.IsEmpty());
    EXPECT_TRUE(view.Layout().squares[0].IsEmpty());
    problem->m_nType = kind;
    m_pWindow->UpdateToolbar();
    view.grab();
    EXPECT_EQ(nPainted, 2);
    EXPECT_FALSE(view.Layout().nextArrow.IsEmpty());
    view.onPainted = painted;
}

// Whether the current problem is being solved follows its own session
// only: another problem's session starting or ending says nothing about it.
// (One flag that every session's start and end wrote, whatever problem is
// current, would read "not solving" here while the current problem's search
// still owns the board shown, and "solving" for a problem nobody solves.)
TEST_F(BoardInputTest, AnotherProblemsSessionLeavesTheCurrentProblemsSolvingState)
{
    Open(m_File.string());
    ASSERT_EQ(m_pWindow->CurrentNumber(), 1);
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    Grab();
    ASSERT_EQ(m_pWindow->View().MovesColumnCellAt(500, 140), 0);

    // Another problem's session alone: the current one is not solved.
    MarkProblemSolvingByNumber(true, 2);
    m_pWindow->UpdateToolbar();
    EXPECT_FALSE(m_pWindow->IsCurrentProblemSolving());
    EXPECT_FALSE(m_pWindow->PaintState().bSolving);
    Grab();
    EXPECT_EQ(m_pWindow->View().MovesColumnCellAt(500, 140), 0) << "the line stays to click";

    // The current problem's session, then the other's end: still solved.
    MarkProblemSolvingByNumber(true, 1);
    MarkProblemSolvingByNumber(false, 2);
    m_pWindow->UpdateToolbar();
    EXPECT_TRUE(m_pWindow->IsCurrentProblemSolving());
    EXPECT_TRUE(m_pWindow->PaintState().bSolving);
    Grab();
    EXPECT_EQ(m_pWindow->View().MovesColumnCellAt(500, 140), -1) << "the search owns the line";

    MarkProblemSolvingByNumber(false, 1);
    m_pWindow->UpdateToolbar();
    EXPECT_FALSE(m_pWindow->IsCurrentProblemSolving());
}

TEST_F(BoardInputTest, TheEndOfTheLineIsMarkedOnlyWhereTheVariantsPart)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n"
                      "//!{V1} Rb1-b2 Kh8-g8 Rb2-b7\n//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    Drag(Centre(Sq("b1")), Centre(Sq("b2")));
    EXPECT_TRUE(m_pWindow->PaintState().variantMarkCells.empty()) << "both go on with Kh8-g8";
    Drag(Centre(Sq("h8")), Centre(Sq("g8")));
    EXPECT_EQ(m_pWindow->PaintState().variantMarkCells, (std::vector<size_t>{2}));

    // Variants that part at the first move are marked at the start.
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2\n//!{V1} Rb1-c1\n//!ENDVARIANTS\n"
                      "{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Reopen();
    Grab();
    ASSERT_EQ(m_pWindow->View().Layout().variantMarks.size(), 1u);
    EXPECT_EQ(m_pWindow->View().Layout().variantMarks[0].second, 0u);
}

TEST_F(BoardInputTest, TheRightButtonStepsOpensTheVariantsMenusAndTakesMenOff)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!{V1} Rb1-b2 a7-a6 Rb2-b8\n"
                      "//!{V2} Rb1-b2 a7-a5 Rb2-b8\n//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    const auto rightClick = [&](QPoint p) { Mouse(QEvent::MouseButtonPress, p, Qt::RightButton); };
    const auto centreOf = [](const TRectRecord& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    // The menu's items and whether each was enabled; the item to choose.
    std::map<std::string, bool> shown;
    std::string choose;
    WindowServices().popupMenu = [&](QMenu& menu, QPoint) -> QAction* {
        shown.clear();
        QAction* pick = nullptr;
        for (QAction* a : menu.actions()) {
            shown[a->text().toStdString()] = a->isEnabled();
            if (a->text().toStdString() == choose)
                pick = a;
        }
        return pick;
    };

    Grab();
    rightClick(centreOf(m_pWindow->View().Layout().mainVariantMark));
    // The menu's own words, every item there.
    EXPECT_EQ(shown.size(), 10u); // nine items and the separators' empty text
    for (const char* item : {"Save as main variant", "Save variant as...", "Show main variant", "Show variant...",
                             "Animate main variant (move by move)", "Animate variant...", "Stop animating variant",
                             "Remove variant...", "Rename this variant..."})
        EXPECT_EQ(shown.count(item), 1u) << item;
    EXPECT_FALSE(shown.at("Save as main variant")) << "no moves made";
    EXPECT_TRUE(shown.at("Show main variant"));
    EXPECT_FALSE(shown.at("Rename this variant..."));

    Drag(Centre(Sq("b1")), Centre(Sq("b2")));
    Drag(Centre(Sq("a7")), Centre(Sq("a6")));
    Drag(Centre(Sq("b2")), Centre(Sq("b8")));
    Grab();
    rightClick(centreOf(m_pWindow->View().Layout().undoArrow));
    EXPECT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());
    Grab();
    rightClick(centreOf(m_pWindow->View().Layout().redoArrow));
    EXPECT_EQ(m_pWindow->PaintState().movesMade.size(), 3u);

    // The line follows V1 further than the main variant: V1 is renamed.
    Script().dialog = [](QDialog& d) {
        auto& dialog = static_cast<TLineDialog&>(d);
        static_cast<QLineEdit*>(ControlOf(dialog, 1009))->setText("Pawn one");
        static_cast<QPushButton*>(ControlOf(dialog, 1))->click();
        return dialog.result();
    };
    choose = "Rename this variant...";
    Grab();
    rightClick(centreOf(m_pWindow->View().Layout().mainVariantMark));
    EXPECT_TRUE(shown.at("Rename this variant..."));
    EXPECT_EQ(problem.m_Variants.count("V1"), 0u);
    EXPECT_EQ(problem.m_Variants.count("Pawn one"), 1u);

    // The variants through the mark at Black's first move: V2 up to a7-a5.
    Grab();
    ASSERT_EQ(m_pWindow->View().Layout().variantMarks.size(), 1u);
    choose = "1...a7-a5 (V2)";
    rightClick(centreOf(m_pWindow->View().Layout().variantMarks[0].first));
    EXPECT_EQ(shown.count("Variant Main variant (1...Kh8-g8 etc.)"), 1u);
    EXPECT_EQ(m_pWindow->PaintState().movesMade, (std::vector<std::string>{"Rb1-b2", "a7-a5"}));
    EXPECT_EQ(m_pWindow->PaintState().movesRedo.size(), 1u);
    // A whole variant is played to its end, not taken back to the start.
    for (const char* whole : {"Variant V2 (1...a7-a5 etc.)", "Variant Main variant (1...Kh8-g8 etc.)"}) {
        choose = whole;
        Grab();
        ASSERT_EQ(m_pWindow->View().Layout().variantMarks.size(), 1u);
        rightClick(centreOf(m_pWindow->View().Layout().variantMarks[0].first));
        EXPECT_EQ(m_pWindow->PaintState().movesMade.size(), 3u) << whole;
        EXPECT_TRUE(m_pWindow->PaintState().movesRedo.empty()) << whole;
    }
    EXPECT_EQ(m_pWindow->PaintState().movesMade.at(1), "Kh8-g8");

    m_pWindow->OnCommand(ID_MOVE_BACK);
    m_pWindow->OnCommand(ID_MOVE_BACK);
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_TRUE(m_pWindow->IsPositionSettingMode());
    rightClick(Centre(Sq("a7")));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("a7")], EMPTY);
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_nBlackPawns, 0);
}

// A variant chosen in the menu of a branch mark is played whatever became of
// it while the menu was open: one removed meanwhile is played as an empty
// variant of that name, and one whose move no longer fits stops at that move;
// either way the status names the variant chosen.
TEST_F(BoardInputTest, AVariantOfTheBranchMenuIsPlayedAndNamedWhateverItBecame)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!{V1} Rb1-b2 a7-a6 Rb2-b8\n"
                      "//!{V2} Rb1-b2 a7-a5 Rb2-b8\n//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    const auto centreOf = [](const TRectRecord& r) { return QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2); };
    std::string choose;
    std::function<void()> whileOpen;
    WindowServices().popupMenu = [&](QMenu& menu, QPoint) -> QAction* {
        whileOpen();
        for (QAction* a : menu.actions())
            if (a->text().toStdString() == choose)
                return a;
        return nullptr;
    };
    const auto chooseAtMark = [&](const std::string& item) {
        choose = item;
        if (m_pWindow->DisplayedBoard() == problem.GetStartBoard())
            Drag(Centre(Sq("b1")), Centre(Sq("b2")));
        Grab();
        ASSERT_EQ(m_pWindow->View().Layout().variantMarks.size(), 1u) << item;
        Mouse(QEvent::MouseButtonPress, centreOf(m_pWindow->View().Layout().variantMarks[0].first), Qt::RightButton);
    };

    // V1's last move made not to fit: the play stops with its box, for the
    // whole variant and for the part up to a move.
    const TVariantMove lastOfV1 = problem.m_Variants.at("V1").m_Moves[2];
    for (const char* item : {"Variant V1 (1...a7-a6 etc.)", "1...a7-a6 (V1)"}) {
        whileOpen = [&] {
            TVariant& v1 = problem.m_Variants.at("V1");
            v1.m_Moves[2] = v1.m_Moves[0];
        };
        Script().asked.clear();
        chooseAtMark(item);
        EXPECT_EQ(Script().asked, (std::vector<std::string>{"Move Rb1-b2 in the stored variant is invalid"})) << item;
        EXPECT_EQ(ShownStatusText(), "V1") << item;
        problem.m_Variants.at("V1").m_Moves[2] = lastOfV1;
    }

    // Removed while the menu was open: an empty V2 is made and played.
    whileOpen = [&] { problem.m_Variants.erase("V2"); };
    chooseAtMark("Variant V2 (1...a7-a5 etc.)");
    ASSERT_EQ(problem.m_Variants.count("V2"), 1u);
    EXPECT_EQ(problem.m_Variants.at("V2").m_sName, "V2");
    EXPECT_TRUE(problem.m_Variants.at("V2").m_Moves.empty());
    EXPECT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());
    EXPECT_EQ(ShownStatusText(), "V2");

    // A sound play up to a move names the variant as well.
    whileOpen = [] {};
    chooseAtMark("1...Kh8-g8 (Main variant)");
    EXPECT_EQ(m_pWindow->PaintState().movesMade, (std::vector<std::string>{"Rb1-b2", "Kh8-g8"}));
    EXPECT_EQ(ShownStatusText(), "Main variant");
}

// While a piece is dragged the cursor is the dragging hand, over a link of the
// description as well; and a pointer move delivered while the handler runs
// (a cursor change sends its event at once) is not handled inside it.
TEST_F(BoardInputTest, ADragKeepsItsCursorOverALinkAndItsHandlerIsNotReentered)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tDesc: see Y123\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    Grab();
    ASSERT_EQ(m_pWindow->View().Layout().descriptionLinks.size(), 1u);
    const TRectRecord link = m_pWindow->View().Layout().descriptionLinks[0].first;
    QWidget& view = m_pWindow->View();
    const auto move = [&](QPoint p) {
        QMouseEvent e(QEvent::MouseMove, QPointF(p), QPointF(view.mapToGlobal(p)), Qt::NoButton, Qt::LeftButton,
                      Qt::NoModifier);
        QApplication::sendEvent(&view, &e);
    };
    const QPoint overLink((link.left + link.right) / 2, (link.top + link.bottom) / 2);
    move(overLink);
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor) << "no drag: the link's hand";
    move(Centre("e4"));
    Mouse(QEvent::MouseButtonPress, Centre("b1"));
    move(overLink);
    EXPECT_EQ(view.cursor().shape(), Qt::ClosedHandCursor);
    Mouse(QEvent::MouseButtonRelease, overLink);
    move(overLink + QPoint(1, 0));
    EXPECT_EQ(view.cursor().shape(), Qt::PointingHandCursor) << "the drag ended over the link";
    move(Centre("e4"));
    EXPECT_NE(view.cursor().shape(), Qt::PointingHandCursor);
    Mouse(QEvent::MouseButtonPress, Centre("b1"));

    // A move sent from inside the handler, at its cursor change.
    struct TNested : QObject {
        std::function<void()> f;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::CursorChange && f) {
                const auto run = std::move(f);
                f = nullptr;
                run();
            }
            return false;
        }
    } nested;
    int nHoverInside = -2;
    nested.f = [&] {
        move(Centre("b5"));
        nHoverInside = m_pWindow->PaintState().nHoverSquare;
    };
    view.installEventFilter(&nested);
    move(Centre("b3"));
    view.removeEventFilter(&nested);
    ASSERT_NE(nHoverInside, -2) << "the handler changed no cursor";
    EXPECT_NE(nHoverInside, Sq("b5")) << "the nested move was handled";
    EXPECT_EQ(m_pWindow->PaintState().nHoverSquare, Sq("b3"));
    Mouse(QEvent::MouseButtonRelease, Centre("b3"));
}

// The right button takes off the man on the square a left click would find:
// the board's pixels are split at every fiftieth, the last one included.
TEST_F(BoardInputTest, ARightButtonTakesOffTheManOnTheSquareUnderThePointer)
{
    Open(m_File.string()); // 1 #2: Kb1, Qd1, Rh1 against Ka8, a7, b7
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_TRUE(m_pWindow->IsPositionSettingMode());
    Mouse(QEvent::MouseButtonPress, QPoint(170, 380), Qt::RightButton); // d2, empty
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("d1")], COLOR_WHITE | KIND_QUEEN);
    Mouse(QEvent::MouseButtonPress, QPoint(199, 420), Qt::RightButton); // d1's right edge
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("d1")], EMPTY);
}

// A man taken off with the right button has no undo step of its own: an
// undo after it goes back to the snapshot of the edit before, which had the
// man on his square.
TEST_F(BoardInputTest, ARightButtonRemovalTakesNoUndoStepOfItsOwn)
{
    Open(m_File.string()); // 1 #2: Kb1, Qd1, Rh1 against Ka8, a7, b7
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_TRUE(m_pWindow->IsPositionSettingMode());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    ASSERT_TRUE(m_pWindow->ChangeStipulation(1)); // #3
    Mouse(QEvent::MouseButtonPress, Centre(Sq("h1")), Qt::RightButton);
    ASSERT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("h1")], EMPTY);
    Click(QPoint(430 + 4 * 32 + 5, 70)); // the palette's black knight
    Click(Centre(Sq("e5")));
    ASSERT_EQ(m_pWindow->DisplayedBoard()->m_squares[Sq("e5")], COLOR_BLACK | KIND_KNIGHT);

    struct TStep {
        uint8_t h1, e5;
        uint16_t wPlies;
    };
    const TStep steps[] = {
        {EMPTY, EMPTY, 5},                   // the knight goes, the rook stays off
        {COLOR_WHITE | KIND_ROOK, EMPTY, 3}, // back before the stipulation: the rook with it
    };
    for (const TStep& step : steps) {
        m_pWindow->OnCommand(ID_UNDO_CHANGE);
        const TChessboard* start = problem.GetStartBoard();
        EXPECT_EQ(start->m_squares[Sq("h1")], step.h1);
        EXPECT_EQ(start->m_squares[Sq("e5")], step.e5);
        EXPECT_EQ(problem.m_wPlies, step.wPlies);
    }
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_nWhiteRooks, 1);
}

// The right button on a link of the description: open the page, copy its
// address, or edit the description.
TEST_F(BoardInputTest, ADescriptionLinkHasItsMenu)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tDesc: see Y123\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    Grab();
    ASSERT_EQ(m_pWindow->View().Layout().descriptionLinks.size(), 1u);
    // A copy: each click lays the view out anew.
    const auto [rect, address] = m_pWindow->View().Layout().descriptionLinks[0];
    std::vector<std::string> shown;
    std::string choose;
    WindowServices().popupMenu = [&](QMenu& menu, QPoint) -> QAction* {
        shown.clear();
        QAction* pick = nullptr;
        for (QAction* a : menu.actions()) {
            shown.push_back(a->text().toStdString());
            if (shown.back() == choose)
                pick = a;
        }
        return pick;
    };
    std::string opened;
    WindowServices().openUrl = [&](const std::string& url) { opened = url; };
    const QPoint centre((rect.left + rect.right) / 2, (rect.top + rect.bottom) / 2);
    choose = "Copy address to clipboard";
    Mouse(QEvent::MouseButtonPress, centre, Qt::RightButton);
    EXPECT_EQ(shown, (std::vector<std::string>{"Open page in default browser", "Copy address to clipboard",
                                               "Edit problem description..."}));
    EXPECT_EQ(QGuiApplication::clipboard()->text().toStdString(), address);
    EXPECT_TRUE(opened.empty());
    choose = "Open page in default browser";
    Mouse(QEvent::MouseButtonPress, centre, Qt::RightButton);
    EXPECT_EQ(opened, address);
}

} // namespace

namespace {

// A move's comment goes to the variant the line follows there (the main
// variant first); a ']' is dropped and the user told; a move of no variant
// is refused; the edit is one undo step.
TEST_F(BoardInputTest, MoveCommentsGoToTheVariantTheLineFollows)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8\n//!{V1} Rb1-b2 a7-a6 Rb2-b8\n"
                      "//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    std::string typed;
    Script().dialog = [&typed](QDialog& d) {
        auto& dialog = static_cast<TLineDialog&>(d);
        static_cast<QLineEdit*>(ControlOf(dialog, 1009))->setText(QString::fromStdString(typed));
        static_cast<QPushButton*>(ControlOf(dialog, 1))->click();
        return dialog.result();
    };
    WindowServices().popupMenu = [](QMenu& menu, QPoint) { return menu.actions().value(0); };
    Drag(Centre(Sq("b1")), Centre(Sq("b2")));
    Drag(Centre(Sq("a7")), Centre(Sq("a5")));
    m_pWindow->OnCommand(ID_COMMENT_LAST_MOVE);
    EXPECT_EQ(Script().asked.back(), "You can add comments only to moves that belong to a variant");
    m_pWindow->OnCommand(ID_MOVE_BACK);
    Drag(Centre(Sq("a7")), Centre(Sq("a6")));
    Drag(Centre(Sq("b2")), Centre(Sq("b8")));

    typed = "the key]";
    const size_t asked = Script().asked.size();
    Grab();
    Mouse(QEvent::MouseButtonPress, QPoint(450, 140), Qt::RightButton); // 1. Rb1-b2
    EXPECT_EQ(problem.m_Variants["Main variant"].m_Moves[0].m_sComment, "the key");
    EXPECT_EQ(problem.m_Variants["V1"].m_Moves[0].m_sComment, "");
    ASSERT_EQ(Script().asked.size(), asked + 1);
    EXPECT_NE(Script().asked.back().find("']'"), std::string::npos);

    typed = "mates";
    m_pWindow->OnCommand(ID_COMMENT_LAST_MOVE); // 2. Rb2-b8: only V1 goes that far
    EXPECT_EQ(problem.m_Variants["V1"].m_Moves[2].m_sComment, "mates");
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_EQ(problem.m_Variants["V1"].m_Moves[2].m_sComment, "");
    EXPECT_EQ(problem.m_Variants["Main variant"].m_Moves[0].m_sComment, "the key");
}

// While the comment box is open the move already carries the comment typed,
// without its ']'; Cancel gives the old comment back (the dropped ']' is
// still reported).
TEST_F(BoardInputTest, AMoveCommentIsTheVariantsWhileItIsTypedAndCancelGivesItBack)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8\n//!ENDVARIANTS\n{\n\tWhite: Kg6, "
                      "Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    std::string seen;
    Script().dialog = [&](QDialog& d) {
        static_cast<QLineEdit*>(ControlOf(d, 1009))->setText("a] check");
        seen = problem.m_Variants["Main variant"].m_Moves[0].m_sComment;
        static_cast<QPushButton*>(ControlOf(d, 2))->click();
        return d.result();
    };
    Drag(Centre(Sq("b1")), Centre(Sq("b2")));
    const size_t asked = Script().asked.size();
    m_pWindow->OnCommand(ID_COMMENT_LAST_MOVE);
    EXPECT_EQ(seen, "a check");
    EXPECT_EQ(problem.m_Variants["Main variant"].m_Moves[0].m_sComment, "");
    ASSERT_EQ(Script().asked.size(), asked + 1);
    EXPECT_NE(Script().asked.back().find("']'"), std::string::npos);
}

} // namespace

namespace {

// While the problem list is open the window's keys still reach their
// commands: F5 starts the solve of the problem shown.  The list's own key
// opens no second list meanwhile.
TEST_F(BoardInputTest, TheWindowsKeysWorkWhileTheProblemListIsOpen)
{
    Open(m_File.string());
    std::vector<uint32_t> started;
    InstallSolvingEntryPoints({[&](TChessProblem& p, TChessboard*, bool, TSolveKind) {
                                   started.push_back(p.GetNumber());
                                   return false;
                               },
                               [](TChessProblem& p) { p.Cancel(); }, [] { return 0; }});
    PromptHeuristicsOnce.store(false);
    int lists = 0;
    Script().dialog = [&](QDialog& d) {
        ++lists;
        d.show();
        d.activateWindow();
        QApplication::processEvents();
        auto* combo = static_cast<QComboBox*>(ControlOf(d, 501));
        emit combo->highlighted(1); // the board follows the list to problem 2
        // A key pressed in the list goes to the shortcuts first, as a key
        // from the keyboard does.
        QWidget* focus = d.focusWidget() != nullptr ? d.focusWidget() : &d;
        for (const QKeyCombination key : {QKeyCombination(Qt::Key_F5), QKeyCombination(Qt::CTRL | Qt::SHIFT | Qt::Key_G)})
            qt_sendShortcutOverrideEvent(focus, 0, key.key(), key.keyboardModifiers());
        d.hide();
        return static_cast<int>(QDialog::Rejected);
    };
    m_pWindow->OnCommand(ID_SELECT_PROBLEM_FROM_LIST);
    EXPECT_EQ(started, (std::vector<uint32_t>{2}));
    EXPECT_EQ(lists, 1);
}

// The problem box goes to the number typed or chosen (the board follows the
// list), a number no problem has keeps it open; a tag another problem uses
// is added without a question, a new one after it, and removing the last
// use of a tag forgets it.
TEST_F(BoardInputTest, TheProblemAndTagBoxes)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//#TAGS\n//#Zugzwang\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n"
                      "12 #3\n{\n\tDesc: Second\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n"
                      "20 s#2\n{\n\tDesc: Self\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    ASSERT_TRUE(GlobalTagSet.Contains("Zugzwang")) << "the file's tags are known";
    // What the box lists, and what the user types or picks there.
    std::vector<std::string> listed;
    std::deque<std::string> typed;
    std::vector<std::string> highlighted;
    Script().dialog = [&](QDialog& d) {
        auto& dialog = static_cast<TComboDialog&>(d);
        auto* combo = static_cast<QComboBox*>(ControlOf(dialog, 501));
        listed.clear();
        for (int i = 0; i < combo->count(); ++i)
            listed.push_back(combo->itemText(i).toStdString());
        while (!typed.empty() && dialog.result() != QDialog::Accepted) {
            if (typed.front().rfind("pick:", 0) == 0) {
                emit combo->highlighted(std::stoi(typed.front().substr(5)));
                highlighted.push_back(std::to_string(m_pWindow->CurrentNumber()));
            } else {
                combo->setEditText(QString::fromStdString(typed.front()));
                static_cast<QPushButton*>(ControlOf(dialog, 1))->click();
            }
            typed.pop_front();
        }
        return dialog.result();
    };
    typed = {"pick:1", "7", "12abc"};
    m_pWindow->OnCommand(ID_SELECT_PROBLEM_FROM_LIST);
    // A selfmate in 2 has five plies: its count is still 2.
    EXPECT_EQ(listed, (std::vector<std::string>{"1. #2 ", "12. #3 Second", "20. #2 Self"}));
    EXPECT_EQ(highlighted, (std::vector<std::string>{"12"})) << "the board follows the list";
    EXPECT_EQ(m_pWindow->CurrentNumber(), 12);
    typed = {"1"};
    m_pWindow->OnCommand(ID_SELECT_PROBLEM_NUMBER);
    EXPECT_EQ(listed, (std::vector<std::string>{"1", "12", "20"}));
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);

    // Problem 12: a known tag without a question, a new one after one.
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 12);
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    const size_t asked = Script().asked.size();
    typed = {"Zugzwang"};
    m_pWindow->OnCommand(ID_ADD_TAG);
    EXPECT_EQ(listed, (std::vector<std::string>{"Zugzwang"}));
    EXPECT_EQ(problem.m_Tags.count("Zugzwang"), 1u);
    EXPECT_EQ(Script().asked.size(), asked);
    Script().answers = {platform::IDCANCEL, platform::IDOK};
    typed = {"Miniature", "Miniature"};
    m_pWindow->OnCommand(ID_ADD_TAG);
    EXPECT_EQ(Script().asked.size(), asked + 2) << "Cancel keeps the box open for another try";
    EXPECT_EQ(problem.m_Tags.count("Miniature"), 1u);
    EXPECT_TRUE(GlobalTagSet.Contains("Miniature"));

    // Removing: a text not in the list is refused; the last use forgets it.
    Script().answers = {platform::IDOK};
    typed = {"Nothing", "Miniature"};
    m_pWindow->OnCommand(ID_REMOVE_TAG);
    EXPECT_EQ(Script().asked.at(asked + 2), "Select the tag to delete from the list");
    EXPECT_EQ(problem.m_Tags.count("Miniature"), 0u);
    EXPECT_FALSE(GlobalTagSet.Contains("Miniature"));
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_EQ(problem.m_Tags.count("Miniature"), 1u) << "a tag change is one undo step";
}

} // namespace

namespace {

// Moving through the problem list shows each problem and keeps the list
// open; choosing an entry goes to it and closes the list, in either box.
// An empty tag text is taken as it stands: adding it is asked as a new tag,
// removing it is refused as no tag of the list.
TEST_F(BoardInputTest, AChosenListEntryClosesTheProblemBoxAndAnEmptyTagIsAsked)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n"
                      "12 #3\n{\n\tDesc: Second\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n"
                      "20 #2\n{\n\tDesc: Third\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    struct TCase {
        int command;
        int highlighted, chosen;
        int64_t nAfterHighlight, nAfterChoice;
    };
    for (const TCase& c : {TCase{ID_SELECT_PROBLEM_FROM_LIST, 1, 2, 12, 20}, TCase{ID_SELECT_PROBLEM_NUMBER, 2, 0, 20, 1}}) {
        bool bOpenAfterHighlight = false, bClosedAfterChoice = false;
        int64_t nAfterHighlight = -1;
        Script().dialog = [&](QDialog& d) {
            auto* combo = static_cast<QComboBox*>(ControlOf(static_cast<TComboDialog&>(d), 501));
            emit combo->highlighted(c.highlighted);
            nAfterHighlight = m_pWindow->CurrentNumber();
            bOpenAfterHighlight = d.result() != QDialog::Accepted;
            emit combo->activated(c.chosen);
            bClosedAfterChoice = d.result() == QDialog::Accepted;
            return d.result();
        };
        m_pWindow->OnCommand(c.command);
        EXPECT_EQ(nAfterHighlight, c.nAfterHighlight) << c.command;
        EXPECT_TRUE(bOpenAfterHighlight) << c.command;
        EXPECT_TRUE(bClosedAfterChoice) << c.command;
        EXPECT_EQ(m_pWindow->CurrentNumber(), c.nAfterChoice) << c.command;
    }

    TChessProblem& problem = *m_pWindow->CurrentProblem();
    ASSERT_FALSE(GlobalTagSet.Contains(""));
    bool bAccepted = false;
    Script().dialog = [&](QDialog& d) {
        auto* combo = static_cast<QComboBox*>(ControlOf(static_cast<TComboDialog&>(d), 501));
        combo->setEditText("");
        static_cast<QPushButton*>(ControlOf(d, 1))->click();
        bAccepted = d.result() == QDialog::Accepted;
        return d.result();
    };
    Script().asked.clear();
    Script().answers = {platform::IDCANCEL};
    m_pWindow->OnCommand(ID_ADD_TAG);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0], "Are you sure you want to create a new tag:\n");
    EXPECT_FALSE(bAccepted) << "Cancel keeps the box open";
    EXPECT_TRUE(problem.m_Tags.empty());
    Script().asked.clear();
    Script().answers = {platform::IDOK};
    m_pWindow->OnCommand(ID_ADD_TAG);
    EXPECT_TRUE(bAccepted);
    EXPECT_EQ(problem.m_Tags, (std::set<std::string>{""}));
    EXPECT_TRUE(GlobalTagSet.Contains(""));
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_TRUE(problem.m_Tags.empty());
    GlobalTagSet.Erase("");

    problem.EditTags([](std::set<std::string>& tags) { tags.insert("Zugzwang"); });
    GlobalTagSet.Insert("Zugzwang");
    Script().asked.clear();
    m_pWindow->OnCommand(ID_REMOVE_TAG);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0], "Select the tag to delete from the list");
    EXPECT_FALSE(bAccepted);
    EXPECT_EQ(problem.m_Tags.count("Zugzwang"), 1u);
}

// A click on the description edits it: one undo step, the problem counts as
// changed; an unchanged text changes nothing.
TEST_F(BoardInputTest, AClickOnTheDescriptionEditsIt)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    ASSERT_EQ(problem.GetDescription(), "First");
    std::string typed = "First, corrected";
    Script().dialog = [&typed](QDialog& d) {
        auto& dialog = static_cast<TLineDialog&>(d);
        static_cast<QLineEdit*>(ControlOf(dialog, 1009))->setText(QString::fromStdString(typed));
        static_cast<QPushButton*>(ControlOf(dialog, 1))->click();
        return dialog.result();
    };
    Grab();
    const TRectRecord r = m_pWindow->View().Layout().description;
    Click(QPoint(r.left + 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(problem.GetDescription(), "First, corrected");
    EXPECT_TRUE(m_pWindow->IsCurrentProblemModified());
    const size_t undo = m_pWindow->EditHistory().undo.size();
    m_pWindow->OnCommand(ID_EDIT_DESCRIPTION);
    EXPECT_EQ(m_pWindow->EditHistory().undo.size(), undo) << "the same text is no edit";
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_EQ(problem.GetDescription(), "First");
}

// While the description box is open the problem already carries each text
// typed; Cancel gives the old description back and leaves the problem as it
// was saved.
TEST_F(BoardInputTest, TheDescriptionIsTheProblemsWhileItIsTypedAndCancelGivesItBack)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    ASSERT_EQ(problem.GetDescription(), "First");
    std::vector<std::string> seen;
    int button = 2;
    Script().dialog = [&](QDialog& d) {
        auto* edit = static_cast<QLineEdit*>(ControlOf(d, 1009));
        for (const char* text : {"F", "First draft"}) {
            edit->setText(text);
            seen.push_back(problem.GetDescription());
        }
        seen.push_back(m_pWindow->IsCurrentProblemModified() ? "modified" : "unchanged");
        static_cast<QPushButton*>(ControlOf(d, button))->click();
        return d.result();
    };
    const size_t undo = m_pWindow->EditHistory().undo.size();
    m_pWindow->OnCommand(ID_EDIT_DESCRIPTION);
    EXPECT_EQ(seen, (std::vector<std::string>{"F", "First draft", "modified"}));
    EXPECT_EQ(problem.GetDescription(), "First");
    EXPECT_FALSE(m_pWindow->IsCurrentProblemModified());
    EXPECT_EQ(m_pWindow->EditHistory().undo.size(), undo);
    button = 1;
    m_pWindow->OnCommand(ID_EDIT_DESCRIPTION);
    EXPECT_EQ(problem.GetDescription(), "First draft");
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_EQ(problem.GetDescription(), "First");
}

// The list with descriptions cuts a long one after 1000 characters, not
// bytes: a letter of two bytes is kept whole or left out whole.
TEST_F(BoardInputTest, TheProblemListCutsADescriptionAfterAThousandCharacters)
{
    const std::string description = std::string(999, 'd') + "\xC5\x82\xC5\x82"; // 999 letters and "łł"
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tDesc: " + description + "\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    std::vector<std::string> listed;
    Script().dialog = [&](QDialog& d) {
        auto* combo = static_cast<QComboBox*>(ControlOf(static_cast<TComboDialog&>(d), 501));
        for (int i = 0; i < combo->count(); ++i)
            listed.push_back(combo->itemText(i).toStdString());
        return static_cast<int>(QDialog::Rejected);
    };
    m_pWindow->OnCommand(ID_SELECT_PROBLEM_FROM_LIST);
    EXPECT_EQ(listed, (std::vector<std::string>{"1. #2 " + std::string(999, 'd') + "\xC5\x82"}));
}

// The description may be edited while its problem is solved: the solving
// thread goes on reading it, the panel shows the new text and the save
// control the change, and the edit is undone as one step.
TEST_F(BoardInputTest, TheDescriptionIsEditedWhileItsProblemIsSolved)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    const int32_t n = static_cast<int32_t>(problem.GetNumber());
    std::atomic<bool> bStop{false};
    std::string lastRead;
    SolvingProblems.Insert(n);
    m_Solver = std::thread([&] {
        // A solving thread puts the description into its reports.
        while (!bStop.load()) {
            lastRead = problem.GetDescription();
            std::this_thread::sleep_for(std::chrono::microseconds(100));
        }
        lastRead = problem.GetDescription();
    });
    ASSERT_TRUE(m_pWindow->IsCurrentProblemSolving());
    ASSERT_FALSE(m_pWindow->PaintState().bModified);
    const size_t undo = m_pWindow->EditHistory().undo.size();
    Script().dialog = [](QDialog& d) {
        auto& dialog = static_cast<TLineDialog&>(d);
        static_cast<QLineEdit*>(ControlOf(dialog, 1009))->setText("Edited while solved");
        static_cast<QPushButton*>(ControlOf(dialog, 1))->click();
        return dialog.result();
    };
    m_pWindow->OnCommand(ID_EDIT_DESCRIPTION);
    EXPECT_EQ(problem.GetDescription(), "Edited while solved");
    EXPECT_EQ(m_pWindow->PaintState().sDescription, "Edited while solved");
    EXPECT_TRUE(m_pWindow->PaintState().bModified);
    EXPECT_EQ(m_pWindow->EditHistory().undo.size(), undo + 1);
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_EQ(problem.GetDescription(), "First");
    EXPECT_EQ(m_pWindow->PaintState().sDescription, "First");
    m_pWindow->OnCommand(ID_REDO_CHANGE);
    EXPECT_EQ(m_pWindow->PaintState().sDescription, "Edited while solved");
    bStop = true;
    m_Solver.join();
    EXPECT_EQ(lastRead, "Edited while solved");
    SolvingProblems.Erase(n);
}

} // namespace

namespace {

// A variant is renamed by the name asked for, one undo step; a name another
// variant has is refused and named; a name stored with braces is still
// found for deletion.
TEST_F(BoardInputTest, VariantsAreRenamedAndBracedNamesDeleted)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    m_pWindow->VariantCommand(ID_SAVE_VARIANT, "Try");
    m_pWindow->VariantCommand(ID_SAVE_VARIANT, "Other");
    ASSERT_EQ(problem.m_Variants.size(), 2u);

    // The dialogs: which variant, then its new name.
    std::deque<std::string> typed = {"Try", " Tried "};
    Script().dialog = [&typed](QDialog& d) {
        auto& dialog = static_cast<TLineDialog&>(d);
        if (typed.empty())
            return static_cast<int>(QDialog::Rejected);
        static_cast<QLineEdit*>(ControlOf(dialog, 1009))->setText(QString::fromStdString(typed.front()));
        typed.pop_front();
        static_cast<QPushButton*>(ControlOf(dialog, 1))->click();
        return dialog.result();
    };
    m_pWindow->OnCommand(ID_RENAME_VARIANT);
    EXPECT_EQ(problem.m_Variants.count("Try"), 0u);
    ASSERT_EQ(problem.m_Variants.count("Tried"), 1u);
    EXPECT_EQ(problem.m_Variants["Tried"].m_sName, "Tried");
    EXPECT_EQ(problem.m_Variants["Tried"].m_Moves.size(), 1u);
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_EQ(problem.m_Variants.count("Try"), 1u) << "the rename is one undo step";
    m_pWindow->OnCommand(ID_REDO_CHANGE);
    EXPECT_EQ(problem.m_Variants.count("Tried"), 1u);

    const size_t asked = Script().asked.size();
    m_pWindow->SetVariantToRename("Tried");
    m_pWindow->VariantCommand(ID_RENAME_VARIANT, "Other");
    ASSERT_EQ(Script().asked.size(), asked + 1);
    EXPECT_EQ(Script().asked.back(), "Cannot rename variant \"Tried\" to \"Other\" (such variant already exists)");
    EXPECT_EQ(problem.m_Variants.size(), 2u);
    EXPECT_EQ(problem.m_Variants.count("Tried"), 1u);

    TVariant braced = problem.m_Variants["Other"];
    braced.m_sName = "{Old}";
    problem.m_Variants.emplace("{Old}", braced);
    Script().answers = {platform::IDYES};
    m_pWindow->VariantCommand(ID_DELETE_VARIANT, " {Old} ");
    EXPECT_EQ(problem.m_Variants.count("{Old}"), 0u);
    EXPECT_EQ(problem.m_Variants.size(), 2u);
}

// A new name that is empty once its braces and blanks are gone is taken as
// saving takes it: the file keeps the variant under it, and the variant is
// renamed back from it.
TEST_F(BoardInputTest, AVariantIsRenamedToAnEmptyNameAndBack)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    ASSERT_TRUE(m_pWindow->VariantCommand(ID_SAVE_VARIANT, "Try"));
    m_pWindow->OnCommand(ID_MOVE_BACK);
    m_pWindow->SetVariantToRename("Try");
    m_pWindow->VariantCommand(ID_RENAME_VARIANT, " {} ");
    EXPECT_EQ(problem.m_Variants.count("Try"), 0u);
    ASSERT_EQ(problem.m_Variants.count(""), 1u);
    EXPECT_EQ(problem.m_Variants[""].m_Moves.size(), 1u);

    ASSERT_EQ(m_pWindow->OnFileSave(), TSaveResult::Saved);
    Reopen();
    TChessProblem& read = *m_pWindow->CurrentProblem();
    ASSERT_EQ(read.m_Variants.count(""), 1u);
    ASSERT_EQ(read.m_Variants[""].m_Moves.size(), 1u);
    EXPECT_EQ(read.m_Variants[""].m_Moves[0].m_sText, "Rh1-h2");

    m_pWindow->SetVariantToRename("");
    m_pWindow->VariantCommand(ID_RENAME_VARIANT, "Try");
    EXPECT_EQ(read.m_Variants.count(""), 0u);
    ASSERT_EQ(read.m_Variants.count("Try"), 1u);
    EXPECT_EQ(read.m_Variants["Try"].m_sName, "Try");
}

// The save box stays open while nothing is stored under the name typed (an
// overwrite refused), so that another name can be given; a name that is
// empty once its braces and blanks are gone still stores the moves.
TEST_F(BoardInputTest, TheSaveBoxStaysOpenUntilTheVariantIsStored)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    ASSERT_TRUE(m_pWindow->VariantCommand(ID_SAVE_VARIANT, "Try"));
    m_pWindow->OnCommand(ID_MOVE_BACK);
    Drag(Centre(Sq("h1")), Centre(Sq("h3")));

    std::vector<bool> closed;
    Script().answers = {platform::IDNO};
    Script().dialog = [&closed](QDialog& d) {
        auto* edit = static_cast<QLineEdit*>(ControlOf(d, 1009));
        auto* ok = static_cast<QPushButton*>(ControlOf(d, 1));
        for (const char* typed : {"Try", "Tried"}) {
            edit->setText(typed);
            ok->click();
            closed.push_back(d.result() == QDialog::Accepted);
        }
        return d.result();
    };
    m_pWindow->OnCommand(ID_SAVE_VARIANT);
    EXPECT_EQ(closed, (std::vector<bool>{false, true})) << "the refused overwrite leaves the box open";
    EXPECT_EQ(problem.m_Variants["Try"].m_Moves[0].m_sText, "Rh1-h2");
    ASSERT_EQ(problem.m_Variants.count("Tried"), 1u);
    EXPECT_EQ(problem.m_Variants["Tried"].m_Moves[0].m_sText, "Rh1-h3");

    EXPECT_TRUE(m_pWindow->VariantCommand(ID_SAVE_VARIANT, " {} "));
    ASSERT_EQ(problem.m_Variants.count(""), 1u);
    EXPECT_EQ(problem.m_Variants[""].m_Moves.size(), 1u);
    EXPECT_FALSE(m_pWindow->VariantCommand(ID_SAVE_VARIANT, "")) << "the same variant again is not stored";
}

// Showing the main variant by its command, and the main variant offered
// again when an undone change gives the variants back, start from an empty
// status text.
TEST_F(BoardInputTest, ReplayingTheMainVariantClearsTheStatus)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    Drag(Centre(Sq("h1")), Centre(Sq("h2")));
    m_pWindow->OnCommand(ID_SAVE_MAIN_VARIANT);
    ASSERT_TRUE(m_pWindow->VariantCommand(ID_SAVE_VARIANT, "Try"));
    m_pWindow->OnCommand(ID_MOVE_BACK);
    ShowMainVariant.store(true);

    ProgressDisplay().SetStatusText("before");
    m_pWindow->OnCommand(ID_SHOW_MAIN_VARIANT);
    EXPECT_EQ(ShownStatusText(), "");
    EXPECT_EQ(m_pWindow->PaintState().movesRedo, (std::vector<std::string>{"Rh1-h2"}));

    Script().answers = {platform::IDYES};
    m_pWindow->VariantCommand(ID_DELETE_VARIANT, "Try");
    ASSERT_EQ(problem.m_Variants.count("Try"), 0u);
    ProgressDisplay().SetStatusText("before");
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    ASSERT_EQ(problem.m_Variants.count("Try"), 1u);
    EXPECT_EQ(ShownStatusText(), "");
    EXPECT_EQ(m_pWindow->PaintState().movesRedo, (std::vector<std::string>{"Rh1-h2"}));
}

// Every other way of playing a stored variant starts from an empty status
// text too, also at the start position, where no move taken back clears it:
// a variant mark (which names its variant, even one that stops at a move
// that does not fit), a variant shown by name and one presented.
TEST_F(BoardInputTest, PlayingAStoredVariantStartsFromAnEmptyStatus)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Broken} Rb1-b3 a7-a3\n//!{V1} Rb1-b2 Kh8-g8 Rb2-b8\n"
                      "//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    ASSERT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());

    Grab();
    ASSERT_EQ(m_pWindow->View().Layout().variantMarks.size(), 1u);
    const TRectRecord r = m_pWindow->View().Layout().variantMarks[0].first;
    ProgressDisplay().SetStatusText("before");
    Script().asked.clear();
    Click(QPoint((r.left + r.right) / 2, (r.top + r.bottom) / 2));
    EXPECT_EQ(Script().asked, (std::vector<std::string>{"Move a7-a3 in the stored variant is invalid"}));
    EXPECT_EQ(ShownStatusText(), "Broken");
    ASSERT_EQ(m_pWindow->DisplayedBoard(), problem.GetStartBoard());

    ProgressDisplay().SetStatusText("before");
    m_pWindow->VariantCommand(ID_SHOW_VARIANT, "V1");
    EXPECT_EQ(ShownStatusText(), "");
    EXPECT_EQ(m_pWindow->PaintState().movesRedo, (std::vector<std::string>{"Rb1-b2", "Kh8-g8", "Rb2-b8"}));

    ProgressDisplay().SetStatusText("before");
    m_pWindow->VariantCommand(ID_PRESENT_VARIANT, "V1");
    EXPECT_EQ(ShownStatusText(), "");
    EXPECT_TRUE(WaitFor([&] { return !m_pWindow->IsPresenting(); }, 10000));
    EXPECT_EQ(m_pWindow->PaintState().movesMade.size(), 3u);
}

// Opening a file offers its first problem's main variant before the status
// says what the file holds: a main variant longer than the stipulation does
// not leave its own note in place of that.
TEST_F(BoardInputTest, AnOpenedFileIsDescribedAfterItsMainVariantIsOffered)
{
    Open(m_File.string());
    const auto other = m_Folder / "other.cp";
    WriteFile(other, "UTF-8\n7 #1\n//!VARIANTS\n//!{Main variant} Rb1-b8 Kh8-g8 Rb8-b7\n//!ENDVARIANTS\n"
                     "{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Script().files = {other.string()};
    m_pWindow->OnCommand(ID_OPEN_FILE);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 7);
    EXPECT_EQ(m_pWindow->PaintState().movesRedo, (std::vector<std::string>{"Rb1-b8"}));
    EXPECT_EQ(ShownStatusText(), FormatOpenedFileStatus(1));
}

} // namespace

namespace {

// A database key in the description is drawn as a link and a click on it
// opens the database's page; the text around it is plain.
TEST_F(BoardInputTest, ADescriptionLinkOpensItsDatabase)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tDesc: See Y123 for it\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n");
    Open(m_File.string());
    Grab();
    const TWindowLayout& l = m_pWindow->View().Layout();
    ASSERT_EQ(l.descriptionLinks.size(), 1u);
    EXPECT_EQ(l.descriptionLinks[0].second, YacpdbAddress + "/?id=123");
    const TRectRecord r = l.descriptionLinks[0].first;
    // Its click area runs from the line's top to the text's foot; it is
    // underlined in blue: one row of the area is blue from the link's left
    // to its right edge, which lies outside the area.
    EXPECT_EQ(r.top, 0);
    EXPECT_LT(r.bottom, 29);
    const QImage image = Grab();
    const auto blue = [&image](int x, int y) {
        const QColor c = image.pixelColor(x, y);
        return c.blue() > 200 && c.red() < 80 && c.green() < 80;
    };
    int nUnderlined = 0, underline = -1;
    for (int y = r.top; y <= r.bottom; ++y) {
        int nBlue = 0;
        for (int x = r.left; x < r.right; ++x)
            nBlue += blue(x, y) ? 1 : 0;
        if (nBlue == r.right - r.left) {
            ++nUnderlined;
            underline = y;
        }
    }
    ASSERT_EQ(nUnderlined, 1);
    // Below the text's foot nothing opens; the underline's last pixel does.
    Click(QPoint((r.left + r.right) / 2, 29));
    EXPECT_TRUE(Script().urls.empty());
    int last = r.left;
    for (int x = r.left; x < r.right + 3; ++x)
        if (blue(x, underline))
            last = x;
    Click(QPoint(last, underline));
    ASSERT_EQ(Script().urls.size(), 1u);
    EXPECT_EQ(Script().urls[0], YacpdbAddress + "/?id=123");
}

// A description too long for the line keeps its links, their labels
// shortened, and takes clicks on five links at most.
TEST_F(BoardInputTest, ALongDescriptionKeepsItsLinks)
{
    const struct {
        const char* description;
        size_t links;
    } cases[] = {
        {"Jan Kowalski https://example.org/problems/of/the/year/1985/first/prize "
         "https://example.org/problems/of/the/year/1985/second/prize",
         2},
        {"Y1 Y2 Y3 Y4 Y5 Y6", 5},
    };
    for (const auto& c : cases) {
        WriteFile(m_File, std::string("UTF-8\n1 #2\n{\n\tDesc: ") + c.description +
                              "\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n");
        Open(m_File.string());
        Grab();
        const TWindowLayout& l = m_pWindow->View().Layout();
        ASSERT_EQ(l.descriptionLinks.size(), c.links) << c.description;
        EXPECT_EQ(l.descriptionLinks[0].second.rfind("https://", 0), 0u);
        for (const auto& [rect, address] : l.descriptionLinks)
            EXPECT_LE(rect.right, 599) << address;
    }
}

} // namespace

namespace {

// A table position's details: every move with its outcome, the quickest
// mates first, in the colours of their kind; a click on one makes it.
TEST_F(BoardInputTest, PositionDetailsListTheTablesOutcomes)
{
    test_support::TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kf6, Qb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_POSITION_DETAILS);
    const TBoardPaintState s = m_pWindow->PaintState();
    ASSERT_TRUE(s.bDetails);
    ASSERT_FALSE(s.details.empty());
    EXPECT_EQ(s.details.front().sValue, "#2");
    EXPECT_EQ(s.details.front().nRgb, 0x2AAB0Au);
    bool bDraw = false;
    for (const auto& c : s.details)
        bDraw = bDraw || (c.sValue == "Draw" && c.sMove == "Kf6-f7"); // stalemate
    EXPECT_TRUE(bDraw);
    const QImage details = Grab();
    SaveGrab(details, "position_details");
    // The move is written in its value's colour, as the value is: no pixel of
    // the first cell is dark.
    {
        const TRectRecord cell = m_pWindow->View().Layout().detailCells.front().first;
        int dark = 0, green = 0;
        for (int y = cell.top; y <= cell.bottom; ++y)
            for (int x = cell.left; x <= cell.right; ++x) {
                const QColor c = details.pixelColor(x, y);
                dark += std::max({c.red(), c.green(), c.blue()}) < 100 ? 1 : 0;
                green += c.green() > c.red() + 60 && c.green() > c.blue() + 60 ? 1 : 0;
            }
        EXPECT_EQ(dark, 0);
        EXPECT_GT(green, 20);
    }
    // A main solve running, of any problem, leaves the details out.
    MainSolveThreadActive.fetch_add(1);
    Grab();
    EXPECT_TRUE(m_pWindow->View().Layout().detailCells.empty());
    MainSolveThreadActive.fetch_sub(1);
    Grab();

    // A click on a move makes it: a White move of a direct mate shows only
    // the threat (no verdict), a Black move nothing.
    const auto& cells = m_pWindow->View().Layout().detailCells;
    ASSERT_EQ(cells.size(), s.details.size());
    const std::string first = s.details.front().sMove;
    const TRectRecord r = cells.front().first;
    EXPECT_EQ(r.right, 535) << "a cell takes 96 pixels of clicks";
    Click(QPoint(r.left + 3, r.top + 3));
    const TChessboard* board = m_pWindow->DisplayedBoard();
    ASSERT_NE(board, m_pWindow->CurrentProblem()->GetStartBoard());
    EXPECT_EQ(board->m_shPliesAtRoot - board->m_shPliesLeft, 1);
    EXPECT_EQ(m_pWindow->PaintState().movesMade, std::vector<std::string>{first});
    const std::string status = ShownStatusText();
    EXPECT_TRUE(status.empty() || status.rfind("threat: ", 0) == 0) << status;

    // A Black move from the details leaves the status line empty.
    ASSERT_TRUE(m_pWindow->PaintState().bDetails);
    Grab();
    ASSERT_FALSE(m_pWindow->View().Layout().detailCells.empty());
    const TRectRecord b = m_pWindow->View().Layout().detailCells.front().first;
    Click(QPoint(b.left + 3, b.top + 3));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesAtRoot - m_pWindow->DisplayedBoard()->m_shPliesLeft, 2);
    EXPECT_EQ(ShownStatusText(), "");
}

// The status line after a move or an edit: the men of each side, and what
// the table of the position's type says, read under a notice the window
// paints first.  Black in check, or six men besides the kings after a quiet
// move, look nothing up.
TEST_F(BoardInputTest, ThePositionInfoLineAsksTheTablesWhereTheyApply)
{
    test_support::TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kf6, Qb1\n\tBlack: Kh8\n}\n"
                      "2 #3\n{\n\tWhite: Kf6, Qb8\n\tBlack: Kh8\n}\n"
                      "3 #5\n{\n\tWhite: Ka1, Qb1, Rc1, Bd1, Ne1, Pa2\n\tBlack: Kh8, Pg7\n}\n");
    Open(m_File.string());
    struct TPaintWatch : QObject {
        std::vector<std::string> painted;
        bool eventFilter(QObject*, QEvent* e) override
        {
            if (e->type() == QEvent::Paint)
                painted.push_back(ShownStatusText());
            return false;
        }
    } watch;
    m_pWindow->View().installEventFilter(&watch);
    const auto info = [&](uint32_t n) {
        try {
            m_pWindow->GoToProblem(n, true, true, 1);
        } catch (const ChessException&) {
            // Black in check at the start is the position's error, for the
            // caller to show; the problem is shown all the same.
        }
        watch.painted.clear();
        TChessboard& board = *m_pWindow->DisplayedBoard();
        m_pWindow->ShowPositionInfoAfterMove(board);
        const bool bNotice = std::find(watch.painted.begin(), watch.painted.end(), "Reading precalculated data...") !=
                             watch.painted.end();
        return std::make_tuple(ShownStatusText(), bNotice, (board.m_nodeFlags & NF_PRECALCULATED) != 0);
    };

    const auto [queen, bQueenNotice, bQueenMarked] = info(1);
    EXPECT_EQ(queen.rfind("2+1  DB: #", 0), 0u) << queen;
    EXPECT_TRUE(bQueenNotice);
    EXPECT_TRUE(bQueenMarked);

    const auto [check, bCheckNotice, bCheckMarked] = info(2);
    EXPECT_EQ(check, "2+1");
    EXPECT_FALSE(bCheckNotice);
    EXPECT_FALSE(bCheckMarked);

    // After a quiet move six pieces besides the kings are not a table's.
    m_pWindow->GoToProblem(3, true, true, 1);
    ASSERT_TRUE(m_pWindow->IsMovesMode());
    Drag(Centre(Sq("a2")), Centre(Sq("a3")));
    Drag(Centre(Sq("h8")), Centre(Sq("g8")));
    TChessboard& quiet = *m_pWindow->DisplayedBoard();
    ASSERT_EQ(quiet.m_shPliesAtRoot - quiet.m_shPliesLeft, 2);
    quiet.m_nodeFlags |= NF_PRECALCULATED;
    m_pWindow->ShowPositionInfoAfterMove(quiet);
    EXPECT_EQ(ShownStatusText(), "6+2");
    EXPECT_EQ(quiet.m_nodeFlags & NF_PRECALCULATED, 0);
    m_pWindow->View().removeEventFilter(&watch);
}

// The table looked up for the status line is given back at once, also while
// a precalculation run is marked: a use left counted would keep the table
// from ever being freed (and a full release waiting for it would never end).
TEST_F(BoardInputTest, TheStatusLinesTableIsGivenBackWhileAPrecalculationRuns)
{
    test_support::TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kf6, Qb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    manager.AddUse("Q", true);
    ASSERT_TRUE(manager.IsUsed());
    TChessboard& board = *m_pWindow->DisplayedBoard();
    m_pWindow->ShowPositionInfoAfterMove(board);
    manager.AddUse("Q", false);
    ASSERT_EQ(ShownStatusText().rfind("2+1  DB: #", 0), 0u) << ShownStatusText();
    TGlobalRegister* table = manager.FindForBoard(board);
    ASSERT_NE(table, nullptr);
    EXPECT_EQ(manager.GetUseCount(table), 0);
    manager.ReleaseAll(true);
    EXPECT_EQ(manager.FindForBoard(board), nullptr);
}

// The column beside the board shows the moves made again after the user
// goes to another problem.
TEST_F(BoardInputTest, GoingToAnotherProblemShowsTheMovesMadeAgain)
{
    test_support::TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kf6, Qb1\n\tBlack: Kh8\n}\n"
                      "2 #3\n{\n\tWhite: Kf6, Qb2\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_POSITION_DETAILS);
    ASSERT_TRUE(m_pWindow->PaintState().bDetails);
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    ASSERT_EQ(m_pWindow->CurrentNumber(), 2);
    ASSERT_TRUE(m_pWindow->PaintState().bTabs);
    EXPECT_FALSE(m_pWindow->PaintState().bDetails);
}

// A table position in moves mode shows the two tabs in the palette's place;
// a click on one switches the column.  Position-setting mode has the palette.
TEST_F(BoardInputTest, TheTabsOfATablePositionSwitchTheColumn)
{
    test_support::TQueenTableFolder tables;
    ASSERT_TRUE(tables.Ready()) << tables.Error();
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kf6, Qb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    ASSERT_TRUE(m_pWindow->PaintState().bTabs);
    Grab();
    const TRectRecord details = m_pWindow->View().Layout().detailsTab;
    const TRectRecord moves = m_pWindow->View().Layout().movesTab;
    ASSERT_NE(details.right, 0);
    Click(QPoint((details.left + details.right) / 2, (details.top + details.bottom) / 2));
    EXPECT_TRUE(m_pWindow->PaintState().bDetails);
    SaveGrab(Grab(), "position_details_tab");
    Click(QPoint((moves.left + moves.right) / 2, (moves.top + moves.bottom) / 2));
    EXPECT_FALSE(m_pWindow->PaintState().bDetails);

    // The palette in place of the tabs sets the column back to the moves made.
    Click(QPoint((details.left + details.right) / 2, (details.top + details.bottom) / 2));
    EXPECT_TRUE(m_pWindow->PaintState().bDetails);
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    EXPECT_FALSE(m_pWindow->PaintState().bTabs);
    Grab();
    EXPECT_EQ(m_pWindow->View().Layout().detailsTab.right, 0);
    m_pWindow->OnCommand(ID_POSITION_SETTING);
    ASSERT_TRUE(m_pWindow->PaintState().bTabs);
    EXPECT_FALSE(m_pWindow->PaintState().bDetails);

    // While a verification run holds the tables the window shows none.
    TGlobalRegisterManager& manager = TGlobalRegisterManager::Instance();
    manager.AddUse("KQK", true);
    EXPECT_FALSE(m_pWindow->PaintState().bTabs);
    manager.AddUse("KQK", false);
    EXPECT_TRUE(m_pWindow->PaintState().bTabs);
}

} // namespace

// A stored variant is played back with the display makers: the solving
// state's per-ply words stay as they were (a checked White move clears the
// word of its new ply).
TEST_F(BoardInputTest, PlayedBackVariantsLeaveThePlyWords)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!ENDVARIANTS\n"
                      "{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    TChessboard& start = *problem.GetStartBoard();
    int16_t* words = start.m_pContext->Fields().m_NeededDepth;
    const int afterWhite = start.m_shPliesLeft - 1;
    words[afterWhite] = 5;
    ASSERT_TRUE(m_pWindow->PlayVariant(problem.m_Variants.begin()->second, false, true));
    EXPECT_EQ(m_pWindow->DisplayedBoard()->m_shPliesLeft, start.m_shPliesLeft - 3);
    EXPECT_EQ(words[afterWhite], 5);
}

// With the option on (its default) the program starts with the first
// problem's main variant in the redo list, the board at the start; off, the
// list is empty.
TEST_F(BoardInputTest, TheFirstProblemsMainVariantWaitsInTheRedoListAtStart)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!ENDVARIANTS\n"
                      "{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    TBoardPaintState s = m_pWindow->PaintState();
    EXPECT_EQ(s.movesRedo.size(), 3u);
    EXPECT_TRUE(s.movesMade.empty());
    m_pWindow->OnCommand(ID_MOVE_REDO);
    EXPECT_EQ(m_pWindow->PaintState().movesMade.size(), 1u);

    m_pWindow->close();
    m_pWindow.reset();
    WriteFile(m_Folder / "options.ini", "[chess]\nShowMainVariant=0\n");
    Open(m_File.string());
    s = m_pWindow->PaintState();
    EXPECT_TRUE(s.movesRedo.empty());
    EXPECT_TRUE(s.movesMade.empty());
}

namespace {

// The solving command leaves position-setting mode first; a position that
// fails the check is shown as an error and is not solved.
TEST_F(BoardInputTest, SolvingLeavesSettingModeAndStopsOnAnInvalidPosition)
{
    int starts = 0;
    InstallSolvingEntryPoints({[&starts](TChessProblem&, TChessboard*, bool, TSolveKind) { return ++starts, false; },
                               [](TChessProblem& p) { p.Cancel(); },
                               [] { return 0; }});
    const struct {
        const char* file;
        int starts;
    } cases[] = {{"UTF-8\n1 #2\n{\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7, b7\n}\n", 1},
                 {"UTF-8\n1 #2\n{\n\tWhite: Ka1, Qe1\n\tBlack: Ke8\n}\n", 0}};
    for (const auto& c : cases) {
        starts = 0;
        WriteFile(m_File, c.file);
        if (m_pWindow)
            Reopen();
        else
            Open(m_File.string());
        m_pWindow->OnCommand(ID_POSITION_SETTING);
        ASSERT_TRUE(m_pWindow->IsPositionSettingMode());
        Script().asked.clear();
        m_pWindow->OnCommand(ID_KEY_SOLVE);
        EXPECT_FALSE(m_pWindow->IsPositionSettingMode()) << c.file;
        EXPECT_EQ(starts, c.starts) << c.file;
        EXPECT_EQ(Script().asked.empty(), c.starts == 1) << c.file;
    }
}

// The demonstration is switched on only by a start that goes ahead: one the
// position check refuses leaves it off, for a solve started later from the
// corrected position would otherwise be taken for a step of it and go on
// playing the main variant nobody asked for.
TEST_F(BoardInputTest, ARefusedDemonstrationStartLeavesTheDemonstrationOff)
{
    int starts = 0;
    InstallSolvingEntryPoints({[&starts](TChessProblem&, TChessboard*, bool, TSolveKind) { return ++starts, false; },
                               [](TChessProblem& p) { p.Cancel(); },
                               [] { return 0; }});
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Ka1, Qe1\n\tBlack: Ke8\n}\n");
    if (m_pWindow)
        Reopen();
    else
        Open(m_File.string());
    g_bShowVariant.store(false);
    for (const int id : {ID_SOLVE_MAIN_VARIANT, ID_KEY_MAIN_VARIANT}) {
        m_pWindow->OnCommand(ID_POSITION_SETTING);
        ASSERT_TRUE(m_pWindow->IsPositionSettingMode()) << id;
        m_pWindow->OnCommand(id);
        EXPECT_EQ(starts, 0) << id;
        EXPECT_FALSE(g_bShowVariant.load()) << id;
        if (m_pWindow->IsPositionSettingMode())
            m_pWindow->OnCommand(ID_POSITION_SETTING);
    }
    g_bShowVariant.store(false);
}

} // namespace
