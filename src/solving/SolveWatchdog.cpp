#include "solving/SolveWatchdog.h"

#include <chrono>
#include <deque>

#include "board/texts/Fen.h"
#include "platform/Ticks.h"
#include "problems/ChessProblem.h"

std::atomic<uint32_t> g_nSolveTimeLimitSec{NO_SOLVE_TIME_LIMIT};
std::atomic<uint64_t> g_nHeuristicsDialogMs{0};

uint64_t SolveTimeLimitMs()
{
    const uint32_t nSec = g_nSolveTimeLimitSec.load();
    if (nSec == NO_SOLVE_TIME_LIMIT)
        return UINT64_MAX;
    return static_cast<uint64_t>(nSec) * 1000 + g_nHeuristicsDialogMs.load();
}

bool IsSolveTimeLimitPassed(const TChessProblem& problem, uint64_t elapsedMs)
{
    const bool bPausedForAll = problem.m_nCommand.load() == CMD_PAUSE && problem.m_shSelector.load() == ALL_WORKERS;
    return elapsedMs > SolveTimeLimitMs() && !problem.m_bNoTimeLimit.load() && !bPausedForAll &&
           !problem.m_bHeuristicsDialogOpen.load();
}

TSolveWatchdog::TSolveWatchdog(TChessProblem& problem, std::atomic<bool>* pbTimedOut)
    : m_problem(problem), m_pbTimedOut(pbTimedOut)
{
    if (m_pbTimedOut)
        m_pbTimedOut->store(false);
    m_thread = std::thread(&TSolveWatchdog::Loop, this);
}

void TSolveWatchdog::End()
{
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_bFinished = true;
    }
    m_cv.notify_all();
    if (m_thread.joinable())
        m_thread.join();
}

void TSolveWatchdog::Loop()
{
    const uint64_t start = platform::GetTickCount64();
    std::unique_lock<std::mutex> lock(m_mutex);
    for (;;) {
        if (IsSolveTimeLimitPassed(m_problem, platform::GetTickCount64() - start))
            break;
        if (m_bFinished)
            return;
        m_cv.wait_for(lock, std::chrono::seconds(1));
    }
    // An attempt that ended as the limit passed needs no stop.
    if (m_bFinished)
        return;
    if (m_pbTimedOut)
        m_pbTimedOut->store(true);
    m_problem.m_bStopRequested.store(1);
    m_problem.Cancel();
}

namespace {

std::mutex g_PendingProbeMutex;
std::deque<TChessProblem*> g_PendingProbeProblems;

} // namespace

void QueueProbeProblem(TChessProblem* pProblem)
{
    std::lock_guard<std::mutex> lock(g_PendingProbeMutex);
    g_PendingProbeProblems.push_back(pProblem);
}

void DropProbeProblem(TChessProblem* pProblem)
{
    std::lock_guard<std::mutex> lock(g_PendingProbeMutex);
    for (auto it = g_PendingProbeProblems.begin(); it != g_PendingProbeProblems.end(); ++it)
        if (*it == pProblem) {
            g_PendingProbeProblems.erase(it);
            return;
        }
}

void OnTablebaseProbeDone(const std::string& key)
{
    const std::string prefix = key.substr(0, key.find('_'));
    std::lock_guard<std::mutex> lock(g_PendingProbeMutex);
    for (auto it = g_PendingProbeProblems.begin(); it != g_PendingProbeProblems.end(); ++it) {
        TChessProblem* pProblem = *it;
        if (ToFen(*pProblem->GetStartBoard(), false).compare(0, prefix.size(), prefix) == 0) {
            pProblem->m_shPendingTasks.fetch_sub(1);
            g_PendingProbeProblems.erase(it);
            return;
        }
    }
}
