// The board view's status line and progress panel: the progress lines, the
// ply moves popup, the threads control and the panel's hit test.

#include "ui/boardview/BoardViewPainting.h"

namespace ui {

void TBoardView::PaintStatusLine(QPainter& painter, const TBoardPaintState& s)
{
    if (!s.bTempRegisterCountShown)
        return;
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
