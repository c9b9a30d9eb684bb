#include "ui/boardview/DiagramRecognition.h"

#include "board/node/PieceCodes.h"
#include "ui/boardview/BoardView.h"

#include <QPainter>

#include <cstdlib>
#include <map>
#include <vector>

namespace ui {
namespace {

constexpr int EdgeStep = 12;     // grey difference that makes an edge
constexpr int ShapeStep = 40;    // grey difference of a man's pixel from its square

struct TGrey {
    int w = 0, h = 0;
    std::vector<uint8_t> v;
    int at(int x, int y) const { return v[static_cast<size_t>(y) * static_cast<size_t>(w) + static_cast<size_t>(x)]; }
};

TGrey ToGrey(const QImage& source)
{
    const QImage image = source.convertToFormat(QImage::Format_RGB32);
    TGrey g;
    g.w = image.width();
    g.h = image.height();
    g.v.resize(static_cast<size_t>(g.w) * static_cast<size_t>(g.h));
    for (int y = 0; y < g.h; ++y) {
        const QRgb* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < g.w; ++x)
            g.v[static_cast<size_t>(y) * static_cast<size_t>(g.w) + static_cast<size_t>(x)] =
                static_cast<uint8_t>(qGray(line[x]));
    }
    return g;
}

// The seven inner lines of the board along one axis: the start and square
// size whose lines carry the most edge pixels.
bool FindLines(const std::vector<int>& edges, int length, int other, int& start, int& size)
{
    int best = 0;
    for (int s = 12; 8 * s <= std::min(length, other); ++s)
        for (int x0 = 0; x0 + 8 * s <= length; ++x0) {
            int score = 0;
            for (int k = 1; k <= 7; ++k)
                score += edges[static_cast<size_t>(x0 + k * s)];
            if (score > best) {
                best = score;
                start = x0;
                size = s;
            }
        }
    // Each inner line must run along most of the board.
    return best > 7 * 4 * size;
}

// The pixels of a square that stand out of its colour.
std::vector<bool> ShapeMask(const TGrey& g, int x0, int y0, int s, int background)
{
    std::vector<bool> mask(static_cast<size_t>(s * s), false);
    for (int y = 2; y < s - 2; ++y)
        for (int x = 2; x < s - 2; ++x)
            mask[static_cast<size_t>(y * s + x)] = std::abs(g.at(x0 + x, y0 + y) - background) > ShapeStep;
    return mask;
}

} // namespace

std::optional<std::array<uint8_t, 64>> RecognizeDiagram(const QImage& image, std::string& sError)
{
    sError = "Image was not recognized properly";
    const TGrey g = ToGrey(image);
    if (g.w < 96 || g.h < 96)
        return std::nullopt;
    std::vector<int> columns(static_cast<size_t>(g.w), 0), rows(static_cast<size_t>(g.h), 0);
    for (int y = 1; y < g.h; ++y)
        for (int x = 1; x < g.w; ++x) {
            if (std::abs(g.at(x, y) - g.at(x - 1, y)) > EdgeStep)
                ++columns[static_cast<size_t>(x)];
            if (std::abs(g.at(x, y) - g.at(x, y - 1)) > EdgeStep)
                ++rows[static_cast<size_t>(y)];
        }
    int x0 = 0, sx = 0, y0 = 0, sy = 0;
    if (!FindLines(columns, g.w, g.h, x0, sx) || !FindLines(rows, g.h, g.w, y0, sy) || std::abs(sx - sy) > 1)
        return std::nullopt;
    const int s = std::min(sx, sy);

    // The shapes the window draws, at this size, on each square colour met.
    std::map<std::pair<int, uint8_t>, std::vector<bool>> templates;
    const QImage source = image.convertToFormat(QImage::Format_RGB32);
    static constexpr uint8_t kinds[6] = {KIND_KING, KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT, KIND_PAWN};

    std::array<uint8_t, 64> squares{};
    int whiteKings = 0, blackKings = 0;
    for (int row = 0; row < 8; ++row)
        for (int file = 0; file < 8; ++file) {
            const int left = x0 + file * s, top = y0 + row * s;
            const QRgb corner = source.pixel(left + 2, top + 2);
            const int background = qGray(corner);
            const std::vector<bool> mask = ShapeMask(g, left, top, s, background);
            const long count = std::count(mask.begin(), mask.end(), true);
            if (count < s * s / 30)
                continue;
            uint8_t best = EMPTY;
            long bestDistance = -1;
            for (uint8_t colour : {COLOR_WHITE, COLOR_BLACK})
                for (uint8_t kind : kinds) {
                    const uint8_t code = static_cast<uint8_t>(colour | kind);
                    std::vector<bool>& t = templates[{static_cast<int>(corner), code}];
                    if (t.empty()) {
                        QImage drawn(s, s, QImage::Format_RGB32);
                        drawn.fill(corner);
                        QPainter painter(&drawn);
                        painter.setRenderHint(QPainter::Antialiasing, true);
                        painter.scale(s / 50.0, s / 50.0);
                        DrawPieceImage(painter, QRect(0, 0, 50, 50), code);
                        painter.end();
                        t = ShapeMask(ToGrey(drawn), 0, 0, s, background);
                    }
                    long distance = 0;
                    for (size_t i = 0; i < mask.size(); ++i)
                        distance += mask[i] != t[i] ? 1 : 0;
                    if (bestDistance < 0 || distance < bestDistance) {
                        bestDistance = distance;
                        best = code;
                    }
                }
            squares[static_cast<size_t>(file + 8 * (7 - row))] = best;
            whiteKings += best == (COLOR_WHITE | KIND_KING) ? 1 : 0;
            blackKings += best == (COLOR_BLACK | KIND_KING) ? 1 : 0;
        }
    if (whiteKings != 1 || blackKings != 1)
        return std::nullopt;
    sError.clear();
    return squares;
}

} // namespace ui
