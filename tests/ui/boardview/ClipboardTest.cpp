// Copy and paste through the clipboard of the offscreen platform.
#include "ui/WindowFixture.h"
#include "ui/UiTestSupport.h"

#include "board/texts/Fen.h"
#include "board/node/PieceCodes.h"
#include "platform/MessageBox.h"
#include "registers/ChessboardId.h"
#include "settings/Options.h"
#include "ui/boardview/BoardView.h"
#include "ui/state/CommandTable.h"
#include "ui/solvinghost/ProgressDisplay.h"
#include "solving/SolvingCommands.h"

#include <stdexcept>

#include <QClipboard>
#include <QGuiApplication>

#include <algorithm>
#include <cstring>

using namespace ui;
using namespace uitest;

namespace {

class ClipboardTest : public WindowTest {
protected:
    void Paste(const std::string& text)
    {
        QGuiApplication::clipboard()->setText(QString::fromStdString(text));
        m_pWindow->OnCommand(ID_KEY_PASTE);
    }
    static std::string Clipboard() { return QGuiApplication::clipboard()->text().toStdString(); }
    std::string Placement() const { return ToFen(*m_pWindow->DisplayedBoard(), true); }
};

TEST_F(ClipboardTest, PastedMovesContinueTheLineAndCopyBack)
{
    Open(m_File.string());
    Paste("1.Rh1-h2 a7-a6");
    const TChessboard* board = m_pWindow->DisplayedBoard();
    EXPECT_EQ(board->m_shPliesAtRoot - board->m_shPliesLeft, 2);
    EXPECT_EQ(board->m_squares[7 + 8], COLOR_WHITE | KIND_ROOK);
    m_pWindow->OnCommand(ID_COPY_MOVES);
    EXPECT_EQ(Clipboard(), "1. Rh1-h2 a7-a6 ");
    // Taken back and pasted again, the line replays the redo list move by move.
    m_pWindow->OnCommand(ID_MOVE_BACK);
    m_pWindow->OnCommand(ID_MOVE_BACK);
    EXPECT_FALSE(m_pWindow->RedoLists().IsEmpty(1));
    // A list that fails on its way plays nothing and keeps the moves to redo,
    // though its first move leaves the line they continue.
    const TChessboard* before = m_pWindow->DisplayedBoard();
    Paste("1.Rh1-g1 Zz9");
    EXPECT_EQ(m_pWindow->DisplayedBoard(), before);
    EXPECT_EQ(m_pWindow->PaintState().movesRedo.size(), 2u);
    Paste("1.Rh1-h2 a7-a6");
    EXPECT_TRUE(m_pWindow->RedoLists().IsEmpty(1));
}

TEST_F(ClipboardTest, PastedFenProblemTextAndGarbage)
{
    Open(m_File.string());
    // A FEN withholding a castling the position allows: loaded, with the note.
    Paste("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    EXPECT_EQ(Placement(), "4k3/8/8/8/8/8/8/R3K3");
    ASSERT_FALSE(Script().asked.empty());
    EXPECT_EQ(Script().asked.back().rfind("Note: Program does not consider additional information", 0), 0u);
    EXPECT_EQ(m_pWindow->EditHistory().undo.size(), 1u);

    // A problem text with its number in front: position, stipulation, description.
    Paste("12 #3\n{\n\tDesc: Pasted\n\tWhite: Kc1, Rd7\n\tBlack: Ka1\n}");
    EXPECT_EQ(Placement(), "8/3R4/8/8/8/8/8/k1K5");
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_wPlies, 5);
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "Pasted");
    EXPECT_EQ(m_pWindow->CurrentNumber(), 1);

    // Garbage: the parser's message, and nothing changed, the undo history included.
    Script().asked.clear();
    Paste("this is no chess problem");
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0].rfind("Operation failed:\n", 0), 0u);
    EXPECT_EQ(Placement(), "8/3R4/8/8/8/8/8/k1K5");
    EXPECT_EQ(m_pWindow->EditHistory().undo.size(), 2u);

    // Each paste is one undo step.
    m_pWindow->OnCommand(ID_UNDO_CHANGE);
    EXPECT_EQ(Placement(), "4k3/8/8/8/8/8/8/R3K3");
}

