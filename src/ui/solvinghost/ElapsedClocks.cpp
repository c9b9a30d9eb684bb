#include "ui/solvinghost/ElapsedClocks.h"

#include "ui/services/GuiDispatcher.h"

#include <QPointer>
#include <QTimer>

namespace ui {

TElapsedClocks::TElapsedClocks(QObject* parent)
    : QObject(parent)
{
}

TElapsedClocks::~TElapsedClocks() = default;

void TElapsedClocks::SetElapsedTimer(int32_t nProblem, bool bOn)
{
    {
        // What was asked last counts, on every thread, before the timer
        // itself follows on the GUI thread.
        std::lock_guard lock(m_mtx);
        if (bOn)
            m_Running.insert(nProblem);
        else
            m_Running.erase(nProblem);
    }
    if (IsGuiThread()) {
        SetTimerOnGui(nProblem, bOn);
        return;
    }
    QPointer<TElapsedClocks> self(this);
    PostToGui([self, nProblem, bOn] {
        if (self)
            self->SetTimerOnGui(nProblem, bOn);
    });
}

void TElapsedClocks::SetTimerOnGui(int32_t nProblem, bool bOn)
{
    if (!bOn) {
        m_Timers.erase(nProblem);
        return;
    }
    auto& timer = m_Timers[nProblem];
    if (!timer) {
        timer = std::make_unique<QTimer>();
        timer->setInterval(1000);
        connect(timer.get(), &QTimer::timeout, this, [this, nProblem] { Tick(nProblem); });
    }
    timer->start();
}

void TElapsedClocks::ClearElapsedTimeEntry(int32_t nProblem)
{
    std::lock_guard lock(m_mtx);
    m_Seconds[nProblem] = 0;
}

int32_t TElapsedClocks::Seconds(int32_t nProblem) const
{
    std::lock_guard lock(m_mtx);
    auto it = m_Seconds.find(nProblem);
    return it == m_Seconds.end() ? 0 : it->second;
}

bool TElapsedClocks::IsRunning(int32_t nProblem) const
{
    std::lock_guard lock(m_mtx);
    return m_Running.count(nProblem) != 0;
}

void TElapsedClocks::Tick(int32_t nProblem)
{
    {
        std::lock_guard lock(m_mtx);
        ++m_Seconds[nProblem];
    }
    if (onTick)
        onTick(nProblem);
}

} // namespace ui
