// The board view's board and the panels beside it: the state line, the
// title, the squares, the START/STOP face, the right column, the mode marks,
// the tabs and the position-setting help.

#include "ui/boardview/BoardViewPainting.h"

#include <stdexcept>
#include <vector>

namespace ui {
namespace {

// The start-up picture under the initialisation line: a framed board with a
// mate on it, in the board's own colours.
void DrawStartupPicture(QPainter& painter, const QRect& area)
{
    painter.fillRect(area, QColor(250, 250, 245));
    painter.setPen(QPen(DarkSquare, 2));
    painter.drawRect(area.adjusted(1, 1, -2, -2));
    const int side = 40;
    const QPoint origin(area.left() + (area.width() - 8 * side) / 2, area.top() + 60);
    for (int rank = 0; rank < 8; ++rank)
        for (int file = 0; file < 8; ++file)
            painter.fillRect(QRect(origin.x() + file * side, origin.y() + (7 - rank) * side, side, side),
                             ((file + rank) & 1) != 0 ? LightSquare : DarkSquare);
    const struct {
        int file, rank;
        uint8_t code;
    } men[] = {{6, 5, WHITE_KING}, {6, 6, WHITE_QUEEN}, {7, 7, BLACK_KING}};
    for (const auto& m : men)
        DrawPiece(painter, QRect(origin.x() + m.file * side, origin.y() + (7 - m.rank) * side, side, side), m.code,
                  side - 6);
    painter.setPen(QPen(DarkSquare, 1));
    painter.drawRect(QRect(origin, QSize(8 * side, 8 * side)).adjusted(-1, -1, 0, 0));
}

} // namespace

void TBoardView::PaintState(QPainter& painter, const TBoardPaintState& s)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(NormalFont());
    // A status text set since the last paint ended the panel's hover: the
    // lines pointed at are gone.
    if (s.progress.nStatusTexts != m_nHoverStatusTexts) {
        m_nHoverStatusTexts = s.progress.nStatusTexts;
        m_shHoveredItem = -1;
        m_bPassLineHovered = false;
    }

    if (!s.bReady) {
        const QColor blue(173, 216, 230);
        painter.fillRect(rect(), blue);
        painter.setPen(Qt::black);
        painter.drawText(QRect(5, 5, 635, 25), Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdString(Lang("Inicjalizacja... ", "Initialization... ", "Ініціалізація... ") +
                                                std::to_string(s.nProblemsLoaded) + "..."));
        DrawStartupPicture(painter, QRect(130, 40, 380, 500));
        return;
    }

    m_Layout = TWindowLayout{};
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, 640, 30), Qt::white);
    painter.fillRect(QRect(0, 470, 640, 30), Qt::white);

    PaintTitle(painter, s);
    // Without a board only the title and the status line are drawn.
    if (s.bBoard) {
        PaintBoardSquares(painter, s);
        PaintStartStop(painter, s);
        PaintRightColumn(painter, s);
        PaintModeMarks(painter, s);
        // Progress panel and the variation column.
        const QRect panel(55, 470, 555, 32 + s.nPanelExtra);
        m_Layout.progressPanel = {55, 470, 610, 502 + s.nPanelExtra};
        PaintProgressPanel(painter, s, panel);
    }
    PaintStatusLine(painter, s);
    // Position-setting mode is marked by a dashed frame round the board's
    // place, drawn last, with a board or without one.
    if (!s.bMovesMode && !s.bSolving)
        DrawDashedFrame(painter, QRect(QPoint(0, 30), QPoint(400, 430)));
    if (onLayoutRecorded)
        onLayoutRecorded();
}

TDescriptionPlace DescriptionPlace(int nNumberWidth, int nTitleWidth)
{
    const int extent = static_cast<int16_t>(nNumberWidth + 22 + nTitleWidth);
    return {extent / 2, 580 - extent};
}

