// ffm-command-latency: how fast the user's commands reach the workers of a
// forced-mate solve.  A first forced-mate run on a problem that it cannot
// prove within seconds (White's queen and rooks against Black's queen and
// rook, kind 5) runs with a thread level of N workers for each of Black's
// replies; once a level reports, each round posts
//   a pause: latency until the workers are parked: the last moment within
//            the following 500 ms at which the process still ran more than
//            half a core (sampled every millisecond; parked workers look
//            again every 10 ms and cost next to nothing);
//   a jump aimed at a White level of the workers: latency until a node has
//            carried it out and the command in force before it is back;
//   a stop:  latency until the run has returned, every worker joined.
//   ffm-command-latency [--threads N] [--rounds R] [--kind K] [--fen FEN MOVE]
// (K: the forced-mate kind 2 to 9, default 5; FEN and its first move, as
// "c2a4", in place of the default problem)
// Prints one line per round and the median and the largest of each.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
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
#include "settings/ProcessorCounts.h"
#include "board/makers/HeurParams.h"

namespace {

using TClock = std::chrono::steady_clock;

std::atomic<uint64_t> g_nReports{0};

int64_t NowNs()
{
    return std::chrono::duration_cast<std::chrono::nanoseconds>(TClock::now().time_since_epoch()).count();
}

void CountReport(TChessboard* node, uint64_t)
{
    if (!node)
        return;
    g_nReports.fetch_add(1);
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

// The threads of the process now (the run's workers and the bench's own two).
int ProcessThreads()
{
    FILE* f = std::fopen("/proc/self/status", "r");
    if (!f)
        return -1;
    char line[256];
    int n = -1;
    while (std::fgets(line, sizeof line, f))
        if (std::strncmp(line, "Threads:", 8) == 0)
            n = std::atoi(line + 8);
    std::fclose(f);
    return n;
}

int64_t ProcessCpuNs()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000000000 + t.tv_nsec;
}

// The last moment after `from`, within the window, at which the process ran
// more than half a core; -1 when it never came to rest.
double LastBusyMs(int64_t from, double windowMs)
{
    int64_t t0 = NowNs(), c0 = ProcessCpuNs();
    double last = 0;
    while (MsBetween(from, t0) < windowMs) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
        const int64_t t1 = NowNs(), c1 = ProcessCpuNs();
        if (c1 - c0 > (t1 - t0) / 2)
            last = MsBetween(from, t1);
        t0 = t1;
        c0 = c1;
    }
    return last >= windowMs - 5 ? -1 : last;
}

struct TRound {
    double pauseMs = -1, jumpMs = -1, stopMs = -1;
    double busyCores = 0; // cores the run used just before the pause
    int threads = 0;      // threads of the process then
};

TRound RunRound(int threads, int kind, const char* fen, TMove first)
{
    constexpr int kPlies = 15;
    TSearchProblem problem;
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    problem.m_TempRegister->SetHashTableSize(1 << 16, false);
    problem.m_wPlies = kPlies;
    problem.m_byLevels = 2;
    TSearchRoot position(fen, kPlies);
    TChessboard& root = position.Root();
    root.m_pProblem = &problem;
    root.m_shPliesAtRoot = kPlies;
    root.m_specialHeuristics = SH_FINDFORCEDMATE;
    root.m_heurParams = ComputeHeurParams(root);
    SolveStateOf(root).m_nFFMKind = static_cast<uint8_t>(kind);
    SolveStateOf(root).m_nLevelThreads = static_cast<uint8_t>(threads);

    TRound round;
    const uint64_t levels = g_nFFMThreadLevels.load();
    g_nReports = 0;
    std::atomic<int> result{-1};
    std::atomic<int64_t> returnedNs{0};
    std::thread run([&] {
        result.store(RunFirstFindForcedMate(root, first, false));
        returnedNs.store(NowNs());
    });
    const bool bStarted =
        WaitUntil([&] { return result.load() != -1 || (g_nFFMThreadLevels.load() > levels && g_nReports.load() > 20); }, 60) &&
        result.load() == -1;
    if (bStarted) {
        // Pause, after a look at how busy the workers are.
        const int64_t b0 = NowNs(), c0 = ProcessCpuNs();
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
        round.busyCores = static_cast<double>(ProcessCpuNs() - c0) / static_cast<double>(NowNs() - b0);
        round.threads = ProcessThreads();
        const int64_t paused = NowNs();
        problem.m_shSelector.store(ALL_WORKERS);
        problem.m_nCommand.store(CMD_PAUSE);
        round.pauseMs = LastBusyMs(paused, 500);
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
    int threads = 15, rounds = 5, kind = 5;
    // White's queen and rooks against Black's queen and rook; Qc2-a4.
    const char* fen = "3qr1k1/5ppp/8/8/8/8/2Q2PPP/1R2R1K1 w - - 0 1";
    TMove first{10, 24, 0, 0};
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            threads = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--rounds") == 0 && i + 1 < argc) {
            rounds = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--kind") == 0 && i + 1 < argc) {
            kind = std::atoi(argv[++i]);
        } else if (std::strcmp(argv[i], "--fen") == 0 && i + 2 < argc) {
            fen = argv[++i];
            const char* m = argv[++i]; // the first move as "c2a4"
            if (std::strlen(m) != 4) {
                std::fprintf(stderr, "the first move is given as four letters, e.g. c2a4\n");
                return 2;
            }
            first = TMove{static_cast<uint8_t>((m[0] - 'a') + 8 * (m[1] - '1')), static_cast<uint8_t>((m[2] - 'a') + 8 * (m[3] - '1')), 0, 0};
        } else {
            std::fprintf(stderr, "usage: ffm-command-latency [--threads N] [--rounds R] [--kind K] [--fen FEN MOVE]\n");
            return 2;
        }
    }
    if (threads < 1 || threads > 32 || rounds < 1 || kind < 2 || kind > 9) {
        std::fprintf(stderr, "threads must be 1 to 32, rounds at least 1, the kind 2 to 9\n");
        return 2;
    }
    NumberOfThreads.store(threads);
    SetProgressCallback(&CountReport);
    std::vector<double> pause, jump, stop;
    for (int r = 0; r < rounds; ++r) {
        const TRound round = RunRound(threads, kind, fen, first);
        std::printf("round %d: %d threads, %.1f cores busy, pause %.2f ms, jump %.2f ms, stop %.2f ms\n", r + 1, round.threads, round.busyCores,
                    round.pauseMs, round.jumpMs, round.stopMs);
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
