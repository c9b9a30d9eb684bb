#include "ui/boardview/DiagramRecognition.h"

#include "board/node/Chessboard.h"
#include "board/node/PieceCodes.h"
#include "platform/MessageBox.h"
#include "problems/ChessProblem.h"
#include "ui/services/UiText.h"
#include "ui/services/WindowServices.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <new>

namespace ui {
namespace {

enum TTone : uint8_t { DARK, MID, LIGHT };

// Where one row's ink begins and ends.  The index is the ink pixel found;
// the position steps over the outline onto the figure's light inside.
struct TRowInk {
    bool bLeft = false;
    int iLeft = 0, pLeft = 0;
    int iRight = -1, pRight = -1;
};

class TInnerArea {
public:
    TInnerArea(const TDiagramRecognizer& r, const TSquareRect& rect, uint8_t byLight, uint8_t byDark)
        : m_r(r), m_x(rect.x0 + 1), m_y(rect.y0 + 1), m_w(rect.x1 - rect.x0 - 1), m_h(rect.y1 - rect.y0 - 1),
          m_byLight(byLight), m_byDark(byDark) {}
    int Width() const { return m_w; }
    int Height() const { return m_h; }
    TTone Tone(int i, int row) const
    {
        const uint8_t g = m_r.m_grey[static_cast<size_t>(m_y + row) * static_cast<size_t>(m_r.m_nWidth) + static_cast<size_t>(m_x + i)];
        if (g < m_byDark)
            return DARK;
        return g >= m_byLight ? LIGHT : MID;
    }
    TRowInk Ink(int row) const
    {
        TRowInk ink;
        if (row < 0 || row >= m_h)
            return ink;
        for (int i = 0; i < m_w; ++i) {
            const TTone t = Tone(i, row);
            if (t == DARK) {
                ink.bLeft = true;
                ink.iLeft = i;
                ink.pLeft = i < m_w - 2 && Tone(i + 1, row) != LIGHT && Tone(i + 2, row) == LIGHT ? i + 2 : i + 1;
                break;
            }
            if (t == LIGHT && i > 0 && Tone(i - 1, row) != LIGHT) {
                ink.bLeft = true;
                ink.iLeft = ink.pLeft = i;
                break;
            }
        }
        for (int i = m_w - 1; i >= 0; --i) {
            const TTone t = Tone(i, row);
            if (t == DARK) {
                ink.iRight = i;
                ink.pRight = i > 1 && Tone(i - 1, row) != LIGHT && Tone(i - 2, row) == LIGHT ? i - 2 : i - 1;
                break;
            }
            if (t == LIGHT && i < m_w - 1 && Tone(i + 1, row) != LIGHT) {
                ink.iRight = ink.pRight = i;
                break;
            }
        }
        return ink;
    }

private:
    const TDiagramRecognizer& m_r;
    int m_x, m_y, m_w, m_h;
    uint8_t m_byLight, m_byDark;
};

} // namespace

void TDiagramRecognizer::ChooseLightThreshold()
{
    uint32_t bins[16] = {};
    uint32_t n = 0;
    for (size_t i = 0; i < m_grey.size(); i += 4, ++n)
        ++bins[m_grey[i] / 16];
    if (bins[15] > n / 4) {
        m_byLight = 240;
        return;
    }
    uint32_t above = 0;
    for (int i = 15; i >= 0; --i) {
        if (i < 15) {
            above += bins[i + 1];
            if (above > n / 4 && bins[i] > bins[i + 1] && bins[i] - bins[i + 1] > n / 100) {
                int t = (i + 1) * 16;
                if (t < 180 && bins[i] > n / 4)
                    t += 16;
                m_byLight = static_cast<uint8_t>(t);
                return;
            }
        }
    }
}

// A line crosses the board when it runs through at least eight long runs of
// bright and not bright pixels, at least four of each.
bool TDiagramRecognizer::CrossesBoard(int index, int length, bool bColumn) const
{
    const int c = std::max(std::min(length / 8, 12), length / 16);
    int longRuns = 0, longBright = 0, longOther = 0;
    int run = 0;
    bool bBright = false;
    for (int j = 0; j <= length; ++j) {
        const bool bEnd = j == length;
        const bool b = !bEnd && (bColumn ? Grey(index, j) : Grey(j, index)) > m_byLight;
        if (j > 0 && (bEnd || b != bBright)) {
            if (run >= c) {
                ++longRuns;
                ++(bBright ? longBright : longOther);
            }
            run = 0;
        }
        bBright = b;
        ++run;
    }
    return longRuns >= 8 && longBright >= 4 && longOther >= 4;
}

bool TDiagramRecognizer::IsBoardColumn(int x) const { return CrossesBoard(x, m_nHeight, true); }

bool TDiagramRecognizer::IsBoardRow(int y) const { return CrossesBoard(y, m_nWidth, false); }

TSquareFeatures TDiagramRecognizer::MeasureSquare(const TSquareRect& rect) const
{
    const TInnerArea area(*this, rect, m_byLight, m_byDark);
    const int w = area.Width(), h = area.Height();
    TSquareFeatures f;
    f.nInnerWidth = w;
    if (w <= 0 || h <= 0)
        return f;
    std::vector<TRowInk> ink(static_cast<size_t>(h));
    int t = -1, b = -1;
    for (int row = 0; row < h; ++row) {
        ink[static_cast<size_t>(row)] = area.Ink(row);
        if (ink[static_cast<size_t>(row)].bLeft) {
            if (t < 0)
                t = row;
            b = row;
        }
    }
    if (t < 0)
        return f;
    const auto at = [&](int row) -> const TRowInk& { return ink[static_cast<size_t>(row)]; };
    f.nHeight = b - t + 1;

    // The base: the wide rows at the figure's foot.
    int kr = -1;
    for (int row = b; row >= t; --row) {
        kr = at(row).iRight;
        if (!at(row).bLeft || at(row).pRight - at(row).pLeft + 1 < (2 * w) / 3)
            break;
        ++f.nBaseRows;
    }
    if (t < b) {
        const int m = (t + b) / 2;
        int widest = 0;
        for (int row = std::max(0, m - h / 12); row <= std::min(h - 1, m + h / 12); ++row)
            if (at(row).bLeft)
                widest = std::max(widest, kr - at(row).iLeft + 1);
        f.byMiddleWidth = static_cast<uint8_t>(widest);
        const int last = std::min(b, t + (16 * (m_nBoardHeight / 8)) / 100);
        for (int row = t; row <= last && !f.bTopWide; ++row)
            f.bTopWide = at(row).bLeft && kr - at(row).iLeft + 1 >= (3 * (m_nBoardWidth / 8)) / 4;
    }
    for (int row = t; row < h; ++row) {
        const TRowInk& r = at(row);
        if (!r.bLeft)
            continue;
        if (std::abs(r.pLeft + r.pRight - w) > 5)
            ++f.nAsymmetricRows;
        else if (r.pRight >= r.pLeft && r.iLeft < r.iRight)
            break;
    }

    int widthSum = 0;
    bool bThin = true, bNeedle = true;
    for (int row = t; row <= b; ++row) {
        const TRowInk& r = at(row);
        if (!r.bLeft)
            continue;
        ++f.nRows;
        const int width = r.pRight > r.pLeft ? r.iRight - r.iLeft + 1 : 1;
        widthSum += width;
        bThin = bThin && (width == 1 || width <= w / 4);
        bNeedle = bNeedle && (width == 1 || (width <= 4 && w >= 35));
        f.nThinLeadingRows += bThin ? 1 : 0;
        f.nNeedleLeadingRows += bNeedle ? 1 : 0;
        if (row <= t + 1 || row >= b - 1 || r.pRight <= r.pLeft)
            continue;
        f.nSpan += static_cast<uint32_t>(r.pRight - r.pLeft + 1);
        for (int i = r.pLeft; i <= r.pRight; ++i) {
            const TTone tone = area.Tone(i, row);
            f.nLight += tone == LIGHT ? 1 : 0;
            f.nMid += tone == MID ? 1 : 0;
        }
        int changes = 0;
        for (int i = r.pLeft + 1; i < r.pRight; ++i) {
            const TTone before = area.Tone(i - 1, row), now = area.Tone(i, row);
            changes += (before == LIGHT && now == DARK) || (before == DARK && now == LIGHT) ? 1 : 0;
        }
        f.nCrossingRows += changes >= 2 ? 1 : 0;
    }
    f.nAverageWidth = widthSum / f.nRows;
    f.nDark = static_cast<uint16_t>(f.nSpan - f.nMid - f.nLight);
    return f;
}

uint8_t TDiagramRecognizer::ClassifySquare(const TSquareRect& rect, int file, int rank) const
{
    const TSquareFeatures f = MeasureSquare(rect);
    if (f.nRows <= 2)
        return EMPTY;
    const int w = f.nInnerWidth;
    const uint32_t dark = f.nDark;
    const bool bWhite = !(f.nLight < dark);
    const uint8_t colour = bWhite ? COLOR_WHITE : COLOR_BLACK;
    const auto piece = [&](uint8_t kind, uint8_t c) { return static_cast<uint8_t>(c | kind); };
    const bool bWide = f.byMiddleWidth > w / 2;
    if (f.nAsymmetricRows >= 2 && bWide)
        return piece(KIND_KNIGHT, colour);
    const uint32_t fill = f.nSpan / (2u * static_cast<uint32_t>(f.nHeight));
    const bool bSolid = f.nCrossingRows <= 2 && fill >= (bWhite ? dark + f.nMid : f.nLight + f.nMid);
    const bool bThin = f.nThinLeadingRows >= 3;
    if (bThin && !bSolid && f.nBaseRows >= 2)
        return piece(KIND_BISHOP, colour);
    const bool bInnerRank = rank >= 1 && rank <= 6;
    if (bInnerRank && bThin && bSolid)
        return piece(KIND_PAWN, colour);
    if (!bSolid && bWide && (f.nNeedleLeadingRows >= 3 || (bThin && f.byMiddleWidth >= (3 * w) / 4)))
        return piece(KIND_KING, colour);
    if (bWide && (f.bTopWide || f.nAverageWidth >= (6 * w) / 10)) {
        if ((file + rank) % 2 == 1)
            return piece(KIND_QUEEN, colour);
        // On a dark square the figure's outline and the square's grey mix:
        // the light and grey counts decide.
        const bool bLightFigure = (10 * f.nLight) / 6 > dark || f.nLight + f.nMid > dark;
        return piece(KIND_QUEEN, bLightFigure ? COLOR_WHITE : COLOR_BLACK);
    }
    if (!bThin && !bWide)
        return piece(KIND_ROOK, colour);
    return piece(bInnerRank ? KIND_PAWN : KIND_BISHOP, colour);
}

bool TDiagramRecognizer::Recognize(int width, int height, const uint8_t* pixels)
{
    m_nWidth = static_cast<int16_t>(width);
    m_nHeight = static_cast<int16_t>(height);
    if (width <= 0 || height <= 0 || width != m_nWidth || height != m_nHeight)
        return false;
    try {
        m_grey.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    } catch (const std::bad_alloc&) {
        return false;
    }
    for (int y = 0; y < height; ++y) {
        const uint8_t* line = pixels + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
        for (int x = 0; x < width; ++x) {
            const uint8_t* p = line + 4 * static_cast<size_t>(x);
            m_grey[static_cast<size_t>(y) * static_cast<size_t>(width) + static_cast<size_t>(x)] =
                static_cast<uint8_t>((p[0] + p[1] + p[2]) / 3);
        }
    }
    ChooseLightThreshold();

    m_nLeft = m_nTop = m_nRight = m_nBottom = -1;
    for (int x = 0; x < width; ++x)
        if (IsBoardColumn(x)) {
            if (m_nLeft < 0)
                m_nLeft = static_cast<int16_t>(x);
            m_nRight = static_cast<int16_t>(x);
        }
    for (int y = 0; y < height; ++y)
        if (IsBoardRow(y)) {
            if (m_nTop < 0)
                m_nTop = static_cast<int16_t>(y);
            m_nBottom = static_cast<int16_t>(y);
        }
    if (m_nLeft < 0 || m_nTop < 0)
        return false;
    m_nBoardWidth = static_cast<uint16_t>(m_nRight - m_nLeft + 1);
    m_nBoardHeight = static_cast<uint16_t>(m_nBottom - m_nTop + 1);
    const double wb = m_nBoardWidth, hb = m_nBoardHeight;
    for (int k = 0; k < 8; ++k)
        for (int r = 0; r < 8; ++r) {
            TSquareRect rect;
            rect.x0 = m_nLeft + static_cast<int>(wb * k / 8);
            rect.x1 = m_nLeft + static_cast<int>(wb * (k + 1) / 8) - 1;
            rect.y0 = m_nTop + static_cast<int>(hb * (7 - r) / 8);
            rect.y1 = m_nTop + static_cast<int>(hb * (8 - r) / 8) - 1;
            m_squares[static_cast<size_t>(k + 8 * r)] = ClassifySquare(rect, k, r);
        }
    return true;
}

bool RecognizePositionFromBitmap(const QImage& bitmap, TChessProblem* problem)
{
    if (bitmap.isNull() || problem == nullptr || problem->GetStartBoard() == nullptr)
        return false;
    // Depths above 24 bits are read as 32; nothing shallower is read.
    if (bitmap.depth() <= 24) {
        WindowServices().messageBox("Program is unable handle this format", CaptionInformation(), platform::MB_ICONINFORMATION);
        return false;
    }
    // The pixels as a device-independent 32-bit picture: blue, green, red and
    // a spare byte, the bottom row first.
    const QImage image = bitmap.convertToFormat(QImage::Format_RGB32);
    const int width = image.width(), height = image.height();
    std::vector<uint8_t> pixels;
    TDiagramRecognizer recognizer;
    bool bRead = false;
    try {
        pixels.resize(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        for (int y = 0; y < height; ++y) {
            const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
            uint8_t* out = pixels.data() + static_cast<size_t>(height - 1 - y) * static_cast<size_t>(width) * 4;
            for (int x = 0; x < width; ++x) {
                out[4 * x] = static_cast<uint8_t>(qBlue(line[x]));
                out[4 * x + 1] = static_cast<uint8_t>(qGreen(line[x]));
                out[4 * x + 2] = static_cast<uint8_t>(qRed(line[x]));
                out[4 * x + 3] = 0;
            }
        }
        bRead = recognizer.Recognize(width, height, pixels.data());
    } catch (const std::bad_alloc&) {
        bRead = false;
    }
    if (!bRead) {
        WindowServices().messageBox("Image was not recognized properly", CaptionInformation(), platform::MB_ICONINFORMATION);
        return false;
    }
    std::memcpy(problem->GetStartBoard()->m_squares, recognizer.m_squares.data(), 64);
    return true;
}

} // namespace ui
