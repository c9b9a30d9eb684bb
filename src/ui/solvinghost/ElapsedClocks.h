#pragma once
#include <QObject>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <set>

class QTimer;

// The elapsed-time clocks of the problems being solved: one second timer of
// its own per problem, so that no clock can replace another timer of the
// window.  The seconds stay after a solve ends, so the last value remains.
namespace ui {

class TElapsedClocks : public QObject {
    Q_OBJECT
public:
    explicit TElapsedClocks(QObject* parent = nullptr);
    ~TElapsedClocks() override;

    // Starts or stops the problem's clock; any thread (the timer itself is
    // handled on the GUI thread).
    void SetElapsedTimer(int32_t nProblem, bool bOn);
    // Sets the problem's seconds to 0.
    void ClearElapsedTimeEntry(int32_t nProblem);
    int32_t Seconds(int32_t nProblem) const;
    // Whether the problem's clock was last asked to run; any thread.
    bool IsRunning(int32_t nProblem) const;
    // One tick of the problem's clock (the timer calls it every second).
    void Tick(int32_t nProblem);

    // Called on the GUI thread after each tick.
    std::function<void(int32_t nProblem)> onTick;

private:
    void SetTimerOnGui(int32_t nProblem, bool bOn);

    mutable std::mutex m_mtx;
    std::map<int32_t, int32_t> m_Seconds;
    std::set<int32_t> m_Running; // the clocks asked to run
    std::map<int32_t, std::unique_ptr<QTimer>> m_Timers; // GUI thread only
};

} // namespace ui
