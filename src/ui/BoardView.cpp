#include "ui/BoardView.h"

#include "board/node/PieceCodes.h"
#include "problems/TextUtilities.h"
#include "settings/Options.h"
#include "ui/DescriptionLine.h"
#include "ui/DisplayTexts.h"
#include "ui/MainWindow.h"
#include "ui/ToolTips.h"
#include "ui/UiText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include <cstdio>
#include <exception>

namespace ui {
namespace {

const QColor LightSquare(240, 217, 181);
const QColor DarkSquare(181, 136, 99);
const QColor PanelColour(195, 227, 235);
const QColor Green(34, 204, 34);

QRect ToQRect(const TRectRecord& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

void DrawPiece(QPainter& painter, const QRect& square, uint8_t code)
{
    // The one valid code with the mark flag is a black pawn; anything invalid is empty.
    if (!IsValidPieceCode(code))
        return;
    if (code == 0xA2)
        code = 0x82;
    const int index = PieceColumn(PieceKind(code));
    if (index < 0 || code == 0)
        return;
    QFont font("DejaVu Sans");
    font.setPixelSize(42);
    painter.setFont(font);
    const QString solid = QString(QChar(0x265A + index));
    const QString outline = QString(QChar(0x2654 + index));
    const QRect bounds = QFontMetrics(font).boundingRect(solid);
    const QPointF origin(square.left() + (square.width() - bounds.width()) / 2.0 - bounds.left(),
                         square.top() + (square.height() - bounds.height()) / 2.0 - bounds.top());
    QPainterPath shape;
    shape.addText(origin, font, solid);
    if (IsWhitePiece(code)) {
        // The solid shape filled white, the outline over it in black.
        painter.fillPath(shape, Qt::white);
        QPainterPath line;
        line.addText(origin, font, outline);
        painter.fillPath(line, Qt::black);
    } else {
        painter.fillPath(shape, Qt::black);
    }
}

void DrawArrow(QPainter& painter, const QRect& r, bool bLeft)
{
    QPolygon triangle;
    if (bLeft)
        triangle << QPoint(r.left() + 4, r.center().y()) << QPoint(r.right() - 4, r.top() + 4)
                 << QPoint(r.right() - 4, r.bottom() - 4);
    else
        triangle << QPoint(r.right() - 4, r.center().y()) << QPoint(r.left() + 4, r.top() + 4)
                 << QPoint(r.left() + 4, r.bottom() - 4);
    painter.setPen(QColor(0, 128, 0));
    painter.setBrush(Green);
    painter.drawPolygon(triangle);
    painter.setBrush(Qt::NoBrush);
}

// A frame one pixel wide along the rectangle's edges.
void FrameRect(QPainter& painter, const QRect& r, const QColor& colour)
{
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

// A tab: framed at its top and sides, open at the bottom towards the
// column it belongs to.
void FrameTab(QPainter& painter, const QRect& r, const QColor& colour)
{
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

QFont NormalFont()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    return font;
}

QFont SmallFont()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    return font;
}

// Where a START face puts its word and the register's marks.
struct TStartStopMarks {
    int nBooks = 0;            // 1 a book, 3 a pile
    bool bExclamation = false; // the red mark
    TRectRecord text, books, exclamation;
};

TStartStopMarks StartStopMarks(TStartStopFace face)
{
    TStartStopMarks m;
    m.nBooks = face == TStartStopFace::MateStored ? 3
               : face == TStartStopFace::InRegister || face == TStartStopFace::Solved ? 1
                                                                                      : 0;
    m.bExclamation = face == TStartStopFace::NotInRegister || face == TStartStopFace::InRegister;
    // The word in the button's upper part, the marks in the row below it.
    m.text = TRectRecord::MakeRectFromSize(2, 466, 47, 13);
    m.books = TRectRecord::MakeRectFromSize(9, 480, 10, 11);
    m.exclamation = TRectRecord::MakeRectFromSize(30, 479, 10, 12);
    return m;
}

} // namespace

TBoardView::TBoardView(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(ClientWidth, ClientHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
}

void DrawPieceImage(QPainter& painter, const QRect& square, uint8_t code)
{
    DrawPiece(painter, square, code);
}

std::vector<TDescriptionSegment> DescriptionSegments(const std::string& description, const std::string& shown)
{
    TDatabaseAddresses addresses;
    addresses.m_sYacpdb = YacpdbAddress;
    addresses.m_sPdb = PdbAddress;
    addresses.m_sMeson = MesonAddress;
    addresses.m_sAlbrecht = AlbrechtAddress;
    addresses.m_sGameknot = GameknotAddress;
    addresses.m_sChessStar = ChessStarAddress;
    std::vector<TDescriptionSegment> segments;
    // Without a database key, a web address alone is still a link.
    if (!BuildProblemDatabaseUrl(description, segments, addresses) && !OpenProblemDatabaseLink(description, segments))
        return {MakeDescriptionSegment(shown)};
    // A shortened line keeps the links that still show.
    UpdateDescriptionSegments(segments, shown, true);
    return segments;
}

int PieceColumn(int kind)
{
    switch (kind) {
    case KIND_KING: return 0;
    case KIND_QUEEN: return 1;
    case KIND_ROOK: return 2;
    case KIND_BISHOP: return 3;
    case KIND_KNIGHT: return 4;
    case KIND_PAWN: return 5;
    default: return -1;
    }
}

QPoint TBoardView::SquareOrigin(int square, bool bFlipped)
{
    int f = SquareFile(square);
    int r = SquareRank(square);
    if (bFlipped) {
        f = 7 - f;
        r = 7 - r;
    }
    return QPoint(50 * f, 380 - 50 * r);
}

int TBoardView::MovesColumnCellAt(int x, int y) const
{
    const TMovesColumn& c = m_MovesColumn;
    if (c.total == 0 || x < 440 || x >= 600 || y < 130 || y >= 130 + 21 * c.rowHeight)
        return -1;
    const size_t cell = (static_cast<size_t>(y - 130) / static_cast<size_t>(c.rowHeight) + c.firstRow) * 2 +
                        static_cast<size_t>(x - 440) / 80;
    if (cell < c.offset || cell - c.offset >= c.total)
        return -1;
    return static_cast<int>(cell - c.offset);
}

int TBoardView::SquareAt(int x, int y) const
{
    for (int sq = 0; sq < 64; ++sq)
        if (m_Layout.squares[static_cast<size_t>(sq)].RectContainsPoint(x, y))
            return sq;
    return -1;
}

void TBoardView::paintEvent(QPaintEvent*)
{
    {
        QPainter painter(this);
        try {
            PaintState(painter, stateProvider ? stateProvider() : TBoardPaintState{});
        } catch (const std::exception&) {
            // A paint that failed (memory ran out, a problem of an unknown
            // kind) says so and counts as no full paint.
            painter.setPen(Qt::black);
            painter.drawText(QRect(5, 5, 635, 25), Qt::AlignVCenter | Qt::TextSingleLine | Qt::TextDontClip,
                             "Out of memory...");
            return;
        }
    }
    if (m_bNonStandardScaling && onScalingDetected)
        QTimer::singleShot(0, this, [this] { onScalingDetected(); });
    if (onPainted)
        onPainted();
}

std::string TBoardView::ToolTipAt(int x, int y, const TBoardPaintState& s) const
{
    const TWindowLayout& l = m_Layout;
    const std::pair<const TRectRecord*, TToolTipArea> areas[] = {
        {&l.stipulation, TToolTipArea::Stipulation},
        {&l.undoArrow, TToolTipArea::UndoArrow},
        {&l.redoArrow, TToolTipArea::RedoArrow},
        {&l.saveControl, TToolTipArea::SaveIcon},
        {&l.positionSetting, TToolTipArea::PositionSetting},
        {&l.threadsControl, TToolTipArea::ThreadCount},
        {&l.options, TToolTipArea::Options},
        {&l.description, TToolTipArea::Description},
        {&l.addTag, TToolTipArea::Tag},
        {&l.progressPanel, TToolTipArea::ProgressPanel},
        {&l.problemNumber, TToolTipArea::ProblemNumber},
        {&l.tempRegisterCount, TToolTipArea::TempRegisterCount},
        {&l.startStop, TToolTipArea::StartStop},
        {&l.previousArrow, TToolTipArea::PreviousProblem},
        {&l.nextArrow, TToolTipArea::NextProblem},
        {&l.threadPeek, TToolTipArea::ThreadPeek},
    };
    for (const auto& mark : l.variantMarks)
        if (mark.first.RectContainsPoint(x, y))
            return Lang("Prawy przycisk: menu z wariantami i odgałęzieniami",
                        "Right click to display context menu with variants/branches",
                        "Права кнопка: меню з варіантами та відгалуженнями");
    // A move made shows its comment, or what the buttons do on it; a
    // taken-back move shows nothing.
    const int cell = MovesColumnCellAt(x, y);
    if (cell >= 0) {
        const size_t k = static_cast<size_t>(cell);
        if (k < s.movesMadeComments.size() && !s.movesMadeComments[k].empty())
            return s.movesMadeComments[k];
        if (k >= s.movesMade.size())
            return std::string();
        return Lang("Naciśnij prawy przycisk myszy, aby dodać komentarz do ruchu (dostępne tylko, jeśli ruch jest już "
                    "częścią wariantu). Naciśnij lewy przycisk myszy, aby wykonać ten ruch na szachownicy.",
                    "Press the right mouse button to add a comment to the move (available only if the move is "
                    "already a part of a variant). Press the left mouse button to make this move on the chessboard.",
                    "Натисніть праву кнопку миші, щоб додати коментар до ходу (доступно лише, якщо хід уже є "
                    "частиною варіанту). Натисніть ліву кнопку миші, щоб зробити цей хід на шахівниці.");
    }
    TToolTipState state;
    state.bBusy = s.bSolving;
    state.bMovesMade = !s.bAtStart;
    state.bRedoAvailable = s.bRedo;
    state.bModified = s.bModified;
    state.nThreads = s.nProblemThreads;
    state.tags = s.tags;
    state.nLanguage = LanguageId.load();
    for (const auto& [pRect, area] : areas) {
        if (!pRect->RectContainsPoint(x, y))
            continue;
        const TToolTip tip = ToolTipFor(area, state);
        if (tip.sBody.empty())
            return std::string();
        return tip.sTitle.empty() ? tip.sBody : tip.sTitle + "\n\n" + tip.sBody;
    }
    return std::string();
}

bool TBoardView::event(QEvent* event)
{
    if (event->type() != QEvent::ToolTip)
        return QWidget::event(event);
    const QPoint pos = static_cast<QHelpEvent*>(event)->pos();
    const std::string text = ToolTipAt(pos.x(), pos.y(), stateProvider ? stateProvider() : TBoardPaintState{});
    if (text.empty())
        QToolTip::hideText();
    else
        QToolTip::showText(static_cast<QHelpEvent*>(event)->globalPos(), QString::fromStdString(text), this);
    return true;
}

void TBoardView::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    HitTestProgressPanel(pos.x(), pos.y());
}

void TBoardView::mousePressEvent(QMouseEvent* event)
{
    if (event->button() == Qt::LeftButton && onPress)
        onPress(event->position().toPoint());
    else if (event->button() == Qt::RightButton && onRightPress)
        onRightPress(event->position().toPoint());
}

void TBoardView::mouseReleaseEvent(QMouseEvent* event)
{
    if ((event->button() == Qt::LeftButton || event->button() == Qt::MiddleButton) && onRelease)
        onRelease(event->position().toPoint(), event->button() == Qt::MiddleButton);
}

void TBoardView::mouseDoubleClickEvent(QMouseEvent* event)
{
    mousePressEvent(event);
}

void TBoardView::PaintPalette(QPainter& painter, const TBoardPaintState& s, bool bGreyed)
{
    // Two rows of cells 32 pixels wide: king, queen, rook, bishop, knight,
    // pawn; white above (from y 30), black below (from y 57), as the clicks
    // read them.  In moves mode it is shown greyed, for nothing is placed.
    QImage image(193, 55, QImage::Format_ARGB32_Premultiplied);
    image.fill(PanelColour);
    {
        static constexpr uint8_t kinds[6] = {KIND_KING, KIND_QUEEN, KIND_ROOK, KIND_BISHOP, KIND_KNIGHT, KIND_PAWN};
        QPainter cells(&image);
        cells.setRenderHint(QPainter::Antialiasing, true);
        for (int row = 0; row < 2; ++row)
            for (int c = 0; c < 6; ++c) {
                cells.save();
                cells.translate(32 * c + 2, 27 * row);
                cells.scale(28.0 / 50.0, 28.0 / 50.0);
                DrawPiece(cells, QRect(0, 0, 50, 50),
                          static_cast<uint8_t>((row == 0 ? COLOR_WHITE : COLOR_BLACK) | kinds[c]));
                cells.restore();
            }
    }
    if (bGreyed)
        for (int y = 0; y < image.height(); ++y) {
            QRgb* line = reinterpret_cast<QRgb*>(image.scanLine(y));
            for (int x = 0; x < image.width(); ++x) {
                // Grey, and pale: half way to white.
                const int v = 128 + qGray(line[x]) / 2;
                line[x] = qRgb(v, v, v);
            }
        }
    painter.drawImage(430, 30, image);
    if (bGreyed || s.byPalettePiece == 0)
        return;
    const int c = TMainWindow::PieceToColumn(s.byPalettePiece);
    const int y = IsBlackPiece(s.byPalettePiece) ? 57 : 30;
    // A frame of two pixels around the chosen piece's cell.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.setPen(Qt::NoPen);
    painter.setBrush(Qt::NoBrush);
    const QRect cell(QPoint(430 + 32 * c, y), QPoint(461 + 32 * c, y + 27));
    for (const QRect& r : {cell, cell.adjusted(1, 1, -1, -1)})
        FrameRect(painter, r, Green);
    painter.restore();
}

TMovesListGeometry ComputeMovesListGeometry(size_t nOffset, size_t nMade, size_t nRedo)
{
    TMovesListGeometry g;
    g.rowHeight = nMade + nRedo < 25 ? 25 : 16;
    const size_t cells = nOffset + nMade + nRedo;
    // An odd line leaves the last cell of the first row free, so that the
    // rows shown start in the first column.
    size_t capacity = cells % 2 == 1 ? 41 : 42;
    size_t shown = nRedo, skip = 0;
    if (capacity - 20 < shown && capacity < cells) {
        while (capacity < cells - skip && shown > capacity - 20) {
            skip += 2;
            shown -= 2;
        }
        // One more taken-back move fills the free cell.
        if (cells % 2 == 1) {
            --skip;
            ++shown;
            ++capacity;
        }
    }
    g.redoShown = shown;
    const size_t over = cells > capacity ? cells - capacity : 0;
    g.firstRow = (over > skip ? over - skip : 0) / 2;
    if (shown < nRedo) {
        const size_t last = cells - skip - 1;
        g.ellipsisCell = last % 2 == 1 ? last : last - 1;
    }
    return g;
}

void TBoardView::PaintMovesColumn(QPainter& painter, const TBoardPaintState& s)
{
    // The line from the start, two half-moves a row, then the moves redo
    // makes in grey; the last rows are shown when the line is long.
    m_MovesColumn = {};
    m_Layout.mainVariantMark = {};
    m_Layout.variantMarks.clear();
    if (s.bDetails) {
        // 21 cells a column, two columns.
        QFont font("DejaVu Sans");
        font.setPixelSize(11);
        painter.setFont(font);
        for (size_t k = 0; k < s.details.size() && k < 42; ++k) {
            const int column = static_cast<int>(k / 21), row = static_cast<int>(k % 21);
            const QRect cell(440 + 96 * column, 130 + 16 * row, 96, 16);
            const uint32_t rgb = s.details[k].nRgb;
            painter.setPen(Qt::black);
            const QString move = QString::fromStdString(s.details[k].sMove + " ");
            painter.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, move);
            painter.setPen(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
            painter.drawText(cell.adjusted(QFontMetrics(font).horizontalAdvance(move), 0, 0, 0),
                             Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             QString::fromStdString(s.details[k].sValue));
        }
        if (s.details.empty() && s.wRemainingPlies <= 1) {
            painter.setPen(Qt::black);
            painter.drawText(QRect(440, 130, 192, 32), Qt::TextWordWrap,
                             QString::fromStdString(Lang("Ostatni ruch - szczegóły niedostępne",
                                                         "Last move - details unavailable",
                                                         "Останній хід - деталі недоступні")));
        }
        return;
    }
    const size_t made = s.movesMade.size();
    // Outside moves mode the column belongs to the palette and the
    // position-setting help.
    if (s.bSolving || !s.bMovesMode)
        return;
    int markY = 131;
    // At the start nothing is listed, unless the variants part at once.
    if (made + s.movesRedo.size() == 0 && s.variantMarkCells.empty()) {
        PaintMainVariantMark(painter, s.mainMark, markY);
        return;
    }
    const size_t offset = s.bWhiteStarts ? 0 : 1;
    const TMovesListGeometry g = ComputeMovesListGeometry(offset, made, s.movesRedo.size());
    const int rowHeight = g.rowHeight;
    const size_t firstRow = g.firstRow;
    const size_t total = made + g.redoShown;
    m_MovesColumn = {rowHeight, firstRow, offset, total, g.redoShown};
    QFont font("DejaVu Sans");
    font.setPixelSize(rowHeight == 25 ? 13 : 11);
    painter.setFont(font);
    for (size_t i = 0; i < total; ++i) {
        const size_t cell = i + offset;
        const size_t row = cell / 2;
        if (row < firstRow)
            continue;
        const int y = 130 + static_cast<int>(row - firstRow) * rowHeight;
        // The move number in its place at 440, the move in its cell from
        // 475: clear of the rank labels left of the column.
        const int x = 475 + static_cast<int>(cell % 2) * 80;
        std::string text = i < made ? s.movesMade[i] : s.movesRedo[i - made];
        if (i < s.movesMadeMarks.size())
            text += s.movesMadeMarks[i];
        if (cell == g.ellipsisCell)
            text += "...";
        // Made moves dark, taken-back ones pale; green where the line
        // follows the main variant, blue where it follows another one.
        const bool bMain = i < s.wMainAgreement, bBest = i < s.wBestAgreement;
        if (i < made)
            painter.setPen(bMain ? QColor(0, 64, 0) : bBest ? QColor(0, 0, 64) : QColor(0, 0, 0));
        else
            painter.setPen(bMain ? QColor(166, 240, 166) : bBest ? QColor(166, 166, 240) : QColor(186, 186, 186));
        const QString label = QString::fromStdString(text);
        if (cell % 2 == 0 || i == 0)
            painter.drawText(QRect(440, y, 30, rowHeight), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             QString::number(row + 1) + (cell % 2 == 0 ? "." : "..."));
        const QRect textRect(x, y, 75, rowHeight);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
        // A commented move gets a speech bubble after its text.
        if (i < s.movesMadeComments.size() && !s.movesMadeComments[i].empty()) {
            const int bx = textRect.left() + QFontMetrics(font).horizontalAdvance(label) + 3;
            const int by = y + (rowHeight - 11) / 2;
            painter.save();
            painter.setPen(QColor(90, 90, 90));
            painter.setBrush(QColor(255, 255, 210));
            painter.drawRoundedRect(QRect(bx, by, 12, 8), 2, 2);
            const QPoint tail[] = {{bx + 3, by + 8}, {bx + 3, by + 11}, {bx + 6, by + 8}};
            painter.drawPolygon(tail, 3);
            painter.restore();
        }
    }
    // Variant marks at the right end of their cells; the one after the
    // line's end takes the next cell.
    for (const size_t i : s.variantMarkCells) {
        const size_t cell = i + offset;
        if (cell / 2 < firstRow || cell / 2 >= firstRow + 21 || i > total)
            continue;
        const int y = 130 + static_cast<int>(cell / 2 - firstRow) * rowHeight;
        const int x = 475 + static_cast<int>(cell % 2) * 80 - 14; // left of its cell
        const TRectRecord r{x, y + 2, x + 13, y + 15};
        painter.save();
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QColor(0, 0, 160));
        painter.setBrush(QColor(120, 160, 255));
        const QPoint diamond[] = {{x + 6, y + 2}, {x + 12, y + 8}, {x + 6, y + 14}, {x, y + 8}};
        painter.drawPolygon(diamond, 4);
        painter.restore();
        m_Layout.variantMarks.emplace_back(r, i);
    }
    // The mark stands in the row of the last move made, when that row's
    // first cell holds a move.
    if (made > 0) {
        const size_t row = (made - 1 + offset) / 2;
        if (2 * row >= offset && row >= firstRow)
            markY = 131 + static_cast<int>(row - firstRow) * rowHeight;
    }
    PaintMainVariantMark(painter, s.mainMark, markY);
}

void TBoardView::PaintMainVariantMark(QPainter& painter, TBoardPaintState::TMainVariantMark mark, int y)
{
    // A grey arrow at the start, an orange disc when the moves made are the
    // main variant, a green arrow otherwise.
    const QRect r(607, y, 16, 16);
    m_Layout.mainVariantMark = {r.left(), r.top(), r.left() + 16, r.top() + 16};
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(Qt::NoPen);
    using TMark = TBoardPaintState::TMainVariantMark;
    if (mark == TMark::EqualsMain) {
        painter.setBrush(QColor(255, 140, 0));
        painter.drawEllipse(r.adjusted(2, 2, -2, -2));
    } else {
        painter.setBrush(mark == TMark::AtStart ? QColor(150, 150, 150) : QColor(0, 160, 0));
        const QPoint arrow[] = {{r.left() + 3, r.top() + 2}, {r.right() - 2, r.center().y()}, {r.left() + 3, r.bottom() - 2}};
        painter.drawPolygon(arrow, 3);
    }
    painter.restore();
}

void TBoardView::PaintState(QPainter& painter, const TBoardPaintState& s)
{
    painter.setRenderHint(QPainter::Antialiasing, true);
    painter.setRenderHint(QPainter::TextAntialiasing, true);
    painter.setFont(NormalFont());

    if (!s.bReady) {
        const QColor blue(173, 216, 230);
        painter.fillRect(rect(), blue);
        painter.setPen(Qt::black);
        painter.drawText(QRect(5, 5, 635, 25), Qt::AlignVCenter | Qt::TextSingleLine,
                         QString::fromStdString(Lang("Inicjalizacja... ", "Initialization... ", "Ініціалізація... ") +
                                                std::to_string(s.nProblemsLoaded) + "..."));
        return;
    }

    m_Layout = TWindowLayout{};
    painter.fillRect(rect(), Qt::white);
    painter.fillRect(QRect(0, 0, 640, 30), Qt::white);
    painter.fillRect(QRect(0, 470, 640, 30), Qt::white);

    PaintTitle(painter, s);
    if (s.bBoard) {
        PaintBoardSquares(painter, s);
        PaintStartStop(painter, s);
        PaintRightColumn(painter, s);
        PaintModeMarks(painter, s);
    }

    // Progress panel and the variation column.
    const QRect panel(55, 470, 555, 32 + s.nPanelExtra);
    m_Layout.progressPanel = {55, 470, 610, 502 + s.nPanelExtra};
    PaintProgressPanel(painter, s, panel);
    PaintStatusLine(painter, s);
    if (onLayoutRecorded)
        onLayoutRecorded();
}

// The title strip: "N. #m", the stipulation control and the description with its links.
void TBoardView::PaintTitle(QPainter& painter, const TBoardPaintState& s)
{
    int titleWidth = 0;
    if (s.nProblem >= 0) {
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
            const int left = (metrics.horizontalAdvance(number) + 22 + titleWidth) / 2;
            const QRect line(left, 0, 640 - left, 30);
            // Too long: the authors' first names become initials before the
            // line is cut.
            const int room = 580 - 2 * left;
            const std::string base = metrics.horizontalAdvance(QString::fromStdString(s.sDescription)) > room
                                         ? AbbreviateAuthors(s.sDescription)
                                         : s.sDescription;
            const QString text = metrics.elidedText(QString::fromStdString(base), Qt::ElideRight, room);
            const int w = metrics.horizontalAdvance(text);
            const int cx = line.left() + line.width() / 2;
            // Plain text in black, links in blue, one after another.
            int x = cx - w / 2;
            for (const TDescriptionSegment& seg : DescriptionSegments(base, text.toStdString())) {
                const QString part = QString::fromStdString(seg.m_sText);
                const int pw = metrics.horizontalAdvance(part);
                painter.setPen(seg.m_sAddress.empty() ? textColour : QColor(Qt::blue));
                painter.drawText(QRect(x, 0, pw + 1, 30), Qt::AlignVCenter | Qt::TextSingleLine, part);
                if (!seg.m_sAddress.empty())
                    m_Layout.descriptionLinks.emplace_back(
                        TRectRecord::MakeRectFromSize(x, 15 - metrics.height() / 2, pw, metrics.height()), seg.m_sAddress);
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
        if (sq == s.nMarkedSquare) {
            // A frame of three pixels, one ring inside the other.
            const QColor colour = s.bMovesMode ? Green : QColor(128, 128, 255);
            TRectRecord ring = m_Layout.squares[static_cast<size_t>(sq)];
            for (int i = 0; i < 3; ++i, ring.DeflateRectByOne())
                FrameRect(painter, ToQRect(ring), colour);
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
        painter.setPen(Qt::black);
        painter.drawRect(QRect(430, 95, 63, 28));
        painter.drawText(QRect(432, 103, 63, 17), Qt::AlignCenter | Qt::TextSingleLine,
                         QString::fromStdString(FormatElapsedTime(s.nElapsedSeconds)));
    } else {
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
    painter.drawEllipse(QRect(563, 96, 25, 25));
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

// What marks the mode: the position-setting frame, palette and help; the moves
// column; the green frame of known settings.
void TBoardView::PaintModeMarks(QPainter& painter, const TBoardPaintState& s)
{
    // Position-setting mode: a dashed frame around the board.
    if (!s.bMovesMode && !s.bSolving) {
        QPen dashed(Qt::black);
        dashed.setStyle(Qt::DashLine);
        painter.setPen(dashed);
        painter.drawRect(QRect(0, 30, 399, 399));
        PaintPositionSettingHelp(painter);
    }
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
void TBoardView::PaintStatusLine(QPainter& painter, const TBoardPaintState& s)
{
    const std::string count = FormatTempRegisterCount(s.nTempRegisterCount);
    painter.setFont(SmallFont());
    painter.setPen(QColor(0, 128, 0));
    const QFontMetrics small(painter.font());
    m_Layout.tempRegisterCount = {1, 492, std::max(2, small.horizontalAdvance(QString::fromStdString(count))),
                                  491 + std::max(2, small.height())};
    painter.drawText(QRect(1, 492, 99, 15), Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(count));
}

void TBoardView::PaintProgressPanel(QPainter& painter, const TBoardPaintState& s, const QRect& panel)
{
    // The panel is white, its texts start at its own corner and its lines
    // count the width and height edges included, as the repaint from the
    // searching threads lays them out.
    painter.fillRect(panel, Qt::white);
    painter.setFont(SmallFont());
    painter.setPen(Qt::black);
    const TProgressSnapshot& p = s.progress;
    const QRect area = panel.adjusted(0, 0, 1, 1);
    m_PassLineRect = {};
    m_ItemRects.assign(p.variation.size(), TRectRecord{});
    m_PaintedVariation = p.bStatusTextMode ? std::vector<TVariationItem>{} : p.variation;
    m_bHeuristicsShown = !p.bStatusTextMode && p.nMask != 0;
    if (p.bStatusTextMode) {
        painter.drawText(panel, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, QString::fromStdString(p.sStatusText));
        return;
    }
    // A solve stopped for every thread shows nothing of its last report:
    // the figures and the line would pass for a search still running.
    if (s.nProblem < 0 || s.bStoppedForAllThreads) {
        m_PaintedVariation.clear();
        return;
    }
    try {
        PaintProgressLines(painter, s, area);
    } catch (...) {
        // The rest of the panel is left undrawn.
    }
}

void TBoardView::PaintProgressLines(QPainter& painter, const TBoardPaintState& s, const QRect& area)
{
    const TProgressSnapshot& p = s.progress;
    const QFontMetrics metrics(painter.font());
    const int W = area.width();
    const int H = area.height();
    const int L = metrics.boundingRect(QStringLiteral("|ILE|")).height() + 1;

    // The found moves head the panel, wrapped as they are drawn; a head of
    // one line is followed on the same line.
    int x = 0;
    int y = 0;
    const QString head = p.sHeadText.empty() ? QString() : QString::fromStdString(p.sHeadText + "... ");
    if (!head.isEmpty()) {
        const QRect measured =
            metrics.boundingRect(QRect(0, 0, W, L), Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, head);
        const int nLines = (L / 2 + measured.height() + 1) / L;
        if (nLines < 2) {
            x = measured.width();
        } else {
            y = measured.height();
        }
        painter.drawText(area, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, head);
        if (H < y + L)
            return;
    }

    // Places a text of one line (the lines of the pass, threads and names)
    // after the last one, on the next line when it does not fit; false when
    // the panel has no room left for it.
    auto place = [&](const QString& text, const QColor& colour, bool bHighlight, TRectRecord* pRect) {
        const int w = metrics.horizontalAdvance(text);
        if (x + w > W) {
            y += L + 1;
            x = 0;
            if (H < y + L)
                return false;
        }
        const QRect r(area.left() + x, area.top() + y, w, metrics.height());
        if (bHighlight)
            painter.fillRect(r, QColor(255, 255, 0));
        painter.setPen(colour);
        painter.drawText(r, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        if (pRect)
            *pRect = TRectRecord::MakeRectFromSize(r.left(), r.top(), r.width(), r.height());
        x += w;
        return true;
    };

    if (!place(QString::fromStdString(FormatPassLine(p.byPass, p.byPassStep, p.nMask, p.bSafeModeForced)), Qt::black,
               m_bPassLineHovered, &m_PassLineRect))
        return;
    const std::string memory = FormatMemoryLine(p.nTempRegElements, p.bCleaning, p.nGlobalRegisterBytes, p.sThreads);
    if (!place(QString::fromStdString(memory), QColor(128, 128, 128), false, nullptr))
        return;
    if (m_bPassLineHovered) {
        x += 5;
        for (const THeuristicLabel& label : p.heuristics) {
            const QColor colour((label.nRgb >> 16) & 0xFF, (label.nRgb >> 8) & 0xFF, label.nRgb & 0xFF);
            if (!place(QString::fromStdString(label.sText), colour, false, nullptr))
                return;
            x += 5;
        }
    }

    // The line of moves: a number before White's moves, each text where it
    // fits, 5 pixels from the one before.
    painter.setPen(Qt::black);
    const int R = std::max(12, metrics.height() + 1);
    auto placeItem = [&](const QString& text, bool bHighlight) -> QRect {
        const int w = metrics.horizontalAdvance(text);
        auto needWidth = [&] { return x == 0 ? w : w + 5; };
        auto needHeight = [&] { return y == 0 ? metrics.height() : metrics.height() + 1; };
        // A text wider than the panel fits no row: it, and every text after
        // it, is left out once the rows run out.
        while (x + needWidth() > W) {
            y += R;
            x = 0;
            if (H - y < needHeight())
                return QRect();
        }
        if (H - y < needHeight())
            return QRect();
        const QRect r(area.left() + x + (x == 0 ? 0 : 5), area.top() + y, needWidth(), needHeight());
        if (bHighlight)
            painter.fillRect(QRect(r.topLeft(), QSize(w, metrics.height())), QColor(255, 255, 0));
        painter.drawText(r, Qt::AlignLeft | Qt::AlignTop | Qt::TextSingleLine, text);
        x += needWidth();
        return QRect(r.topLeft(), QSize(w, metrics.height()));
    };
    for (size_t i = 0; i < p.variation.size(); ++i) {
        const TVariationItem& item = p.variation[i];
        QRect number;
        if ((i & 1) == 0) {
            const int n = s.bShowRemainingPlies ? item.shPly : (item.shDepth + 1) / 2;
            number = placeItem(QString::number(n) + ".", false);
            if (number.isNull())
                return;
        }
        const bool bHovered = static_cast<int>(i) == m_shHoveredItem;
        if (bHovered) {
            DrawPlyMovesPopup(painter, 435, 130, item.pPlyMoves.get());
            painter.setPen(Qt::black);
        }
        const QRect move = placeItem(QString::fromStdString(item.sText), bHovered);
        if (move.isNull())
            return;
        QRect hit = move;
        if (!number.isNull() && number.top() == move.top())
            hit.setLeft(number.left());
        m_ItemRects[i] = TRectRecord::MakeRectFromSize(hit.left(), hit.top(), hit.width(), hit.height());
    }

    // The share of the pass done and the nodes, after the line; a search
    // of Black's defences has no such figures to give.
    if (y + L > H || s.nBlackDefenceThreads != 0)
        return;
    auto placeFigure = [&](const QString& text) {
        const int w = metrics.horizontalAdvance(text);
        int left = x == 0 ? 0 : x + 5;
        if (left + w > W) {
            y += L + 1;
            left = 0;
            if (H < y + L)
                return false;
        }
        painter.setPen(QColor(0, 128, 0));
        painter.drawText(QRect(area.left() + left, area.top() + y, w, metrics.height()),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, text);
        x = left + w;
        return true;
    };
    char figure[32];
    std::snprintf(figure, sizeof figure, "%0.1f%%", static_cast<double>(p.fPercent));
    if (!placeFigure(QString::fromLatin1(figure)))
        return;
    std::snprintf(figure, sizeof figure, "%lld", static_cast<long long>(p.nNodes));
    placeFigure(QString::fromLatin1(figure));
}

void TBoardView::DrawPlyMovesPopup(QPainter& painter, int x, int y, const TPlyMoves* pMoves)
{
    painter.fillRect(QRect(x - 15, y, 185, 333), Qt::white);
    if (pMoves == nullptr)
        return;
    for (const TPopupEntry& entry : PlyMovesPopupEntries(*pMoves)) {
        painter.setPen(QColor((entry.nRgb >> 16) & 0xFF, (entry.nRgb >> 8) & 0xFF, entry.nRgb & 0xFF));
        painter.drawText(QRect(x + 50 * entry.nColumn, y + 15 * entry.nRow, 49, 14),
                         Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, QString::fromStdString(entry.sText));
    }
}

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
    QPen dashed(Qt::black);
    dashed.setStyle(Qt::DashLine);
    painter.setPen(dashed);
    painter.drawRect(box.adjusted(0, 0, -1, -1));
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

int FitFontPixelSize(QFont font, const QRect& area, int flags, const QString& text, int nMinimum)
{
    int size = font.pixelSize();
    for (; size > nMinimum; --size) {
        font.setPixelSize(size);
        if (QFontMetrics(font).boundingRect(area, flags, text).height() <= area.height())
            break;
    }
    return size;
}

TStartStopFace ChooseStartStopFace(const TStartStopInputs& in)
{
    if (in.bBusy)
        return in.bPaused ? TStartStopFace::Paused : TStartStopFace::Stop;
    if (in.bMovesMode && (in.wRemainingPlies & 1) == 0 && !in.bPlay) {
        if (in.wRemainingPlies == 0)
            return TStartStopFace::Greyed;
        return in.bInRegister ? TStartStopFace::InRegister : TStartStopFace::NotInRegister;
    }
    if (!in.bMovesMode)
        return TStartStopFace::Start;
    if (in.bAtStart)
        return in.bRootMate ? TStartStopFace::MateStored : in.bRootSolved ? TStartStopFace::Solved : TStartStopFace::Start;
    return in.bDirectMate && in.bLaterSolved ? TStartStopFace::Solved : TStartStopFace::Start;
}

uint32_t ThreadsControlColour(uint32_t nThreads, uint32_t nLevels, uint32_t nCores, uint32_t nLogical)
{
    uint64_t started = 1;
    for (uint32_t i = 0; i < nLevels && started <= 0xFFFFFFFFu; ++i)
        started *= nThreads;
    if (started > static_cast<uint64_t>(nCores) + nLogical)
        return 0xFF0000;
    if (started > nCores)
        return 0xDB6D22;
    return 0x00FF00;
}

bool TBoardView::HitTestProgressPanel(int x, int y)
{
    const int16_t shWasHovered = m_shHoveredItem;
    const bool bPassWasHovered = m_bPassLineHovered;
    const TRectRecord& panel = m_Layout.progressPanel;
    if (x < panel.left || x >= panel.right || y < panel.top || y > panel.bottom) {
        m_bPassLineHovered = false;
        m_shHoveredItem = -1;
        if (shWasHovered != -1 || bPassWasHovered)
            update();
        return false;
    }
    if (m_PassLineRect.RectContainsPoint(x, y)) {
        m_shHoveredItem = -1;
        if (m_bHeuristicsShown)
            m_bPassLineHovered = true;
        if (shWasHovered != -1 || bPassWasHovered != m_bPassLineHovered)
            update();
        return false;
    }
    m_bPassLineHovered = false;
    m_shHoveredItem = -1;
    for (size_t i = 0; i < m_ItemRects.size(); ++i) {
        if (m_ItemRects[i].RectContainsPoint(x, y)) {
            m_shHoveredItem = static_cast<int16_t>(i);
            break;
        }
    }
    if (m_shHoveredItem != shWasHovered || bPassWasHovered)
        update();
    return true;
}

} // namespace ui
