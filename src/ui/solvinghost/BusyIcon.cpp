#include "ui/solvinghost/BusyIcon.h"

#include <QPainter>
#include <QPixmap>
#include <QSystemTrayIcon>
#include <QWidget>

namespace ui {

namespace {

enum class TIconKind { Normal, Busy, Paused, Frame };

// The icons are drawn, not read from files: a board square, a ring for the
// busy states (one segment lit per animation frame), two bars for a pause.
QIcon DrawIcon(TIconKind kind, int size, unsigned frame = 0)
{
    QPixmap pixmap(size, size);
    pixmap.fill(Qt::transparent);
    QPainter p(&pixmap);
    p.setRenderHint(QPainter::Antialiasing);
    const QRectF box(1, 1, size - 2, size - 2);
    const int half = size / 2;
    p.fillRect(0, 0, half, half, QColor(0xF0, 0xD9, 0xB5));
    p.fillRect(half, half, size - half, size - half, QColor(0xF0, 0xD9, 0xB5));
    p.fillRect(half, 0, size - half, half, QColor(0xB5, 0x88, 0x63));
    p.fillRect(0, half, half, size - half, QColor(0xB5, 0x88, 0x63));
    switch (kind) {
    case TIconKind::Normal:
        break;
    case TIconKind::Busy:
    case TIconKind::Frame:
        p.setPen(QPen(QColor(0x30, 0x30, 0x30), size / 8.0));
        p.drawEllipse(box.adjusted(size / 6.0, size / 6.0, -size / 6.0, -size / 6.0));
        if (kind == TIconKind::Frame) {
            p.setPen(QPen(QColor(0xE0, 0x20, 0x20), size / 6.0));
            p.drawArc(box.adjusted(size / 6.0, size / 6.0, -size / 6.0, -size / 6.0),
                      static_cast<int>(90 - 45 * (frame % 8)) * 16, -45 * 16);
        }
        break;
    case TIconKind::Paused:
        p.fillRect(QRectF(size * 0.28, size * 0.2, size * 0.15, size * 0.6), QColor(0x30, 0x30, 0x30));
        p.fillRect(QRectF(size * 0.57, size * 0.2, size * 0.15, size * 0.6), QColor(0x30, 0x30, 0x30));
        break;
    }
    return QIcon(pixmap);
}

} // namespace

TBusyIcon::TBusyIcon(QWidget& window, std::function<QSystemTrayIcon*()> tray)
    : m_Window(window), m_Tray(std::move(tray))
{
    m_Timer.setInterval(100);
    connect(&m_Timer, &QTimer::timeout, this, [this] { NextFrame(); });
}

void TBusyIcon::Set(uint8_t byState)
{
    if (byState == 1) {
        m_Large = DrawIcon(TIconKind::Busy, 32);
        if (!m_Timer.isActive()) {
            m_Timer.start();
            NextFrame();
        }
        return;
    }
    m_Timer.stop();
    if (byState == 255) {
        m_Large = DrawIcon(TIconKind::Paused, 32);
        Show(DrawIcon(TIconKind::Frame, 16, 1), m_Large);
    } else {
        m_Large = DrawIcon(TIconKind::Normal, 32);
        Show(DrawIcon(TIconKind::Normal, 16), m_Large);
    }
}

void TBusyIcon::Show(const QIcon& small, const QIcon& large)
{
    QIcon icon;
    for (const QSize size : {QSize(16, 16), QSize(32, 32)})
        icon.addPixmap((size.width() == 16 ? small : large).pixmap(size));
    m_Window.setWindowIcon(icon);
    if (QSystemTrayIcon* pTray = m_Tray ? m_Tray() : nullptr)
        pTray->setIcon(small);
}

void TBusyIcon::NextFrame()
{
    Show(DrawIcon(TIconKind::Frame, 16, m_nFrame % 8), m_Large);
    ++m_nFrame;
}

} // namespace ui
