#pragma once
#include <QImage>

#include <array>
#include <cstdint>
#include <vector>

class TChessProblem;

// Reading a position from a picture of a diagram: light squares light, dark
// squares grey, men drawn as figures with black outlines, White playing up
// the picture.  The board is found by the columns and rows that cross its
// squares' pattern; each square's figure is measured by a few geometric and
// tonal features and named by a fixed list of decisions (no templates and no
// stored data).
namespace ui {

struct TSquareRect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
};

struct TSquareFeatures {
    int nInnerWidth = 0;          // W': the square's inner columns
    int nRows = 0;                // N: the figure's rows with ink
    int nHeight = 0;              // Hf: from the first to the last such row
    uint32_t nSpan = 0;           // S: the interior rows' spans
    uint32_t nLight = 0;          // L: light pixels in those spans
    uint32_t nMid = 0;            // Mid: grey pixels in those spans
    uint16_t nDark = 0;           // Dk = S - Mid - L
    int nAverageWidth = 0;
    int nBaseRows = 0;
    uint8_t byMiddleWidth = 0;
    bool bTopWide = false;
    int nAsymmetricRows = 0;
    int nThinLeadingRows = 0;
    int nNeedleLeadingRows = 0;
    int nCrossingRows = 0;
};

class TDiagramRecognizer {
public:
    // pixels: width x height pixels of 4 bytes (blue, green, red, unused),
    // the bottom row first.  true when a board was found; the 64 squares
    // (file + 8 x rank) are then in m_squares.
    bool Recognize(int width, int height, const uint8_t* pixels);
    bool IsBoardColumn(int x) const;
    bool IsBoardRow(int y) const;
    TSquareFeatures MeasureSquare(const TSquareRect& rect) const;
    uint8_t ClassifySquare(const TSquareRect& rect, int file, int rank) const;

    int16_t m_nWidth = 0, m_nHeight = 0;
    std::vector<uint8_t> m_grey;      // one byte a pixel, row 0 at the top
    uint8_t m_byLight = 210;          // T
    uint8_t m_byDark = 96;            // D
    int16_t m_nLeft = -1, m_nTop = -1, m_nRight = -1, m_nBottom = -1;
    uint16_t m_nBoardWidth = 0, m_nBoardHeight = 0;
    std::array<uint8_t, 64> m_squares{};

private:
    uint8_t Grey(int x, int y) const { return m_grey[static_cast<size_t>(y) * static_cast<size_t>(m_nWidth) + static_cast<size_t>(x)]; }
    void ChooseLightThreshold();
    bool CrossesBoard(int index, int length, bool bColumn) const;
};

// The paste's picture path: on success the 64 squares of the problem's start
// board are the recognised ones and true is returned; otherwise the start
// board is as it was and the reason has been shown (nothing is shown for a
// picture that cannot be read at all).
bool RecognizePositionFromBitmap(const QImage& bitmap, TChessProblem* problem);

} // namespace ui