// The title strip: "N. #m", the stipulation control and the description with its links.
void TBoardView::PaintTitle(QPainter& painter, const TBoardPaintState& s)
{
    int titleWidth = 0;
    if (s.nProblem >= 0) {
        // A problem of a kind with no stipulation text ends the paint here.
        if (s.bStipulationRefused)
            throw std::runtime_error("the problem's kind has no stipulation text");
        const QString shown = QString::fromStdWString(FormatNumberW(static_cast<uint32_t>(s.nProblem)));
        const QString number = shown + ".";
        const QString title = shown + ". " + QString::fromStdString(s.sStipulation);
        const QFontMetrics metrics(painter.font());
        titleWidth = metrics.horizontalAdvance(title);
        // A title taller than the strip was laid out for means the display enlarges text.
        m_bNonStandardScaling = metrics.height() > 18;
        // A known composition solved with its known settings: title and
        // description in green.
        const QColor textColour = s.bKnownComposition ? QColor(0, 128, 0) : QColor(Qt::black);
        painter.setPen(textColour);
        painter.drawText(QRect(31, 0, 609, 30), Qt::AlignVCenter | Qt::TextSingleLine, title);
        m_Layout.problemNumber =
            TRectRecord::MakeRectFromSize(31, 0, metrics.horizontalAdvance(number), metrics.height());
        m_Layout.stipulation = TRectRecord::MakeRectFromSize(31 + titleWidth, 0, 22, 30);
        // The stipulation control: grey arrows in moves mode, black in position setting.
        const QRect stip = ToQRect(m_Layout.stipulation);
        painter.setPen(s.bMovesMode ? QColor(150, 150, 150) : Qt::black);
        painter.drawText(stip, Qt::AlignCenter, QString::fromUtf8("\u21C5"));
        if (s.sDescription.empty()) {
            m_Layout.description = {120, 0, 589, 29};
        } else {
            const TDescriptionPlace place = DescriptionPlace(metrics.horizontalAdvance(number), titleWidth);
            const int left = place.left;
            const QRect line(left, 0, 640 - left, 30);
            const int room = place.room;
            std::vector<TDescriptionSegment> tokens = DescriptionSegments(s.sDescription, s.sDescription);
            const auto width = [&metrics](const std::string& t) {
                return metrics.horizontalAdvance(QString::fromStdString(t));
            };
            const std::string fitted = FitDescriptionLine(s.sDescription, width, room, &tokens);
            const int w = width(fitted);
            const int cx = line.left() + line.width() / 2;
            // Plain text in black, links in blue, one after another; at most
            // five links take clicks, none past the line's end.
            int x = line.left() + (line.width() - w + 1) / 2;
            for (const TDescriptionSegment& seg : tokens) {
                const QString part = QString::fromStdString(seg.m_sText);
                const int pw = metrics.horizontalAdvance(part);
                painter.setPen(seg.m_sAddress.empty() ? textColour : QColor(Qt::blue));
                painter.drawText(QRect(x, 0, pw + 1, 30), Qt::AlignVCenter | Qt::TextSingleLine, part);
                if (!seg.m_sAddress.empty()) {
                    // A link is underlined and ends before the next-problem
                    // arrow; the first five take clicks from the line's top to
                    // the text's foot, their right edges outside the slot.
                    const int right = std::min({x + pw, line.left() + line.width(), 599});
                    const int underline = 15 - metrics.height() / 2 + metrics.height() - 1;
                    painter.setRenderHint(QPainter::Antialiasing, false);
                    painter.drawLine(x, underline, right - 1, underline);
                    painter.setRenderHint(QPainter::Antialiasing, true);
                    if (m_Layout.descriptionLinks.size() < 5)
                        m_Layout.descriptionLinks.emplace_back(
                            TRectRecord{std::min(x, right), line.top(), right, 15 + metrics.height() / 2},
                            seg.m_sAddress);
                }
                x += pw;
            }
            TRectRecord area = TRectRecord::MakeRectFromSize(cx - w / 2 - 5, 15 - metrics.height() / 2, w + 10,
                                                             metrics.height());
            area.left = std::max({area.left, 100, m_Layout.stipulation.right});
            area.right = std::min(area.right, 540);
            m_Layout.description = area;
        }
    } else {
        m_Layout.description = {120, 0, 589, 29};
    }
}