TEST_F(ClipboardTest, CopiedPositionPastesIntoAnotherProblem)
{
    Open(m_File.string());
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    const std::string second = Placement();
    m_pWindow->OnCommand(ID_KEY_COPY_POSITION);
    EXPECT_EQ(Clipboard().rfind("2 #3\n", 0), 0u) << Clipboard();
    m_pWindow->OnCommand(ID_COPY_FEN);
    EXPECT_EQ(Clipboard().rfind(second + " w", 0), 0u) << Clipboard();
    m_pWindow->OnCommand(ID_KEY_COPY_POSITION);
    m_pWindow->OnCommand(ID_PREVIOUS_PROBLEM);
    QGuiApplication::clipboard()->setText(QGuiApplication::clipboard()->text());
    m_pWindow->OnCommand(ID_PASTE);
    EXPECT_EQ(Placement(), second);
    EXPECT_EQ(m_pWindow->CurrentProblem()->m_wPlies, 5);
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "Second");
}

} // namespace

namespace {

TEST_F(ClipboardTest, MirroredPasteExchangesFilesAndTogglesTheDescriptionPrefix)
{
    Open(m_File.string());
    QGuiApplication::clipboard()->setText("#2\n{\n\tDesc: Mirror: Study\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7\n}");
    m_pWindow->OnCommand(ID_PASTE_MIRRORED);
    EXPECT_EQ(ToFen(*m_pWindow->DisplayedBoard(), true), "7k/7p/8/8/8/8/8/R3Q1K1");
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "Study");
    EXPECT_TRUE(Script().asked.empty()); // no castling pair
    m_pWindow->OnCommand(ID_PASTE); // unmirrored, the text's description as it stands
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "Mirror: Study");
    QGuiApplication::clipboard()->setText("#2\n{\n\tDesc: Study\n\tWhite: Kb1, Qd1, Rh1\n\tBlack: Ka8, a7\n}");
    m_pWindow->OnCommand(ID_PASTE_MIRRORED);
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "Mirror: Study");
    // A king and rook on their castling squares: the note.
    QGuiApplication::clipboard()->setText("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
    Script().asked.clear();
    m_pWindow->OnCommand(ID_PASTE_MIRRORED);
    EXPECT_EQ(ToFen(*m_pWindow->DisplayedBoard(), true), "3k4/8/8/8/8/8/8/3K3R");
    ASSERT_FALSE(Script().asked.empty());
    EXPECT_EQ(Script().asked[0], "Note: in the mirror position possibilities of castling are changed");
}

// The variants copied: the main variant first, then the others by how far
// they follow it; comments only when the user says so, Cancel copies
// nothing; the line shown goes back to the start with its moves kept for
// redo.  The moves made end with the mate.
TEST_F(ClipboardTest, VariantsAreCopiedMainFirstAndMovesWithTheirMate)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!{A far} Rb1-h1 Kh8-g8[only]\n"
                      "//!{B near} Rb1-b2 a7-a6 Rb2-b8\n//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    Paste("1.Rb1-b2 Kh8-g8 2.Rb2-b8");
    m_pWindow->OnCommand(ID_COPY_MOVES);
    EXPECT_EQ(Clipboard(), "1. Rb1-b2 Kh8-g8 2. Rb2-b8x ");

    QGuiApplication::clipboard()->setText("before");
    Script().answers = {platform::IDCANCEL};
    m_pWindow->OnCommand(ID_COPY_VARIANTS);
    EXPECT_EQ(Clipboard(), "before");
    EXPECT_EQ(m_pWindow->PaintState().movesMade.size(), 3u) << "Cancel leaves the line too";

    Script().answers = {platform::IDNO};
    m_pWindow->OnCommand(ID_COPY_VARIANTS);
    const std::string text = Clipboard();
    EXPECT_EQ(std::count(text.begin(), text.end(), '\n'), 3) << text;
    const size_t main = text.find("Kh8-g8"), nearer = text.find("a7-a6"), far = text.find("Rb1-h1");
    ASSERT_NE(main, std::string::npos) << text;
    ASSERT_NE(nearer, std::string::npos) << text;
    ASSERT_NE(far, std::string::npos) << text;
    EXPECT_LT(main, nearer);
    EXPECT_LT(nearer, far) << "the variant that follows the main one further comes first";
    EXPECT_EQ(text.find("only"), std::string::npos) << "comments left out";
    EXPECT_EQ(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());
    EXPECT_EQ(m_pWindow->PaintState().movesRedo.size(), 3u);

    Script().answers = {platform::IDYES};
    m_pWindow->OnCommand(ID_COPY_VARIANTS);
    EXPECT_NE(Clipboard().find("only"), std::string::npos);
}

