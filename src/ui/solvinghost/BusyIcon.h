#pragma once
#include <cstdint>
#include <functional>

#include <QIcon>
#include <QObject>
#include <QTimer>

class QSystemTrayIcon;
class QWidget;

namespace ui {

// The window's icons while solving threads work: from the first busy thread
// on the busy icon with its small icon cycling through eight frames every
// 100 ms; after the last, the paused icons while a pause of all workers is
// in force, otherwise the normal ones.  The tray icon, while there is one,
// shows the same small icon.  GUI thread only.
class TBusyIcon : public QObject {
public:
    TBusyIcon(QWidget& window, std::function<QSystemTrayIcon*()> tray);

    // 1: the first thread became busy; 0: the last ended; 255: the last
    // ended while a pause of all workers holds.
    void Set(uint8_t byState);
    bool IsAnimating() const { return m_Timer.isActive(); }
    unsigned Frame() const { return m_nFrame; }

private:
    void Show(const QIcon& small, const QIcon& large);
    void NextFrame();

    QWidget& m_Window;
    std::function<QSystemTrayIcon*()> m_Tray;
    QTimer m_Timer;
    unsigned m_nFrame = 0;
    QIcon m_Large;
};

} // namespace ui