// The arrows to the neighbour problems, the squares with their men and the coordinate strips.
void TBoardView::PaintBoardSquares(QPainter& painter, const TBoardPaintState& s)
{
    m_Layout.previousArrow = TRectRecord::MakeRectFromSize(0, 0, 29, 29);
    m_Layout.nextArrow = TRectRecord::MakeRectFromSize(599, 0, 29, 29);
    DrawArrow(painter, QRect(0, 0, 29, 29), true);
    DrawArrow(painter, QRect(599, 0, 29, 29), false);

    // A hovered move of the progress line shows the position after it.
    if (s.progress.bStatusTextMode || m_shHoveredItem >= static_cast<int>(s.progress.variation.size()))
        m_shHoveredItem = -1;
    const std::array<uint8_t, 64>& squares =
        m_shHoveredItem >= 0 ? s.progress.variation[static_cast<size_t>(m_shHoveredItem)].squares : s.squares;
    for (int sq = 0; sq < 64; ++sq) {
        const QPoint origin = SquareOrigin(sq, s.bFlipped);
        const QRect square(origin, QSize(50, 50));
        const bool bLight = ((SquareFile(sq) + SquareRank(sq)) & 1) != 0;
        painter.fillRect(square, bLight ? LightSquare : DarkSquare);
        DrawPiece(painter, square, squares[static_cast<size_t>(sq)]);
        m_Layout.squares[static_cast<size_t>(sq)] = TRectRecord::MakeRectFromSize(origin.x(), origin.y(), 50, 50);
        if (sq == s.nMarkedSquare || sq == s.nHoverSquare) {
            const QColor colour = !s.bMovesMode ? QColor(128, 128, 255) : s.bHoverMoveIllegal ? QColor(255, 0, 0) : Green;
            TRectRecord ring = m_Layout.squares[static_cast<size_t>(sq)];
            if (sq == s.nHoverSquare && s.bHoverPromotion) {
                // The pieces a pawn may promote to, in the quarters that
                // choose them, framed by one pixel.
                const int rank = SquareRank(sq);
                if (rank == 7 || rank == 0) {
                    painter.fillRect(square, bLight ? LightSquare : DarkSquare);
                    const uint8_t colourBits = rank == 7 ? COLOR_WHITE : COLOR_BLACK;
                    const std::pair<QPoint, uint8_t> quarters[] = {{{0, 0}, KIND_QUEEN},
                                                                   {{25, 0}, KIND_ROOK},
                                                                   {{0, 25}, KIND_BISHOP},
                                                                   {{25, 25}, KIND_KNIGHT}};
                    for (const auto& [offset, kind] : quarters)
                        DrawPiece(painter, QRect(origin + offset, QSize(25, 25)), static_cast<uint8_t>(colourBits | kind), 21);
                }
                FrameRect(painter, ToQRect(ring), colour);
            } else {
                // A frame of three pixels, one ring inside the other.
                for (int i = 0; i < 3; ++i, ring.DeflateRectByOne())
                    FrameRect(painter, ToQRect(ring), colour);
            }
        }
    }

    // Coordinate strips: letters under the board, numbers at its right.
    painter.setPen(Qt::black);
    painter.setFont(NormalFont());
    for (int i = 0; i < 8; ++i) {
        const int file = s.bFlipped ? 7 - i : i;
        painter.drawText(QRect(50 * i, 430, 50, 38), Qt::AlignCenter, QString(QChar('a' + file)));
        const int rank = s.bFlipped ? i : 7 - i;
        painter.drawText(QRect(400, 30 + 50 * i, 30, 50), Qt::AlignCenter, QString::number(rank + 1));
    }
}