// With nothing to copy the copy commands put the empty text on the
// clipboard, in place of what was there; the variants' copy still takes the
// line shown back to the start.
TEST_F(ClipboardTest, NoMovesAndNoVariantsCopyTheEmptyText)
{
    Open(m_File.string());
    ASSERT_TRUE(m_pWindow->CurrentProblem()->m_Variants.empty());
    for (const int command : {ID_COPY_MOVES, ID_COPY_MOVES_SHORT, ID_COPY_VARIANTS, ID_COPY_VARIANTS_SHORT}) {
        QGuiApplication::clipboard()->setText("before");
        m_pWindow->OnCommand(command);
        EXPECT_EQ(Clipboard(), "") << command;
    }
    Paste("1.Rh1-h2 a7-a6");
    ASSERT_NE(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());
    QGuiApplication::clipboard()->setText("before");
    m_pWindow->OnCommand(ID_COPY_VARIANTS);
    EXPECT_EQ(Clipboard(), "");
    EXPECT_EQ(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());
    EXPECT_EQ(m_pWindow->PaintState().movesRedo.size(), 2u);
    EXPECT_TRUE(Script().asked.empty());
}

// White's analysis of a position reached on the board takes that position
// as its search's root; the key it plays then joins the moves made, counted
// from the problem's start, and a move back takes just the key back.
TEST_F(ClipboardTest, TheKeyOfAnAnalysedPositionJoinsTheMovesMade)
{
    InstallDefaultSolvingEntryPoints();
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tFEN: 7k/8/6K1/8/8/8/8/1R6\n}\n");
    Open(m_File.string());
    Paste("1.Rb1-b7 Kh8-g8");
    ASSERT_EQ(m_pWindow->PaintState().movesMade.size(), 2u);
    TChessboard* pReached = m_pWindow->DisplayedBoard();
    m_pWindow->OnCommand(ID_SOLVE);
    ASSERT_TRUE(WaitFor([&] { return !m_pWindow->IsCurrentProblemSolving() && SolvingEntryPoints().liveThreads() == 0; },
                        60000));
    ASSERT_TRUE(WaitFor([&] { return m_pWindow->PaintState().movesMade.size() == 3u; }));
    EXPECT_EQ(pReached->m_shPliesAtRoot, 5);
    const TChessboard* pAfterKey = m_pWindow->DisplayedBoard();
    ASSERT_NE(pAfterKey, pReached);
    EXPECT_EQ(pAfterKey->m_shPliesAtRoot, 5);
    EXPECT_EQ(pAfterKey->m_shPliesLeft, 2);
    EXPECT_EQ(m_pWindow->PaintState().movesMade[2].find("Rb7-b8"), 0u) << m_pWindow->PaintState().movesMade[2];
    m_pWindow->OnCommand(ID_MOVE_BACK);
    EXPECT_EQ(m_pWindow->DisplayedBoard(), pReached);
    EXPECT_EQ(m_pWindow->PaintState().movesMade.size(), 2u);
}

} // namespace

