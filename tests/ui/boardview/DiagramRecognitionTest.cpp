// Pictures of diagrams drawn pixel by pixel: the light threshold, the board's
// edges, the figures' decisions, and the paste of a picture into a problem.
#include "ui/WindowFixture.h"

#include "ui/state/CommandTable.h"
#include "ui/boardview/DiagramRecognition.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QPainter>

#include <functional>
#include <vector>

using namespace ui;
using namespace uitest;

namespace {

constexpr int kLeft = 20, kTop = 30, kSquare = 40;
const QColor kLightSquare(255, 255, 255), kDarkSquare(150, 150, 150), kInk(0, 0, 0);

// A board of 40-pixel squares on a white page, a1 dark at the bottom left.
QImage Board()
{
    QImage image(400, 400, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter p(&image);
    for (int file = 0; file < 8; ++file)
        for (int rank = 0; rank < 8; ++rank)
            p.fillRect(kLeft + kSquare * file, kTop + kSquare * (7 - rank), kSquare, kSquare,
                       (file + rank) % 2 == 1 ? kLightSquare : kDarkSquare);
    return image;
}

// Paints pixel (x, y) of the square's inner area (the square without its
// one-pixel border) where shape says so.
void DrawFigure(QImage& image, int file, int rank, const std::function<const QColor*(int x, int y)>& shape)
{
    const int x0 = kLeft + kSquare * file + 1, y0 = kTop + kSquare * (7 - rank) + 1;
    for (int y = 0; y < kSquare - 2; ++y)
        for (int x = 0; x < kSquare - 2; ++x)
            if (const QColor* c = shape(x, y))
                image.setPixelColor(x0 + x, y0 + y, *c);
}

// The picture as the recogniser takes it: blue, green, red, spare, the bottom row first.
std::vector<uint8_t> Pixels(const QImage& picture)
{
    const QImage image = picture.convertToFormat(QImage::Format_RGB32);
    std::vector<uint8_t> v(static_cast<size_t>(image.width() * image.height() * 4));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = image.pixel(x, y);
            uint8_t* p = &v[static_cast<size_t>(((image.height() - 1 - y) * image.width() + x) * 4)];
            p[0] = static_cast<uint8_t>(qBlue(c));
            p[1] = static_cast<uint8_t>(qGreen(c));
            p[2] = static_cast<uint8_t>(qRed(c));
        }
    return v;
}

bool Recognize(TDiagramRecognizer& r, const QImage& picture)
{
    const std::vector<uint8_t> pixels = Pixels(picture);
    return r.Recognize(picture.width(), picture.height(), pixels.data());
}

// Rows 9 to 28 of the inner area, columns from..to, in one colour.
std::function<const QColor*(int, int)> Block(int from, int to, const QColor* c)
{
    return [=](int x, int y) { return y >= 9 && y <= 28 && x >= from && x <= to ? c : nullptr; };
}

TEST(DiagramRecognizer, TheLightThresholdFollowsTheHistogram)
{
    struct TCase {
        const char* what;
        std::function<int(int x, int y)> grey;
        int expected;
    };
    const TCase cases[] = {
        {"more than a quarter in the top bin", [](int, int) { return 250; }, 240},
        // Half at 200 (bin 12), half at 80 (bin 5): bin 5 is the first with more
        // than a quarter above it that rises over the bin above it; it holds more
        // than a quarter itself and the threshold is below 180, so 16 more.
        {"two tones", [](int, int y) { return y < 50 ? 200 : 80; }, 112},
        {"one grey: no bin qualifies", [](int, int) { return 100; }, 210},
    };
    for (const TCase& c : cases) {
        QImage image(100, 100, QImage::Format_RGB32);
        for (int y = 0; y < 100; ++y)
            for (int x = 0; x < 100; ++x) {
                const int g = c.grey(x, y);
                image.setPixel(x, y, qRgb(g, g, g));
            }
        TDiagramRecognizer r;
        EXPECT_FALSE(Recognize(r, image)) << c.what;
        EXPECT_EQ(r.m_byLight, c.expected) << c.what;
    }
}

TEST(DiagramRecognizer, FindsTheBoardsEdgesAndItsEmptySquares)
{
    QImage image = Board();
    TDiagramRecognizer r;
    ASSERT_TRUE(Recognize(r, image));
    EXPECT_EQ(r.m_byLight, 240);
    EXPECT_EQ(r.m_nLeft, kLeft);
    EXPECT_EQ(r.m_nRight, kLeft + 8 * kSquare - 1);
    EXPECT_EQ(r.m_nTop, kTop);
    EXPECT_EQ(r.m_nBottom, kTop + 8 * kSquare - 1);
    // Squares holding only light or only grey pixels have no figure rows.
    for (uint8_t code : r.m_squares)
        EXPECT_EQ(code, EMPTY);

    // A page without the squares' pattern: no board.
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    TDiagramRecognizer none;
    EXPECT_FALSE(Recognize(none, blank));
}

TEST(DiagramRecognizer, FiguresAreNamedByTheDecisionList)
{
    QImage image = Board();
    // A solid black block of 20 x 20: neither thin at the top nor wide in the
    // middle enough for a queen; the list's last rule names it by its rank.
    DrawFigure(image, 1, 0, Block(9, 28, &kInk));   // b1
    DrawFigure(image, 2, 1, Block(9, 28, &kInk));   // c2
    // Narrower (16 columns): not wide in the middle, not thin at the top: a rook.
    DrawFigure(image, 4, 3, Block(11, 26, &kInk));  // e4
    // A wide figure (26 columns) with a black outline and a filling of two
    // grey columns to one black one: a queen.  On the light square the
    // colour is the darker ink's; on the dark square its light and grey
    // pixels outweigh the black ones and make it White.
    static const QColor grey(150, 150, 150);
    const auto queen = [](int x, int y) -> const QColor* {
        if (y < 9 || y > 28 || x < 6 || x > 31)
            return nullptr;
        if (x == 6 || x == 31 || y == 9 || y == 28)
            return &kInk;
        return (x - 7) % 3 == 2 ? &kInk : &grey;
    };
    DrawFigure(image, 6, 3, queen);  // g4, light
    DrawFigure(image, 6, 4, queen);  // g5, dark
    TDiagramRecognizer r;
    ASSERT_TRUE(Recognize(r, image));
    EXPECT_EQ(r.m_squares[1 + 8 * 0], COLOR_BLACK | KIND_BISHOP);
    EXPECT_EQ(r.m_squares[2 + 8 * 1], COLOR_BLACK | KIND_PAWN);
    EXPECT_EQ(r.m_squares[4 + 8 * 3], COLOR_BLACK | KIND_ROOK);
    EXPECT_EQ(r.m_squares[6 + 8 * 3], COLOR_BLACK | KIND_QUEEN);
    EXPECT_EQ(r.m_squares[6 + 8 * 4], COLOR_WHITE | KIND_QUEEN);
    int men = 0;
    for (uint8_t code : r.m_squares)
        men += code != EMPTY ? 1 : 0;
    EXPECT_EQ(men, 5);
}

class DiagramPasteTest : public WindowTest {
protected:
    std::array<uint8_t, 64> Shown() const { return SquaresOf(m_pWindow->DisplayedBoard()); }
};

// A pasted picture becomes the start position; one that cannot be read
// leaves the position as it was, with the recogniser's message.
TEST_F(DiagramPasteTest, APictureReplacesTheSquaresOrSaysWhyNot)
{
    WriteFile(m_File, "UTF-8\n1 #2\n{\n\tWhite: Ke1\n\tBlack: Ke8\n}\n");
    Open(m_File.string());
    QImage image = Board();
    DrawFigure(image, 4, 3, Block(11, 26, &kInk));
    std::array<uint8_t, 64> expected{};
    expected[4 + 8 * 3] = COLOR_BLACK | KIND_ROOK;

    struct TCase {
        const char* what;
        QImage picture;
        const char* message;
    };
    QImage blank(300, 300, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const TCase refused[] = {
        {"24 bits a pixel", image.convertToFormat(QImage::Format_RGB888), "Program is unable handle this format"},
        {"no board", blank, "Image was not recognized properly"},
    };
    const auto before = Shown();
    for (const TCase& c : refused) {
        Script().asked.clear();
        QGuiApplication::clipboard()->setImage(c.picture);
        m_pWindow->OnCommand(ID_PASTE);
        EXPECT_EQ(Shown(), before) << c.what;
        ASSERT_EQ(Script().asked.size(), 1u) << c.what;
        EXPECT_EQ(Script().asked[0], c.message) << c.what;
    }

    Script().asked.clear();
    QGuiApplication::clipboard()->setImage(image);
    m_pWindow->OnCommand(ID_PASTE);
    EXPECT_EQ(Shown(), expected);
    // Mirrored, the rook stands on d4.
    QGuiApplication::clipboard()->setImage(image);
    m_pWindow->OnCommand(ID_PASTE_MIRRORED);
    std::array<uint8_t, 64> mirrored{};
    mirrored[3 + 8 * 3] = COLOR_BLACK | KIND_ROOK;
    EXPECT_EQ(Shown(), mirrored);
}

} // namespace
