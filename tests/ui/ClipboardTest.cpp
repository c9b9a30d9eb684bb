// Copy and paste through the clipboard of the offscreen platform.
#include "WindowFixture.h"

#include "board/Fen.h"
#include "board/PieceCodes.h"
#include "ui/CommandTable.h"

#include <QClipboard>
#include <QGuiApplication>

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
