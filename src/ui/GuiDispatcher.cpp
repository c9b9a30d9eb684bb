#include "ui/GuiDispatcher.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QPointer>
#include <QThread>

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>

namespace ui {
namespace {
std::atomic<QThread*> g_pGuiThread{nullptr};
}

void InitGuiDispatcher()
{
    g_pGuiThread.store(QThread::currentThread());
}

bool IsGuiThread()
{
    QThread* gui = g_pGuiThread.load();
    return gui != nullptr && gui == QThread::currentThread();
}

void PostToGui(std::function<void()> fn)
{
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return;
    QMetaObject::invokeMethod(app, std::move(fn), Qt::QueuedConnection);
}

bool CallOnGui(const std::function<void()>& fn)
{
    if (IsGuiThread()) {
        fn();
        return true;
    }
    QCoreApplication* app = QCoreApplication::instance();
    if (app == nullptr)
        return false;
    struct TDone {
        std::mutex mtx;
        std::condition_variable cv;
        bool bDone = false;
        bool bRan = false;
    };
    auto done = std::make_shared<TDone>();
    // The guard object lives on the GUI thread; when the application is
    // destroyed before the call runs, the lambda is destroyed unrun and the
    // waiter is released by the guard's destructor.
    struct TRelease {
        std::shared_ptr<TDone> state;
        ~TRelease()
        {
            std::lock_guard lock(state->mtx);
            state->bDone = true;
            state->cv.notify_all();
        }
    };
    auto release = std::shared_ptr<TRelease>(new TRelease{done});
    QMetaObject::invokeMethod(
        app,
        [release, &fn]() {
            fn();
            std::lock_guard lock(release->state->mtx);
            release->state->bRan = true;
        },
        Qt::QueuedConnection);
    release.reset();
    std::unique_lock lock(done->mtx);
    done->cv.wait(lock, [&] { return done->bDone; });
    return done->bRan;
}

} // namespace ui
