#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <thread>

class TChessProblem;

// The solve time limit in seconds; all ones means none.
extern std::atomic<uint32_t> g_nSolveTimeLimitSec;
constexpr uint32_t NO_SOLVE_TIME_LIMIT = 0xFFFFFFFFu;
// Milliseconds the user spent in the heuristics dialog during the solve; they
// lengthen the limit.
extern std::atomic<uint64_t> g_nHeuristicsDialogMs;

// The limit in milliseconds, computed in 64 bits.
uint64_t SolveTimeLimitMs();

// Whether a solve that has run for elapsedMs is past its time limit: a limit
// is set and passed, the problem does not run without one, it is not paused
// as a whole and its heuristics dialog is not open.
bool IsSolveTimeLimitPassed(const TChessProblem& problem, uint64_t elapsedMs);

// A thread beside one solving attempt: when the time limit passes first it
// posts a stop for every worker of the problem and sets the timed-out flag.
// A pause of every worker or the problem's no-time-limit flag holds it back
// while they last.  It ends at most a second after End.
class TSolveWatchdog {
public:
    // Starts the thread; throws std::system_error when it cannot be created.
    TSolveWatchdog(TChessProblem& problem, std::atomic<bool>* pbTimedOut);
    ~TSolveWatchdog() { End(); }
    TSolveWatchdog(const TSolveWatchdog&) = delete;
    TSolveWatchdog& operator=(const TSolveWatchdog&) = delete;

    // Finished: signal and join.
    void End();

private:
    void Loop();

    TChessProblem& m_problem;
    std::atomic<bool>* m_pbTimedOut;
    std::mutex m_mutex;
    std::condition_variable m_cv;
    bool m_bFinished = false; // under m_mutex
    std::thread m_thread;
};

// Problems whose solve waits for a background tablebase probe of their start
// position; each probe answer releases the first waiting problem whose start
// FEN begins with the key's placement ("_" standing for blanks).
void QueueProbeProblem(TChessProblem* pProblem);
void DropProbeProblem(TChessProblem* pProblem);
void OnTablebaseProbeDone(const std::string& key);
