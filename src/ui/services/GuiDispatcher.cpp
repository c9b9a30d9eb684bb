#include "ui/services/GuiDispatcher.h"

#include <QCoreApplication>
#include <QSocketNotifier>
#include <QThread>

#include <sys/eventfd.h>
#include <unistd.h>

#include <atomic>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>

namespace ui {
namespace {

// The work queued for the GUI thread lives in a queue of our own under a
// mutex; an eventfd wakes the GUI thread, whose socket notifier drains it.
// No Qt object is created or touched on the posting thread.
struct TGuiQueue {
    std::mutex mtx;
    std::deque<std::function<void()>> work;
    int fd = -1;
    QSocketNotifier* pNotifier = nullptr; // GUI thread only
};

TGuiQueue& Queue()
{
    static TGuiQueue queue;
    return queue;
}

std::atomic<QThread*> g_pGuiThread{nullptr};

void Drain()
{
    TGuiQueue& q = Queue();
    uint64_t count = 0;
    [[maybe_unused]] const ssize_t n = ::read(q.fd, &count, sizeof count);
    for (;;) {
        std::deque<std::function<void()>> batch;
        {
            std::lock_guard lock(q.mtx);
            batch.swap(q.work);
        }
        if (batch.empty())
            return;
        for (auto& fn : batch)
            fn();
    }
}

} // namespace

void InitGuiDispatcher()
{
    g_pGuiThread.store(QThread::currentThread());
    TGuiQueue& q = Queue();
    std::lock_guard lock(q.mtx);
    if (q.fd < 0)
        q.fd = ::eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (q.pNotifier == nullptr && q.fd >= 0 && QCoreApplication::instance() != nullptr) {
        q.pNotifier = new QSocketNotifier(q.fd, QSocketNotifier::Read, QCoreApplication::instance());
        QObject::connect(q.pNotifier, &QSocketNotifier::activated, [] { Drain(); });
        QObject::connect(q.pNotifier, &QObject::destroyed, [] { Queue().pNotifier = nullptr; });
    }
}

bool IsGuiThread()
{
    QThread* gui = g_pGuiThread.load();
    return gui != nullptr && gui == QThread::currentThread();
}

void PostToGui(std::function<void()> fn)
{
    TGuiQueue& q = Queue();
    {
        std::lock_guard lock(q.mtx);
        if (q.fd < 0)
            return; // no window: nothing to hand over to
        q.work.push_back(std::move(fn));
    }
    const uint64_t one = 1;
    [[maybe_unused]] const ssize_t n = ::write(q.fd, &one, sizeof one);
}

bool CallOnGui(const std::function<void()>& fn)
{
    if (IsGuiThread()) {
        fn();
        return true;
    }
    if (QCoreApplication::instance() == nullptr || g_pGuiThread.load() == nullptr)
        return false;
    struct TDone {
        std::mutex mtx;
        std::condition_variable cv;
        bool bDone = false;
    };
    auto done = std::make_shared<TDone>();
    PostToGui([done, &fn] {
        fn();
        std::lock_guard lock(done->mtx);
        done->bDone = true;
        done->cv.notify_all();
    });
    std::unique_lock lock(done->mtx);
    done->cv.wait(lock, [&] { return done->bDone; });
    return true;
}

} // namespace ui
