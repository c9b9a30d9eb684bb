// The board view: its geometry, its mouse events and tooltips, and the paint
// event that runs the painting steps.

#include "ui/boardview/BoardViewPainting.h"

#include <algorithm>

namespace ui {

void DrawPiece(QPainter& painter, const QRect& square, uint8_t code, int nPixelSize)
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
    font.setPixelSize(nPixelSize);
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

TBoardView::TBoardView(QWidget* parent)
    : QWidget(parent)
{
    setFixedSize(ClientWidth, ClientHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
    setMouseTracking(true);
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
    // Only a list the last paint drew has cells to hit; the geometry kept
    // from an earlier one is no list on the screen.
    if (!c.bListShown || c.total == 0 || x < 440 || x >= 600 || y < 130 || y >= 130 + 21 * c.rowHeight)
        return -1;
    const size_t cell = (static_cast<size_t>(y - 130) / static_cast<size_t>(c.rowHeight) + c.firstRow) * 2 +
                        static_cast<size_t>(x - 440) / 80;
    if (cell < c.offset || cell - c.offset >= c.total)
        return -1;
    return static_cast<int>(cell - c.offset);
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
        {&l.mainVariantMark, TToolTipArea::MainVariantMark},
    };
    for (const auto& mark : l.variantMarks)
        if (mark.first.RectContainsPoint(x, y))
            return Lang("Prawy przycisk: menu z wariantami i odgałęzieniami",
                        "Right click to display context menu with variants/branches",
                        "Права кнопка: меню з варіантами та відгалуженнями");
    // A move made shows its comment, or what the buttons do on it; once a
    // move is made the taken-back moves after it show nothing, while at the
    // start every move of the line explains the buttons.
    // The tip belongs to the move's text cell, from its bubble when it has
    // one, short of the cell's last 15 pixels.
    const TMovesColumn& column = m_MovesColumn;
    int cell = -1;
    if (column.bListShown && y >= 130 && y < 130 + 21 * column.rowHeight) {
        const size_t row = static_cast<size_t>(y - 130) / static_cast<size_t>(column.rowHeight) + column.firstRow;
        for (size_t c = 0; c < 2; ++c) {
            const size_t at = 2 * row + c;
            if (at < column.offset || at - column.offset >= column.total)
                continue;
            const int left = MoveCellLeft(s, at - column.offset);
            if (x >= left && x < std::max(left + 15, 475 + static_cast<int>(c) * 80 + 75 - 15))
                cell = static_cast<int>(at - column.offset);
        }
    }
    // The main-variant mark stands over the end of the second column's cells.
    if (cell >= 0 && !l.mainVariantMark.RectContainsPoint(x, y)) {
        const size_t k = static_cast<size_t>(cell);
        if (k < s.movesMadeComments.size() && !s.movesMadeComments[k].empty())
            return s.movesMadeComments[k];
        if (k >= s.movesMade.size() && !s.movesMade.empty())
            return std::string();
        return Lang("Naciśnij prawy przycisk myszy, aby dodać komentarz do ruchu (dostępne tylko, jeśli ruch jest już "
                    "częścią wariantu). Naciśnij lewy przycisk myszy, aby wykonać ten ruch na szachownicy.",
                    "Press the right mouse button to add a comment to the move (available only if the move is "
                    "already a part of a variant). Press the left mouse button to make this move on the chessboard.",
                    "Натисніть праву кнопку миші, щоб додати коментар до ходу (доступно лише, якщо хід уже є "
                    "частиною варіанту). Натисніть ліву кнопку миші, щоб зробити цей хід на шахівниці.");
    }
    TToolTipState state;
    state.bBusy = s.bSolving || s.bRegressionTest;
    // While a search runs the displayed board is the search's: no move to
    // take back or to make again.
    state.bMovesMade = !state.bBusy && !s.bAtStart;
    state.bRedoAvailable = !state.bBusy && s.bRedo;
    state.bModified = s.bModified;
    state.nThreads = s.nProblemThreads;
    state.tags = s.tags;
    state.nLanguage = LanguageId.load();
    for (const auto& [pRect, area] : areas) {
        if (!pRect->RectContainsPoint(x, y))
            continue;
        return ToolTipText(ToolTipFor(area, state));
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
    if (HitTestProgressPanel(pos.x(), pos.y()))
        return;
    if (onMove)
        onMove(pos);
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

void TBoardView::mouseDoubleClickEvent(QMouseEvent*)
{
    // The second press of a double click starts nothing: the first press
    // and its release have done what the click does.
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

} // namespace ui