// The start/stop button in the face of the solve's state and the register's answer.
void TBoardView::PaintStartStop(QPainter& painter, const TBoardPaintState& s)
{
    // Start/stop button.
    m_Layout.startStop = TRectRecord::MakeRectFromSize(0, 463, 51, 31);
    const QRect button(2, 465, 47, 27);
    painter.setPen(Qt::black);
    const TStartStopFace face = s.bSolving ? (s.bPaused ? TStartStopFace::Paused : TStartStopFace::Stop) : s.startStop;
    if (face == TStartStopFace::Stop || face == TStartStopFace::Paused) {
        painter.setBrush(face == TStartStopFace::Paused ? QColor(255, 200, 0) : QColor(220, 30, 30));
        painter.drawRoundedRect(button, 6, 6);
        painter.setPen(Qt::white);
        painter.drawText(button, Qt::AlignCenter, face == TStartStopFace::Paused ? "II" : "STOP");
    } else {
        painter.setBrush(face == TStartStopFace::Greyed ? QColor(170, 170, 170) : Green);
        painter.drawRoundedRect(button, 6, 6);
        painter.setPen(Qt::white);
        const TStartStopMarks marks = StartStopMarks(face);
        if (marks.nBooks == 0 && !marks.bExclamation) {
            painter.drawText(button, Qt::AlignCenter, "START");
        } else {
            // The register's answer below the word, apart from it: a red
            // mark when the position is not in it, a book when it is, a
            // pile of books for a mate.
            const QFont word = painter.font();
            QFont small = word;
            small.setPixelSize(11);
            small.setBold(true);
            painter.setFont(small);
            painter.drawText(ToQRect(marks.text), Qt::AlignCenter | Qt::TextSingleLine, "START");
            painter.setFont(word);
            for (int b = 0; b < marks.nBooks; ++b)
                painter.fillRect(QRect(marks.books.left, marks.books.bottom - 2 - 4 * b, 10, 3), QColor(150, 90, 40));
            if (marks.bExclamation) {
                QFont bang = word;
                bang.setPixelSize(11);
                bang.setBold(true);
                painter.setFont(bang);
                painter.setPen(QColor(220, 0, 0));
                painter.drawText(ToQRect(marks.exclamation), Qt::AlignCenter | Qt::TextSingleLine, "!");
                painter.setFont(word);
            }
        }
    }
    painter.setBrush(Qt::NoBrush);
}

