#pragma once

// What the board view's painting files share: the colours, the piece and
// arrow drawing, the frames, the fonts and the START face's marks.

#include "ui/boardview/BoardView.h"

#include "board/node/PieceCodes.h"
#include "problems/TextUtilities.h"
#include "settings/Options.h"
#include "ui/helpers/DescriptionLine.h"
#include "ui/services/DisplayTexts.h"
#include "ui/window/MainWindow.h"
#include "ui/helpers/ToolTips.h"
#include "ui/services/UiText.h"

#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <QTimer>
#include <QToolTip>

#include <cstdio>
#include <exception>

namespace ui {

// Where a START face puts its word and the register's marks.
struct TStartStopMarks {
    int nBooks = 0;            // 1 a book, 3 a pile
    bool bExclamation = false; // the red mark
    TRectRecord text, books, exclamation;
};

const QColor LightSquare(240, 217, 181);
const QColor DarkSquare(181, 136, 99);
const QColor PanelColour(195, 227, 235);
const QColor Green(34, 204, 34);

inline QRect ToQRect(const TRectRecord& r)
{
    return QRect(QPoint(r.left, r.top), QPoint(r.right, r.bottom));
}

inline void DrawArrow(QPainter& painter, const QRect& r, bool bLeft)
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
inline void FrameRect(QPainter& painter, const QRect& r, const QColor& colour)
{
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

// A tab: framed at its top and sides, open at the bottom towards the
// column it belongs to.
inline void FrameTab(QPainter& painter, const QRect& r, const QColor& colour)
{
    painter.fillRect(QRect(r.left(), r.top(), r.width(), 1), colour);
    painter.fillRect(QRect(r.left(), r.top(), 1, r.height()), colour);
    painter.fillRect(QRect(r.right(), r.top(), 1, r.height()), colour);
}

// A dashed frame of two colours: the dash length fits the perimeter (16, or
// 15 or 17 where they divide it better), and the second colour's dashes
// fill the first one's gaps.  r: left, top and the exclusive right and
// bottom edges.
void DrawDashedFrame(QPainter& painter, const QRect& r);
// The rectangle's perimeter walked clockwise from its top-left corner, in
// segments of firstDash, then dash, dash, ... pixels; the first, third, ...
// segments are drawn two pixels wide (inwards) in the painter's pen colour.
void DrawDashedPerimeter(QPainter& painter, const QRect& r, int dash, int firstDash);

inline QFont NormalFont()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(14);
    return font;
}

inline QFont SmallFont()
{
    QFont font("DejaVu Sans");
    font.setPixelSize(11);
    return font;
}

inline TStartStopMarks StartStopMarks(TStartStopFace face)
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

// BoardView.cpp
void DrawPiece(QPainter& painter, const QRect& square, uint8_t code, int nPixelSize = 42);

} // namespace ui