namespace {

// The copy commands of the menu: without variants, without variants and
// tags, the moves made in short notation; off the start the user confirms
// first, and Cancel copies nothing.
TEST_F(ClipboardTest, PositionCopiesWithoutVariantsOrTagsAndMovesInShortNotation)
{
    WriteFile(m_File, "UTF-8\n1 #2\n//#TAGS\n//#Study\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n"
                      "//!ENDVARIANTS\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n");
    Open(m_File.string());
    m_pWindow->OnCommand(ID_KEY_COPY_POSITION);
    const std::string full = Clipboard();
    EXPECT_NE(full.find("VARIANTS"), std::string::npos) << full;
    EXPECT_NE(full.find("Study"), std::string::npos) << full;
    m_pWindow->OnCommand(ID_COPY_POSITION_NO_VARIANTS);
    EXPECT_EQ(Clipboard().find("VARIANTS"), std::string::npos) << Clipboard();
    EXPECT_NE(Clipboard().find("Study"), std::string::npos) << Clipboard();
    m_pWindow->OnCommand(ID_COPY_POSITION_NO_VARIANTS_TAGS);
    const std::string bare = Clipboard();
    EXPECT_EQ(bare.find("VARIANTS"), std::string::npos) << bare;
    EXPECT_EQ(bare.find("Study"), std::string::npos) << bare;
    EXPECT_EQ(bare.rfind("1 #2\n", 0), 0u) << bare;
    EXPECT_TRUE(Script().asked.empty());

    Paste("1.Rb1-b2 Kh8-g8");
    m_pWindow->OnCommand(ID_COPY_MOVES_SHORT);
    EXPECT_EQ(Clipboard(), "1. Rb2 Kg8 ");
    m_pWindow->OnCommand(ID_COPY_MOVES);
    EXPECT_EQ(Clipboard(), "1. Rb1-b2 Kh8-g8 ");

    // Off the start: asked, and Cancel leaves the clipboard alone.
    Script().asked.clear();
    Script().answers = {platform::IDCANCEL};
    m_pWindow->OnCommand(ID_KEY_COPY_POSITION);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0].rfind("Current position is not a starting position of the problem.", 0), 0u);
    EXPECT_EQ(Clipboard(), "1. Rb1-b2 Kh8-g8 ");
    m_pWindow->OnCommand(ID_KEY_COPY_POSITION);
    EXPECT_NE(Clipboard().find("After 1 move(s): "), std::string::npos) << Clipboard();
}

// A double pawn step that a pawn could take now: the second question.
TEST_F(ClipboardTest, PositionAfterADoubleStepAsksAboutEnPassant)
{
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kg1, Pe2\n\tBlack: Kh8, Pd4\n}\n");
    Open(m_File.string());
    Paste("1.e2-e4");
    Script().asked.clear();
    Script().answers = {platform::IDOK, platform::IDCANCEL};
    QGuiApplication::clipboard()->setText("before");
    m_pWindow->OnCommand(ID_KEY_COPY_POSITION);
    ASSERT_EQ(Script().asked.size(), 2u);
    EXPECT_EQ(Script().asked[1].rfind("Current position treated independently", 0), 0u) << Script().asked[1];
    EXPECT_EQ(Clipboard(), "before");
    m_pWindow->OnCommand(ID_COPY_MOVES);
    EXPECT_EQ(Clipboard(), "1. e2-e4 ");
}

// Every half-move that gives check carries its mark, not only the newest;
// a mate is marked on the newest.
TEST_F(ClipboardTest, MovesMadeCarryTheChecksOfEveryHalfMove)
{
    WriteFile(m_File, "UTF-8\n1 #3\n{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8\n}\n");
    Open(m_File.string());
    Paste("1.Rb1-h1 Kh8-g8 2.Rh1-h2");
    m_pWindow->OnCommand(ID_COPY_MOVES);
    EXPECT_EQ(Clipboard(), "1. Rb1-h1+ Kh8-g8 2. Rh1-h2 ");
    m_pWindow->OnCommand(ID_COPY_MOVES_SHORT);
    EXPECT_EQ(Clipboard(), "1. Rh1+ Kg8 2. Rh2 ");
    m_pWindow->GoToStartOfProblem(false, true);
    Paste("1.Rb1-b7 Kh8-g8 2.Rb7-b8");
    m_pWindow->OnCommand(ID_COPY_MOVES);
    EXPECT_EQ(Clipboard(), "1. Rb1-b7 Kh8-g8 2. Rb7-b8x ");
}

} // namespace

