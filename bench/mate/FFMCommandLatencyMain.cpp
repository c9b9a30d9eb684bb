// ffm-command-latency: how fast the user's commands reach the workers of a
// forced-mate solve.  A first forced-mate run on a problem that it cannot
// prove within seconds (White's queen and rooks against Black's queen and
// rook, kind 5) runs with a thread level of N workers for each of Black's
// replies; once a level reports, each round posts
//   a pause: latency until the last progress report of any worker (the
//            reports stand still for 300 ms after it);
//   a jump aimed at a White level of the workers: latency until a node has
//            carried it out and the command in force before it is back;
//   a stop:  latency until the run has returned, every worker joined.
//   ffm-command-latency [--threads N] [--rounds R]
// Prints one line per round and the median and the largest of each.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <functional>
#include <thread>
#include <vector>

#include "board/node/SpecialHeuristics.h"
#include "endgame/EngineWiring.h"
#include "registers/ProblemRegisters.h"
#include "registers/TemporaryRegister.h"
#include "search/forcedmate/ForcedMateRoot.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/main/LevelThreads.h"
#include "search/runtime/ProgressCallback.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

using TClock = std::chrono::steady_clock;

std::atomic<uint64_t> g_nReports{0};
std::atomic<int64_t> g_nLastReportNs{0};

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now().time_since_epoch()).count();
}

void CountReport(TChessboard* node, uint64_t)
{
    if (!node)
        return;
    g_nReports.fetch_add(1);
    g_nLastReportNs.store(NowNs());
}

double MsBetween(int64_t from, int64_t to)
{
    return static_cast<double>(std::max<int64_t>(0, to - from)) / 1e6;
}

bool WaitUntil(const std::function<bool()>& pred, double seconds)
{
    const auto end = TClock::now() + std::chrono::duration<double>(seconds);
    while (!pred()) {
        if (TClock::now() > end)
            return false;
        std::this_thread::sleep_for(std::chrono::microseconds(200));
    }
    return true;
}

// Waits until no report came for the window; false after the limit.
bool ReportsStand(double windowMs, double limitS)
{
    const auto end = TClock::now() + std::chrono::duration<double>(limitS);
    while (TClock::now() < end) {
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
        if (MsBetween(g_nLastReportNs.load(), NowNs()) >= windowMs)
            return true;
    }
    return false;
}

struct TRound {
    double pauseMs = -1, jumpMs = -1, stopMs = -1;
};

TRound RunRound(int threads)
{
    constexpr int kPlies = 15;
    TSearchProblem problem;
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    problem.m_TempRegister->SetHashTableSize(1 << 16, false);
    problem.m_wPlies = kPlies;
    problem.m_byLevels = 2;
    TSearchRoot position("3qr1k1/5ppp/8/8/8/8/2Q2PPP/1R2R1K1 w - - 0 1", kPlies);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    root.m_shPliesAtRoot = kPlies;
    root.m_specialHeuristics = SH_FINDFORCEDMATE;
    root.m_heurParams = root.ComputeHeurParams();
    SolveStateOf(root).m_nFFMKind = 5;
    SolveStateOf(root).m_nLevelThreads = static_cast<uint8_t>(threads);

    TRound round;
    const uint64_t levels = g_nFFMThreadLevels.load();
    g_nReports = 0;
    std::atomic<int> result{-1};
    std::atomic<int64_t> returnedNs{0};
    std::thread run([&] {
        result.store(RunFirstFindForcedMate(root, TMove{10, 24, 0, 0}, false)); // Qc2-a4
        returnedNs.store(NowNs());
    });
    const bool bStarted = WaitUntil([&] { return g_nFFMThreadLevels.load() > levels && g_nReports.load() > 20; }, 60);
    if (bStarted && result.load() == -1) {
        // Pause.
        const int64_t paused = NowNs();
        problem.m_shSelector.store(ALL_WORKERS);
        problem.m_nCommand.store(CMD_PAUSE);
        if (ReportsStand(300, 30))
            round.pauseMs = MsBetween(paused, g_nLastReportNs.load());
        problem.m_nCommand.store(CMD_RUN);
        const uint64_t resumed = g_nReports.load();
        WaitUntil([&] { return g_nReports.load() > resumed; }, 30);

        // Jump at ply 11, the command before it being run.
        const int64_t jumped = NowNs();
        problem.LockSpin();
        problem.m_wSavedCommand = CMD_RUN;
        problem.m_shSavedSelector = ALL_WORKERS;
        problem.m_shSelector.store(ALL_WORKERS);
        problem.m_wJumpLevel = 11;
        problem.m_byJumpManner = 1;
        problem.m_nCommand.store(CMD_JUMP);
        problem.UnlockSpin();
        if (WaitUntil([&] { return problem.m_nCommand.load() == CMD_RUN; }, 30))
            round.jumpMs = MsBetween(jumped, NowNs());
    }
    // Stop.
    const int64_t stopped = NowNs();
    problem.Cancel();
    run.join();
    if (bStarted)
        round.stopMs = MsBetween(stopped, returnedNs.load());
    return round;
}

void Summary(const char* what, std::vector<double> v)
{
    v.erase(std::remove_if(v.begin(), v.end(), [](double x) { return x < 0; }), v.end());
    if (v.empty()) {
        std::printf("%-6s no measurement\n", what);
        return;
    }
    std::sort(v.begin(), v.end());
    std::printf("%-6s median %8.2f ms  max %8.2f ms  (%zu rounds)\n", what, v[v.size() / 2], v.back(), v.size());
}

} // namespace

int main(int argc, char** argv)
{
    WireEngine();
    int threads = 15, rounds = 5;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else {
            std::fprintf(stderr, "usage: ffm-command-latency [--threads N] [--rounds R]\n");
            return 2;
        }
    }
    if (threads < 1 || threads > 32 || rounds < 1) {
        std::fprintf(stderr, "threads must be 1 to 32, rounds at least 1\n");
        return 2;
    }
    SetEngineThreadCountPerLevel(threads);
    SetProgressCallback(&CountReport);
    std::vector<double> pause, jump, stop;
    for (int r = 0; r < rounds; ++r) {
        const TRound round = RunRound(threads);
        std::printf("round %d: pause %.2f ms, jump %.2f ms, stop %.2f ms\n", r + 1, round.pauseMs, round.jumpMs,
                    round.stopMs);
        pause.push_back(round.pauseMs);
        jump.push_back(round.jumpMs);
        stop.push_back(round.stopMs);
    }
    SetProgressCallback(nullptr);
    std::printf("threads %d\n", threads);
    Summary("pause", pause);
    Summary("jump", jump);
    Summary("stop", stop);
    return 0;
}
