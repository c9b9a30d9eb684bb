#include "platform/Thread.h"

#include <algorithm>
#include <atomic>
#include <climits>
#include <mutex>
#include <new>

#include <ctime>
#include <pthread.h>
#include <unistd.h>

#include "platform/Scheduling.h"

namespace platform {

namespace detail {

uint32_t ReadKernelThreadId()
{
    return static_cast<uint32_t>(gettid());
}

enum : uint8_t { GATE_CLOSED = 0, GATE_OPEN = 1, GATE_CANCELLED = 2 };
constexpr int kNoPriority = INT_MIN;

struct TThreadShared {
    TWaitState m_ended;
    std::function<void()> m_proc;
    std::atomic<uint32_t> m_nId{0};
    std::atomic<int> m_nPriority{kNoPriority};
    std::atomic<uint8_t> m_nGate{GATE_OPEN};
    // Several threads may wait for one thread and join it; the system's
    // thread is joined or detached exactly once.
    std::mutex m_joinLock;
    bool m_bJoined = false;
};

} // namespace detail

namespace {

static_assert(sizeof(pthread_t) <= sizeof(uint64_t));

std::atomic<uint64_t> g_nEndedThreads{0};
std::atomic<uint64_t> g_nEndedRunningNs{0};
std::atomic<uint64_t> g_nEndedWorkingNs{0};
std::atomic<uint64_t> g_nEndedTasks{0};
std::atomic<uint64_t> g_nEndedTaskRunningNs{0};
std::atomic<uint64_t> g_nEndedTaskWorkingNs{0};

uint64_t ReadClockNs(clockid_t clock)
{
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<uint64_t>(t.tv_sec) * 1000000000u + static_cast<uint64_t>(t.tv_nsec);
}

// Runs the procedure and adds its running and processor time to the sums.
void RunTimed(const std::function<void()>& proc)
{
    const uint64_t nStart = ReadClockNs(CLOCK_MONOTONIC), nStartCpu = ReadClockNs(CLOCK_THREAD_CPUTIME_ID);
    proc();
    g_nEndedRunningNs.fetch_add(ReadClockNs(CLOCK_MONOTONIC) - nStart);
    g_nEndedWorkingNs.fetch_add(ReadClockNs(CLOCK_THREAD_CPUTIME_ID) - nStartCpu);
    g_nEndedThreads.fetch_add(1);
}

void* ThreadMain(void* pArg) noexcept
{
    // The thread holds the shared state itself, so the handle may go first.
    std::shared_ptr<detail::TThreadShared> pShared(std::move(*static_cast<std::shared_ptr<detail::TThreadShared>*>(pArg)));
    delete static_cast<std::shared_ptr<detail::TThreadShared>*>(pArg);

    const uint32_t nId = GetCurrentThreadId();
    pShared->m_nId.store(nId);
    pShared->m_nId.notify_all();
    // A priority set before the id was known is applied here; one set after
    // is applied by the setter.  Both may happen; they agree.
    const int nPriority = pShared->m_nPriority.load();
    if (nPriority != detail::kNoPriority)
        SetThreadPriorityById(nId, nPriority);

    uint8_t nGate = pShared->m_nGate.load();
    while (nGate == detail::GATE_CLOSED) {
        pShared->m_nGate.wait(nGate);
        nGate = pShared->m_nGate.load();
    }
    if (nGate == detail::GATE_OPEN)
        RunTimed(pShared->m_proc);
    pShared->m_proc = nullptr;
    detail::SetWaitState(pShared->m_ended);
    return nullptr;
}

pthread_t ToPthread(uint64_t h)
{
    pthread_t t{};
    std::copy_n(reinterpret_cast<const unsigned char*>(&h), sizeof(t), reinterpret_cast<unsigned char*>(&t));
    return t;
}

uint64_t FromPthread(pthread_t t)
{
    uint64_t h = 0;
    std::copy_n(reinterpret_cast<const unsigned char*>(&t), sizeof(t), reinterpret_cast<unsigned char*>(&h));
    return h;
}

} // namespace

TThreadTimes ReadEndedThreadTimes()
{
    TThreadTimes times;
    times.m_nThreads = g_nEndedThreads.load();
    times.m_nRunningNs = g_nEndedRunningNs.load();
    times.m_nWorkingNs = g_nEndedWorkingNs.load();
    times.m_nTasks = g_nEndedTasks.load();
    times.m_nTaskRunningNs = g_nEndedTaskRunningNs.load();
    times.m_nTaskWorkingNs = g_nEndedTaskWorkingNs.load();
    return times;
}

TTimedTask::TTimedTask()
    : m_nStartNs(ReadClockNs(CLOCK_MONOTONIC)), m_nStartCpuNs(ReadClockNs(CLOCK_THREAD_CPUTIME_ID))
{
}

TTimedTask::~TTimedTask()
{
    g_nEndedTaskRunningNs.fetch_add(ReadClockNs(CLOCK_MONOTONIC) - m_nStartNs);
    g_nEndedTaskWorkingNs.fetch_add(ReadClockNs(CLOCK_THREAD_CPUTIME_ID) - m_nStartCpuNs);
    g_nEndedTasks.fetch_add(1);
}

TThread::TThread() = default;

TThread::~TThread()
{
    Close();
}

TThread::TThread(TThread&& other) noexcept
    : TWaitable(other), m_pShared(std::move(other.m_pShared)), m_hThread(other.m_hThread)
{
    other.m_pWaitState = nullptr;
    other.m_hThread = 0;
}

TThread& TThread::operator=(TThread&& other) noexcept
{
    if (this != &other) {
        Close();
        m_pWaitState = other.m_pWaitState;
        m_pShared = std::move(other.m_pShared);
        m_hThread = other.m_hThread;
        other.m_pWaitState = nullptr;
        other.m_hThread = 0;
    }
    return *this;
}

bool TThread::Start(std::function<void()> proc, size_t nStackSize, bool bSuspended)
{
    Close();
    std::shared_ptr<detail::TThreadShared> pShared;
    std::shared_ptr<detail::TThreadShared>* pArg = nullptr;
    try {
        pShared = std::make_shared<detail::TThreadShared>();
        pShared->m_proc = std::move(proc);
        pArg = new std::shared_ptr<detail::TThreadShared>(pShared);
    } catch (const std::bad_alloc&) {
        return false;
    }
    pShared->m_ended.m_bManualReset = true;
    pShared->m_nGate.store(bSuspended ? detail::GATE_CLOSED : detail::GATE_OPEN);

    pthread_attr_t attr;
    if (pthread_attr_init(&attr) != 0) {
        delete pArg;
        return false;
    }
    bool bOk = true;
    if (nStackSize != 0) {
        const size_t nPage = static_cast<size_t>(sysconf(_SC_PAGESIZE));
        size_t nSize = std::max<size_t>(nStackSize, PTHREAD_STACK_MIN);
        nSize = (nSize + nPage - 1) / nPage * nPage;
        bOk = pthread_attr_setstacksize(&attr, nSize) == 0;
    }
    pthread_t thread{};
    bOk = bOk && pthread_create(&thread, &attr, ThreadMain, pArg) == 0;
    pthread_attr_destroy(&attr);
    if (!bOk) {
        delete pArg;
        return false;
    }
    m_pShared = std::move(pShared);
    m_pWaitState = &m_pShared->m_ended;
    m_hThread = FromPthread(thread);
    return true;
}

void TThread::Resume()
{
    if (!m_pShared)
        return;
    // Once the gate opens the thread may end and free this object (a thread
    // that owns its own record): nothing of it is read after that.
    const std::shared_ptr<detail::TThreadShared> pShared = m_pShared;
    uint8_t nClosed = detail::GATE_CLOSED;
    if (pShared->m_nGate.compare_exchange_strong(nClosed, detail::GATE_OPEN))
        pShared->m_nGate.notify_all();
}

bool TThread::HasEnded()
{
    return Join(0);
}

bool TThread::Join(uint32_t nTimeoutMs)
{
    if (!m_pShared)
        return false;
    if (!Wait(nTimeoutMs))
        return false;
    std::lock_guard<std::mutex> lock(m_pShared->m_joinLock);
    if (!m_pShared->m_bJoined) {
        // The procedure has returned; only the thread's last steps remain.
        pthread_join(ToPthread(m_hThread), nullptr);
        m_pShared->m_bJoined = true;
    }
    return true;
}

void TThread::Close()
{
    if (!m_pShared)
        return;
    uint8_t nClosed = detail::GATE_CLOSED;
    if (m_pShared->m_nGate.compare_exchange_strong(nClosed, detail::GATE_CANCELLED))
        m_pShared->m_nGate.notify_all();
    {
        std::lock_guard<std::mutex> lock(m_pShared->m_joinLock);
        if (!m_pShared->m_bJoined)
            pthread_detach(ToPthread(m_hThread));
        m_pShared->m_bJoined = true;
    }
    m_pShared.reset();
    m_pWaitState = nullptr;
    m_hThread = 0;
}

uint32_t TThread::GetId() const
{
    if (!m_pShared)
        return 0;
    uint32_t nId = m_pShared->m_nId.load();
    while (nId == 0) {
        m_pShared->m_nId.wait(0);
        nId = m_pShared->m_nId.load();
    }
    return nId;
}

bool TThread::SetPriority(int nThreadPriority)
{
    if (!m_pShared)
        return false;
    m_pShared->m_nPriority.store(nThreadPriority);
    const uint32_t nId = m_pShared->m_nId.load();
    if (nId == 0)
        return true; // the thread applies it when it starts
    // An ended thread's id may already belong to another thread.
    if (Wait(0))
        return false;
    return SetThreadPriorityById(nId, nThreadPriority);
}

int TThread::GetPriority() const
{
    const int nPriority = m_pShared ? m_pShared->m_nPriority.load() : detail::kNoPriority;
    return nPriority == detail::kNoPriority ? THREAD_PRIORITY_NORMAL : nPriority;
}

} // namespace platform