namespace {

constexpr const char* WithMainVariant =
    "UTF-8\n1 #2\n//!VARIANTS\n//!{Main variant} Rb1-b2 Kh8-g8 Rb2-b8\n//!ENDVARIANTS\n"
    "{\n\tWhite: Kg6, Rb1\n\tBlack: Kh8, a7\n}\n";

// While a variant is presented move by move the position stays: a paste
// and a transform are refused, and nothing changes.  Afterwards a position
// id, as the register's files name positions, pastes like a FEN.
TEST_F(ClipboardTest, APresentationKeepsThePositionAndAnIdPastes)
{
    WriteFile(m_File, WithMainVariant);
    Open(m_File.string());
    const std::string before = Placement();
    m_pWindow->OnCommand(ID_PRESENT_MAIN_VARIANT);
    ASSERT_TRUE(m_pWindow->IsPresenting());
    Script().asked.clear();
    Paste("4k3/8/8/8/8/8/8/4K3 w - - 0 1");
    m_pWindow->OnCommand(ID_SHIFT_RIGHT);
    EXPECT_EQ(Script().asked, (std::vector<std::string>{"Analysis pending - position cannot be modified",
                                                        "Analysis pending - position modification is not possible"}));
    EXPECT_EQ(ToFen(*m_pWindow->CurrentProblem()->GetStartBoard(), true), before);
    m_pWindow->OnCommand(ID_STOP_PRESENTATION);

    uint8_t squares[64] = {};
    squares[4] = WHITE_KING;
    squares[60] = BLACK_KING;
    squares[9] = WHITE_QUEEN;
    TChessboardId id;
    id.FromSquares(squares);
    Script().asked.clear();
    Paste(id.ToAlphanum6());
    EXPECT_TRUE(Script().asked.empty()) << Script().asked.front();
    EXPECT_EQ(Placement(), "4k3/8/8/8/8/8/1Q6/4K3");
}

// A mirrored paste mirrors the problem's variants too, and with the option
// to show the main variant it is offered again from the start, mirrored.
TEST_F(ClipboardTest, AMirroredPasteShowsTheMirroredMainVariant)
{
    WriteFile(m_File, WithMainVariant);
    Open(m_File.string());
    const bool bShow = ShowMainVariant.load();
    ShowMainVariant.store(true);
    QGuiApplication::clipboard()->setText("7k/p7/6K1/8/8/8/8/1R6 w - - 0 1");
    m_pWindow->OnCommand(ID_PASTE_MIRRORED);
    ShowMainVariant.store(bShow);
    EXPECT_EQ(Placement(), "k7/7p/1K6/8/8/8/8/6R1");
    EXPECT_EQ(m_pWindow->DisplayedBoard(), m_pWindow->CurrentProblem()->GetStartBoard());
    EXPECT_EQ(m_pWindow->PaintState().movesRedo, (std::vector<std::string>{"Rg1-g2", "Ka8-b8", "Rg2-g8"}));
}

} // namespace

namespace {

// A problem text without a description keeps the problem's own; a text that
// no reader takes clears the status line the database reader may have left.
TEST_F(ClipboardTest, AProblemTextWithoutADescriptionKeepsTheOldOne)
{
    Open(m_File.string());
    m_pWindow->CurrentProblem()->SetDescription("Kept");
    Paste("#3\n{\n\tWhite: Kc1, Rd7\n\tBlack: Ka1\n}");
    EXPECT_EQ(ToFen(*m_pWindow->DisplayedBoard(), true), "8/3R4/8/8/8/8/8/k1K5");
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "Kept");
    m_pWindow->OnCommand(ID_PASTE_MIRRORED);
    EXPECT_EQ(m_pWindow->CurrentProblem()->GetDescription(), "Kept");

    ProgressDisplay().SetStatusText("Reading");
    Paste("this is no chess problem");
    EXPECT_EQ(ProgressDisplay().Snapshot().sStatusText, "");
}

} // namespace

