// A picture of a diagram the window drew is read back to the same position;
// a picture without a board is refused.
#include "WindowFixture.h"

#include "ui/state/CommandTable.h"
#include "ui/boardview/DiagramRecognition.h"

#include <QClipboard>
#include <QGuiApplication>

#include <cstring>

using namespace ui;
using namespace uitest;

namespace {

class DiagramRecognitionTest : public WindowTest {
protected:
    std::array<uint8_t, 64> Shown() const { return SquaresOf(m_pWindow->DisplayedBoard()); }
};

TEST_F(DiagramRecognitionTest, WindowDiagramsAreReadBack)
{
    WriteFile(m_File, "UTF-8\n"
                      "1 #2\n{\n\tWhite: Kb1, Qd1, Rh1, Bc4, Nf3, Pe4, g2\n\tBlack: Ka8, Qh8, Rd8, Bf8, Nc6, a7, b7\n}\n"
                      "2 #2\n{\n\tWhite: Ke1\n\tBlack: Ke8\n}\n");
    Open(m_File.string());
    const QImage picture = Grab();
    SaveGrab(picture, "diagram_to_recognise");
    std::string error;
    const auto squares = RecognizeDiagram(picture, error);
    ASSERT_TRUE(squares.has_value()) << error;
    EXPECT_EQ(*squares, Shown());
    // Only the board, cut out and smaller.
    const QImage board = picture.copy(0, 30, 400, 400).scaled(320, 320, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    const auto smaller = RecognizeDiagram(board, error);
    ASSERT_TRUE(smaller.has_value()) << error;
    EXPECT_EQ(*smaller, Shown());

    // Pasted into the next problem, the picture becomes its position.
    const auto first = Shown();
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    QGuiApplication::clipboard()->setImage(picture);
    m_pWindow->OnCommand(ID_PASTE);
    EXPECT_EQ(Shown(), first);
}

// A mirrored paste mirrors the position read from a picture; a picture with
// no board in it leaves the position as it was, with the recogniser's message.
TEST_F(DiagramRecognitionTest, AMirroredPictureMirrorsOnlyWhatWasRead)
{
    WriteFile(m_File, "UTF-8\n"
                      "1 #2\n{\n\tWhite: Kb1, Qd1, Rh1, Bc4, Nf3, Pe4, g2\n\tBlack: Ka8, Qh8, Rd8, Bf8, Nc6, a7, b7\n}\n"
                      "2 #2\n{\n\tWhite: Ke1\n\tBlack: Ke8\n}\n");
    Open(m_File.string());
    const QImage picture = Grab();
    const auto first = Shown();
    m_pWindow->OnCommand(ID_NEXT_PROBLEM);
    QGuiApplication::clipboard()->setImage(picture);
    m_pWindow->OnCommand(ID_PASTE_MIRRORED);
    std::array<uint8_t, 64> mirrored{};
    for (int s = 0; s < 64; ++s)
        mirrored[s] = first[(s & ~7) + 7 - (s & 7)];
    EXPECT_EQ(Shown(), mirrored);

    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    QGuiApplication::clipboard()->setImage(blank);
    Script().asked.clear();
    m_pWindow->OnCommand(ID_PASTE_MIRRORED);
    EXPECT_EQ(Shown(), mirrored);
    ASSERT_EQ(Script().asked.size(), 1u);
    EXPECT_EQ(Script().asked[0], "Image was not recognized properly");
}

TEST_F(DiagramRecognitionTest, PictureWithoutBoardIsRefused)
{
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    std::string error;
    EXPECT_FALSE(RecognizeDiagram(blank, error).has_value());
    EXPECT_EQ(error, "Image was not recognized properly");
}

} // namespace
