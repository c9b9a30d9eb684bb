// The board view's palette and moves column: the list of the line's moves,
// its geometry and the main variant's mark.

#include "ui/boardview/BoardViewPainting.h"

namespace ui {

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

bool MoveCellHasComment(const TBoardPaintState& s, size_t nHalfMove)
{
    return nHalfMove < s.movesMadeComments.size() && !s.movesMadeComments[nHalfMove].empty();
}

int MoveCellLeft(const TBoardPaintState& s, size_t nHalfMove)
{
    return 475 + static_cast<int>(nHalfMove % 2) * 80 - (MoveCellHasComment(s, nHalfMove) ? 18 : 0);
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
    // The row shown first counts from the start again; the rest of the list's
    // geometry stays that of the last paint that drew a list.
    m_MovesColumn.firstRow = 0;
    m_MovesColumn.bListShown = false;
    m_Layout.mainVariantMark = {};
    m_Layout.variantMarks.clear();
    // While a main solve runs, of this problem or another, the column shows
    // neither the line nor the details.
    if (s.bSolving || s.bMainSolveActive)
        return;
    if (s.bDetails) {
        // 21 cells a column, two columns.
        QFont font("DejaVu Sans");
        font.setPixelSize(11);
        painter.setFont(font);
        // One cell for every move, however many the position has.
        for (size_t k = 0; k < s.details.size(); ++k) {
            const int column = static_cast<int>(k / 21), row = static_cast<int>(k % 21);
            const QRect cell(440 + 96 * column, 130 + 16 * row, 96, 16);
            m_Layout.detailCells.push_back({TRectRecord{cell.left(), cell.top(), cell.left() + 95, cell.top() + 15},
                                            {s.details[k].byFrom, s.details[k].byTo, s.details[k].byPromotion}});
            // The move and its value in the value's colour.
            const uint32_t rgb = s.details[k].nRgb;
            painter.setPen(QColor((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF));
            painter.drawText(cell, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             QString::fromStdString(s.details[k].sMove + " " + s.details[k].sValue));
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
    int markY = 131;
    // Outside moves mode the column lists nothing, for it holds the
    // position-setting help; at the start nothing is listed either, unless
    // the variants part at once.  The main variant's mark stays.
    if (!s.bMovesMode || (made + s.movesRedo.size() == 0 && s.variantMarkCells.empty())) {
        PaintMainVariantMark(painter, s.mainMark, markY);
        return;
    }
    // The first side's half-moves fill the first column, whichever side that is.
    const size_t offset = 0;
    const TMovesListGeometry g = ComputeMovesListGeometry(offset, made, s.movesRedo.size());
    const int rowHeight = g.rowHeight;
    const size_t firstRow = g.firstRow;
    const size_t total = made + g.redoShown;
    m_MovesColumn = {rowHeight, firstRow, offset, total, g.redoShown, true};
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
        if (cell % 2 == 0)
            painter.drawText(QRect(440, y, 30, rowHeight), Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine,
                             QString::number(row + 1) + ".");
        const QRect textRect(x, y, 75, rowHeight);
        painter.drawText(textRect, Qt::AlignVCenter | Qt::AlignLeft | Qt::TextSingleLine, label);
        // A commented move gets a speech bubble, 18 x 15, in the 18 pixels
        // before its text, at the top of its row; the cell then begins there.
        if (MoveCellHasComment(s, i)) {
            const QRect bubble(textRect.left() - 18, y, 18, 15);
            painter.save();
            painter.setRenderHint(QPainter::Antialiasing);
            painter.setPen(QColor(90, 90, 90));
            painter.setBrush(QColor(255, 255, 210));
            painter.drawRoundedRect(bubble.adjusted(1, 1, -2, -5), 3, 3);
            const QPoint tail[] = {{bubble.left() + 4, bubble.top() + 9},
                                   {bubble.left() + 4, bubble.top() + 14},
                                   {bubble.left() + 9, bubble.top() + 9}};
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
        // Left of its cell, whose left edge a comment's bubble has moved; the
        // mark reaches down to the cell's bottom row of pixels.
        const int x = MoveCellLeft(s, i) - 14;
        const TRectRecord r{x, y + 2, x + 13, y + rowHeight - 1};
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
    m_Layout.mainVariantMark = TRectRecord::MakeRectFromSize(r.left(), r.top(), r.width(), r.height());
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

} // namespace ui