namespace {

// A text the problem reader refuses is taken as a database entry only with
// the position it names: an author's line and a year alone would otherwise
// put their stipulation and description on the old position and report
// success.
TEST_F(ClipboardTest, ADatabaseEntryPastesOnlyWithItsPosition)
{
    Open(m_File.string());
    TChessProblem& problem = *m_pWindow->CurrentProblem();
    problem.SetDescription("Kept");
    const std::string before = Placement();
    const uint16_t wPlies = problem.m_wPlies;
    Script().asked.clear();
    Paste("Smith, John\n1999\n#4");
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0].rfind("Operation failed:\n", 0), 0u);
    EXPECT_EQ(Placement(), before);
    EXPECT_EQ(problem.m_wPlies, wPlies);
    EXPECT_EQ(problem.GetDescription(), "Kept");
    EXPECT_TRUE(m_pWindow->EditHistory().undo.empty());

    Paste("Smith, John\n1999\n#4\n8/3R4/8/8/8/8/8/k1K5");
    EXPECT_EQ(Placement(), "8/3R4/8/8/8/8/8/k1K5");
    EXPECT_EQ(problem.m_wPlies, 7);
    EXPECT_NE(problem.GetDescription(), "Kept");
    EXPECT_EQ(m_pWindow->EditHistory().undo.size(), 1u);
}

// The tall progress panel takes the length of a pasted stipulation at once.
TEST_F(ClipboardTest, ThePastedStipulationResizesTheTallPanel)
{
    Open(m_File.string());
    const TBoardView& view = m_pWindow->View();
    if (view.height() == TBoardView::ClientHeight)
        m_pWindow->OnCommand(ID_TALL_LAYOUT);
    ASSERT_NE(view.height(), TBoardView::ClientHeight);
    Paste("#65\n{\n\tWhite: Kc3, Rd1\n\tBlack: Ka8\n}");
    ASSERT_EQ(m_pWindow->CurrentProblem()->m_wPlies, 129);
    EXPECT_EQ(view.height(), TBoardView::ClientHeight + 402);
}

} // namespace

namespace {

// A paste that fails on its way out is said in the program's own words,
// whatever the language of the menus.
TEST_F(ClipboardTest, AFailedPasteIsReportedAndTheWindowGoesOn)
{
    Open(m_File.string());
    m_pWindow->OnCommand(ID_LANGUAGE_POLISH);
    const auto shown = WindowServices().messageBox;
    std::vector<std::string> captions;
    bool bThrown = false;
    WindowServices().messageBox = [&](const std::string& text, const std::string& caption, unsigned f) {
        if (!bThrown) {
            bThrown = true;
            throw std::runtime_error("no box");
        }
        captions.push_back(caption);
        return shown(text, caption, f);
    };
    // The automatic play holds the problem: the paste's refusal box is the
    // first question, and it fails.
    g_bShowVariant.store(true);
    Script().asked.clear();
    Paste("1.Rh1-h2 a7-a6");
    g_bShowVariant.store(false);
    WindowServices().messageBox = shown;
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked.back(), "Error pasting data from clipboard");
    EXPECT_EQ(captions.back(), "Error");
}

} // namespace

namespace {

// A failure inside the paste that is not one of the library's exceptions
// (a thrown text, or anything else) is handled as any other: the paste's
// undo step is dropped, the made moves come back and the box says the
// operation failed.
TEST_F(ClipboardTest, AFailureOfAnyKindInsideThePasteDropsItsUndoStep)
{
    Open(m_File.string());
    const auto shown = WindowServices().messageBox;
    struct TCase {
        std::function<void()> raise;
        std::string expected;
    } const cases[] = {
        {[] { throw std::string("no box"); }, "Operation failed:\nno box"},
        {[] { throw "no box"; }, "Operation failed:\nno box"},
        {[] { throw 7; }, "Operation failed:\nError pasting data from clipboard"},
    };
    for (const TCase& c : cases) {
        SCOPED_TRACE(c.expected);
        const size_t nUndo = m_pWindow->EditHistory().undo.size();
        bool bThrown = false;
        // The castling note inside the paste is the box that fails.
        WindowServices().messageBox = [&](const std::string& text, const std::string& caption, unsigned f) {
            if (!bThrown) {
                bThrown = true;
                c.raise();
            }
            return shown(text, caption, f);
        };
        Script().asked.clear();
        Paste("4k3/8/8/8/8/8/8/R3K3 w - - 0 1");
        WindowServices().messageBox = shown;
        ASSERT_TRUE(bThrown);
        ASSERT_EQ(Script().asked.size(), 1u);
        EXPECT_EQ(Script().asked[0], c.expected);
        EXPECT_EQ(m_pWindow->EditHistory().undo.size(), nUndo);
    }
}

} // namespace