// The right column: tabs or palette area, undo/redo or the elapsed time, the icons.
void TBoardView::PaintRightColumn(QPainter& painter, const TBoardPaintState& s)
{
    // Right column: the piece palette, undo/redo or the elapsed time, the icons.
    if (s.bMovesMode && s.bTabs)
        PaintTabs(painter, s);
    else
        PaintPalette(painter, s, s.bMovesMode);
    m_Layout.undoArrow = {430, 95, 458, 123};
    m_Layout.redoArrow = {463, 95, 493, 124};
    m_Layout.saveControl = {590, 90, 622, 125};
    m_Layout.threadsControl = {562, 93, 589, 125};
    m_Layout.addTag = {498, 93, 530, 125};
    m_Layout.options = {532, 95, 557, 122};
    m_Layout.positionSetting = {400, 430, 433, 469};
    painter.setFont(NormalFont());
    if (s.bSolving) {
        painter.fillRect(QRect(430, 95, 63, 28), Qt::white);
        painter.setPen(Qt::black);
        painter.drawText(QRect(432, 103, 63, 17), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromStdString(FormatElapsedTime(s.nElapsedSeconds)));
    } else if (!s.bPlayingVariant) {
        // A variant being played owns the moves: no arrows meanwhile.
        painter.setPen(QColor(0, 0, 242));
        if (!s.bAtStart)
            painter.drawText(ToQRect(m_Layout.undoArrow), Qt::AlignCenter, QString::fromUtf8("\u21B6"));
        if (s.bRedo)
            painter.drawText(ToQRect(m_Layout.redoArrow), Qt::AlignCenter, QString::fromUtf8("\u21B7"));
    }
    // Save icon: coloured when the problem has unsaved changes.
    painter.setPen(Qt::black);
    painter.setBrush(s.bModified ? QColor(80, 140, 255) : QColor(200, 200, 200));
    painter.drawRect(QRect(592, 93, 28, 28));
    painter.setBrush(Qt::NoBrush);
    // Threads control: the thread count in the colour of its load.
    const bool bAttacker = s.bAtStart && (s.wRemainingPlies & 1) != 0;
    // Coloured while a click can change the count, grey otherwise.
    painter.setBrush(!s.bSolving && bAttacker ? QColor(255, 236, 160) : QColor(215, 215, 215));
    painter.drawEllipse(QRect(563, 96, 25, 25));
    painter.setBrush(Qt::NoBrush);
    if (bAttacker) {
        const uint32_t rgb = ThreadsControlColour(s.nThreads, s.nLevels, s.nCores, s.nLogical);
        painter.setPen(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
        QRect count = ToQRect(m_Layout.threadsControl);
        const bool bLevels = s.nLevels > 1 && s.nThreads > 1;
        if (bLevels)
            count.translate(-3, 3);
        painter.drawText(count, Qt::AlignCenter | Qt::TextSingleLine, QString::number(s.nThreads));
        // The levels as an exponent, in the upper right quarter.
        if (bLevels) {
            painter.setFont(SmallFont());
            const QRect quarter(count.center().x(), count.top(), count.right() - count.center().x() + 1,
                                count.height() / 2);
            painter.drawText(quarter, Qt::AlignCenter | Qt::TextSingleLine, QString::number(s.nLevels));
            painter.setFont(NormalFont());
        }
    }
    painter.setPen(Qt::black);
    painter.drawText(ToQRect(m_Layout.addTag), Qt::AlignCenter, QString::fromUtf8("\u2691"));
    painter.drawText(ToQRect(m_Layout.options), Qt::AlignCenter, QString::fromUtf8("\u2699"));
    // The position-setting control: an open hand, coloured while the mode is on.
    painter.setPen(QColor(90, 60, 30));
    painter.setBrush(s.bMovesMode ? QColor(200, 200, 200) : QColor(240, 190, 140));
    painter.drawRoundedRect(QRect(409, 446, 16, 18), 5, 5);
    for (int finger = 0; finger < 4; ++finger)
        painter.drawRoundedRect(QRect(409 + 4 * finger, 435, 4, 14), 2, 2);
    painter.drawRoundedRect(QRect(424, 444, 7, 4), 2, 2);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(Qt::black);
    if (s.bSolving && s.nProblemThreads > 1) {
        // The spool of the thread to peek at, left of the thread's number.
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.fillRect(QRect(610, 480, 10, 2), QColor(120, 80, 40));
        painter.fillRect(QRect(612, 482, 6, 7), QColor(200, 40, 40));
        painter.fillRect(QRect(610, 489, 10, 2), QColor(120, 80, 40));
        painter.restore();
        m_Layout.threadPeek = TRectRecord::MakeRectFromSize(620, 477, 25, 20);
        // Two digits need the small font to fit.
        const QFont before = painter.font();
        if (s.shPeekThread >= 10)
            painter.setFont(SmallFont());
        painter.drawText(ToQRect(m_Layout.threadPeek),
                         s.shPeekThread == -1 ? Qt::TextSingleLine : (Qt::AlignVCenter | Qt::TextSingleLine),
                         s.shPeekThread == -1 ? QString("A") : QString::number(s.shPeekThread));
        painter.setFont(before);
    }
}

void DrawDashedPerimeter(QPainter& painter, const QRect& r, int dash, int firstDash)
{
    // Edges of a rectangle whose right and bottom are exclusive: the last
    // pixel column and row are one inside.
    const int x0 = r.left(), y0 = r.top(), x1 = r.right() - 1, y1 = r.bottom() - 1;
    const int w = x1 - x0, h = y1 - y0;
    if (w <= 0 || h <= 0 || dash <= 0)
        return;
    std::vector<QPoint> points;
    for (int t = 0; t < 2 * (w + h); ++t) {
        const int segment = t < firstDash ? 0 : 1 + (t - firstDash) / dash;
        if (segment % 2 != 0)
            continue;
        if (t < w) {
            points.emplace_back(x0 + t, y0);
            points.emplace_back(x0 + t, y0 + 1);
        } else if (t < w + h) {
            points.emplace_back(x1, y0 + t - w);
            points.emplace_back(x1 - 1, y0 + t - w);
        } else if (t < 2 * w + h) {
            points.emplace_back(x1 - (t - w - h), y1);
            points.emplace_back(x1 - (t - w - h), y1 - 1);
        } else {
            points.emplace_back(x0, y1 - (t - 2 * w - h));
            points.emplace_back(x0 + 1, y1 - (t - 2 * w - h));
        }
    }
    painter.drawPoints(points.data(), static_cast<int>(points.size()));
}

void DrawDashedFrame(QPainter& painter, const QRect& r)
{
    const int perimeter = 2 * ((r.right() - r.left()) + (r.bottom() - r.top()));
    const int d = perimeter % 16 <= 1 ? 16 : perimeter % 15 <= 1 ? 15 : perimeter % 17 <= 1 ? 17 : 16;
    const QPen before = painter.pen();
    const bool bAntialiasing = painter.testRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(QPen(Qt::black, 1));
    DrawDashedPerimeter(painter, r, d, d / 2);
    painter.setPen(QPen(Qt::white, 1));
    painter.drawLine(r.left(), r.top(), r.left() + d / 2 - 1, r.top());
    DrawDashedPerimeter(painter, r, d, d + d / 2);
    painter.setPen(before);
    painter.setRenderHint(QPainter::Antialiasing, bAntialiasing);
}

// What marks the mode: the position-setting frame, palette and help; the moves
// column; the green frame of known settings.
void TBoardView::PaintModeMarks(QPainter& painter, const TBoardPaintState& s)
{
    // Position-setting mode: the help beside the board (its frame is drawn
    // at the end of the paint).
    if (!s.bMovesMode && !s.bSolving)
        PaintPositionSettingHelp(painter);
    PaintMovesColumn(painter, s);
    // Known settings in use: a green double line along the board's bottom and right edges.
    if (s.bKnownComposition) {
        painter.setRenderHint(QPainter::Antialiasing, false);
        painter.setPen(QColor(0, 128, 0));
        painter.drawPolyline(QPolygon({QPoint(0, 430), QPoint(400, 430), QPoint(400, 30)}));
        painter.drawPolyline(QPolygon({QPoint(1, 431), QPoint(401, 431), QPoint(401, 31)}));
        painter.setPen(Qt::black);
        painter.setRenderHint(QPainter::Antialiasing, true);
    }
}

// The status line: the temporary register's size.

void TBoardView::PaintTabs(QPainter& painter, const TBoardPaintState& s)
{
    painter.fillRect(QRect(429, 30, 195, 56), Qt::white);
    m_Layout.movesTab = {430, 37, 526, 77};
    m_Layout.detailsTab = {527, 37, 622, 77};
    const QColor active(62, 176, 247), inactive(160, 174, 184);
    painter.setFont(SmallFont());
    for (int tab = 0; tab < 2; ++tab) {
        const bool bActive = (tab == 1) == s.bDetailsMode;
        const QRect r = ToQRect(tab == 0 ? m_Layout.movesTab : m_Layout.detailsTab);
        if (bActive)
            FrameTab(painter, r.adjusted(0, 0, -1, -1), active);
        else
            FrameRect(painter, r.adjusted(0, 0, -1, -1), inactive);
        painter.setPen(bActive ? QColor(247, 176, 62) : QColor(184, 174, 160));
        const std::string label = tab == 0 ? Lang("Dotychczasowe ruchy", "Moves made so far", "Зроблені ходи")
                                           : Lang("Szczegóły pozycji", "Position details", "Деталі позиції");
        painter.drawText(r.adjusted(2, 2, -2, 0), Qt::AlignCenter | Qt::TextWordWrap, QString::fromStdString(label));
    }
}

void TBoardView::PaintPositionSettingHelp(QPainter& painter)
{
    painter.fillRect(QRect(435, 130, 190, 337), Qt::white);
    const QRect box(435, 130, 175, 317);
    painter.fillRect(box, PanelColour);
    DrawDashedFrame(painter, QRect(QPoint(435, 130), QPoint(610, 447)));
    const QString title = QString::fromStdString(Lang("Tryb ustawiania pozycji", "Position setting mode",
                                                      "Режим розстановки"));
    const QString body = QString::fromStdString(Lang(
        "\n(użyj narzędzia \"ręka\" - w prawym dolnym rogu szachownicy - aby wyjść z trybu ustawiania pozycji)\n\n"
        "Tutaj przeciągnij bierki, które chcesz usunąć z szachownicy (możesz też użyć prawego przycisku myszy)\n\n"
        "Aby postawić bierkę na szachownicy, przeciągnij ją na szachownicę z prostokąta powyżej (możesz też kliknąć "
        "bierkę powyżej, a potem pole szachownicy, na którym chcesz ją postawić). Możesz też wkleić do okna programu "
        "kod FEN pozycji.\n\nKażdą zmianę można cofnąć (Ctrl+Z) lub ponowić (Ctrl+Y)",
        "\n(use the \"hand\" tool - at the bottom right corner of the board - to exit the position setting mode)\n\n"
        "Here drag'n'drop pieces you want to remove from chessboard (alternatively, you can use the right mouse button "
        "to do this)\n\nTo place a piece on the board, drag it onto the board from the rectangle above (alternatively, "
        "you can click on the piece above and then on the square on the board where you want to place it). Also note "
        "that you can paste the FEN code of the position into the program window.\n\nEvery change can be undone "
        "(Cltr+Z) or redone (Ctrl+Y)",
        "\n(скористайтеся інструментом \"рука\" - у правому нижньому куті дошки - щоб вийти з режиму розстановки)\n\n"
        "Сюди перетягніть фігури, які хочете прибрати з дошки (або скористайтеся правою кнопкою миші)\n\n"
        "Щоб поставити фігуру на дошку, перетягніть її на дошку з прямокутника вище (або клацніть фігуру вище, а тоді "
        "поле дошки, на яке хочете її поставити). Також можна вставити у вікно програми FEN-код позиції.\n\n"
        "Кожну зміну можна скасувати (Ctrl+Z) або повторити (Ctrl+Y)"));
    const QRect area = box.adjusted(1, 1, -1, -1);
    const int flags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;
    // The whole text, down to its last line, in the panel.
    QFont font = SmallFont();
    font.setPixelSize(FitFontPixelSize(font, area, flags, title + body, 7));
    painter.setFont(font);
    m_nHelpFontPixels = font.pixelSize();
    const QRect measured = painter.boundingRect(area, flags, title + body);
    const QRect text = area.adjusted(0, std::max(0, area.height() / 2 - measured.height() / 2), 0, 0);
    painter.setPen(QColor(50, 117, 168));
    painter.drawText(text, flags, title + body);
    // The first line again, in the brighter blue.
    painter.setPen(QColor(50, 117, 255));
    painter.drawText(text, flags, title);
}

} // namespace ui
