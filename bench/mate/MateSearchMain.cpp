// mate-search: solves each position of an EPD file ("FEN bm #n;" lines, n up
// to 300; castling and en-passant fields honoured) as White mates in n
// through the root solve, and lists the keys it proves.
//   mate-search [--threads N] [--first] [--time-limit S] [--heuristics MASK] [--nodes]
//               [--stop-relax] [--relax-log] [--ffm-counts] FILE.epd
// N threads (default: every core) take the positions in turn, each solving
// its own; --first stops each solve at its first key; S seconds bound each
// position; MASK (hexadecimal) is the special-heuristics mask every root
// starts its heuristic passes with.  Prints "<FEN> #<n> keys <k1> <k2> ..."
// per position in file order ("keys -" when no mate in n is proved, "keys ?" when the time limit
// ended it), then "solved <count> in <seconds> s, heuristic-pass nodes <n>"
// (the part of the node count below that the solves spent before their final
// passes).  --nodes adds " nodes <n>" to each position's line and ", nodes
// <n>, nodes/s <r>" to the last: the problem's node count (every node
// searched, the subtrees the register answers at their stored sizes, the
// quicker-mate probes taken out again), a measure of the tree that the
// machine's load does not blur, and that count over the run's wall-clock
// seconds.  --stop-relax gives every problem the option that stops the
// relaxation of the heuristics at the first key of an all-solutions solve;
// --relax-log appends each relaxation step's heuristics, before and after,
// to "./TryRelaxSpecialHeuristics.log".  --ffm-counts ends with a line of
// how often the forced-mate search ran its kind-2 pre-try (kinds 7 to 9 after
// White took the black queen), its counting node and its thread levels, over
// all solves.

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include "../EpdTasks.h"
#include "board/texts/MoveText.h"
#include "endgame/EngineWiring.h"
#include "registers/ProblemRegisters.h"
#include "search/forcedmate/ForcedMateVariants.h"
#include "search/main/RootSolve.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"
#include "settings/Options.h"
#include "platform/SystemInfo.h"
#include "board/makers/HeurParams.h"

namespace {

using TClock = std::chrono::steady_clock;

struct TOptions {
    unsigned m_nThreads = std::max(1u, std::thread::hardware_concurrency());
    bool m_bFirst = false;
    double m_fTimeLimit = 0; // seconds; 0 none
    uint32_t m_nHeuristics = 0;
    bool m_bNodes = false;
    bool m_bStopRelax = false;
    bool m_bFFMCounts = false;
    const char* m_pszFile = nullptr;
};

// One position's solve, watched by the time keeper while it runs.
struct TSolve {
    std::string m_sLine;
    bool m_bSolved = false;
    uint64_t m_nHeuristicPassNodes = 0;
    uint64_t m_nNodes = 0;
    std::mutex m_mtxProblem; // the problem is set and cleared under it
    TSearchProblem* m_pProblem = nullptr;
    std::atomic<int64_t> m_nStartMs{-1};
    std::atomic<bool> m_bTimedOut{false};
};

int64_t NowMs()
{
    return std::chrono::duration_cast<std::chrono::milliseconds>(TClock::now().time_since_epoch()).count();
}

void SetProblem(TSolve& solve, TSearchProblem* pProblem)
{
    std::lock_guard<std::mutex> lock(solve.m_mtxProblem);
    solve.m_pProblem = pProblem;
    solve.m_nStartMs.store(pProblem ? NowMs() : -1);
}

void Solve(const bench::TTask& task, const TOptions& options, TSolve& solve)
{
    std::string line = task.m_fen + " #" + std::to_string(task.m_nMoves) + " keys";
    try {
        TSearchProblem problem;
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_byMode = options.m_bFirst ? MODE_FIRST_SOLUTION : MODE_ALL_SOLUTIONS;
        problem.m_bStopRelaxHeuristicsOnFirstSolution = options.m_bStopRelax ? 1 : 0;
        problem.m_wPlies = static_cast<uint16_t>(2 * task.m_nMoves - 1);
        TSearchRoot position(task.m_fen, 2 * task.m_nMoves - 1);
        TChessboard& root = position.Root();
        root.m_pProblem = &problem;
        if (options.m_nHeuristics) {
            root.m_specialHeuristics = options.m_nHeuristics;
            root.m_heurParams = ComputeHeurParams(root);
        }
        TMoveVector keys(true);
        SetProblem(solve, &problem);
        SolvePosition<false>(root, root.m_shPliesLeft, &keys, {});
        SetProblem(solve, nullptr);
        if (problem.m_bSearchFailed.load())
            throw std::runtime_error("the search failed");
        solve.m_nHeuristicPassNodes = problem.m_nHeuristicPassNodes.load();
        solve.m_nNodes = problem.m_nProgressNodes.load();
        std::vector<std::string> texts;
        for (const TMove& key : keys)
            texts.push_back(MoveToCoordinates(key));
        std::sort(texts.begin(), texts.end());
        if (solve.m_bTimedOut.load()) {
            line += " ?";
        } else if (texts.empty()) {
            line += " -";
        } else {
            for (const std::string& text : texts)
                line += " " + text;
            solve.m_bSolved = true;
        }
        if (options.m_bNodes)
            line += " nodes " + std::to_string(solve.m_nNodes);
    } catch (const std::exception& e) {
        SetProblem(solve, nullptr);
        line += " - (" + std::string(e.what()) + ")";
    }
    solve.m_sLine = line;
}

bool ParseOptions(int argc, char** argv, TOptions& options)
{
    for (int i = 1; i < argc; ++i) {
        const char* arg = argv[i];
        if (std::strcmp(arg, "--first") == 0) {
            options.m_bFirst = true;
        } else if (std::strcmp(arg, "--nodes") == 0) {
            options.m_bNodes = true;
        } else if (std::strcmp(arg, "--stop-relax") == 0) {
            options.m_bStopRelax = true;
        } else if (std::strcmp(arg, "--ffm-counts") == 0) {
            options.m_bFFMCounts = true;
        } else if (std::strcmp(arg, "--relax-log") == 0) {
            TryRelaxSpecialHeuristicsLog.store(true);
        } else if (std::strcmp(arg, "--threads") == 0 && i + 1 < argc) {
            const int n = std::atoi(argv[++i]);
            if (n < 1 || n > 1024)
                return false;
            options.m_nThreads = static_cast<unsigned>(n);
        } else if (std::strcmp(arg, "--time-limit") == 0 && i + 1 < argc) {
            options.m_fTimeLimit = std::atof(argv[++i]);
            if (!(options.m_fTimeLimit > 0))
                return false;
        } else if (std::strcmp(arg, "--heuristics") == 0 && i + 1 < argc) {
            char* end = nullptr;
            options.m_nHeuristics = static_cast<uint32_t>(std::strtoul(argv[++i], &end, 16));
            if (!end || *end != '\0')
                return false;
        } else if (arg[0] != '-' && !options.m_pszFile) {
            options.m_pszFile = arg;
        } else {
            return false;
        }
    }
    return options.m_pszFile != nullptr;
}

} // namespace

int main(int argc, char** argv)
{
    WireEngine();
    TOptions options;
    if (!ParseOptions(argc, argv, options)) {
        std::fprintf(stderr, "usage: mate-search [--threads N] [--first] [--time-limit S] [--heuristics MASK] [--nodes] "
                             "[--stop-relax] [--relax-log] [--ffm-counts] FILE.epd\n");
        return 2;
    }
    try {
        const std::vector<bench::TTask> tasks = bench::ReadTasks(options.m_pszFile, 300);
        // The program gives the temporary register its share of the machine's
        // memory when it reads its options; without it the register keeps
        // no result found under heuristics.  The solves here run side by side,
        // so they split that share.
        const uint32_t nSolvesAtOnce = static_cast<uint32_t>(std::max<size_t>(1, std::min<size_t>(options.m_nThreads, tasks.size())));
        TempRegMemoryLimitMB.store(
            ComputeTempRegMemoryLimitMB(platform::GetTotalPhysicalMemory(), MaxMemRatioForTempReg.load()) / nSolvesAtOnce);
        std::vector<TSolve> solves(tasks.size());
        const auto start = TClock::now();
        std::atomic<size_t> next{0};
        std::atomic<bool> bDone{false};

        // The time keeper stops a solve that overruns its limit.
        std::thread keeper([&] {
            const int64_t limitMs = static_cast<int64_t>(options.m_fTimeLimit * 1000);
            while (!bDone.load() && limitMs > 0) {
                for (TSolve& solve : solves) {
                    const int64_t startMs = solve.m_nStartMs.load();
                    if (startMs < 0 || NowMs() - startMs < limitMs)
                        continue;
                    std::lock_guard<std::mutex> lock(solve.m_mtxProblem);
                    if (solve.m_pProblem) {
                        solve.m_bTimedOut.store(true);
                        solve.m_pProblem->Cancel();
                    }
                }
                std::this_thread::sleep_for(std::chrono::milliseconds(10));
            }
        });
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < std::min<size_t>(options.m_nThreads, tasks.size()); ++t) {
            workers.emplace_back([&] {
                for (size_t i = next.fetch_add(1); i < tasks.size(); i = next.fetch_add(1))
                    Solve(tasks[i], options, solves[i]);
            });
        }
        for (std::thread& worker : workers)
            worker.join();
        bDone.store(true);
        keeper.join();

        int solved = 0;
        uint64_t heuristicPassNodes = 0, nodes = 0;
        for (const TSolve& solve : solves) {
            std::puts(solve.m_sLine.c_str());
            solved += solve.m_bSolved ? 1 : 0;
            heuristicPassNodes += solve.m_nHeuristicPassNodes;
            nodes += solve.m_nNodes;
        }
        const double seconds = std::chrono::duration<double>(TClock::now() - start).count();
        std::printf("solved %d in %.3f s, heuristic-pass nodes %llu", solved, seconds,
                    static_cast<unsigned long long>(heuristicPassNodes));
        if (options.m_bNodes)
            std::printf(", nodes %llu, nodes/s %.0f", static_cast<unsigned long long>(nodes),
                        seconds > 0 ? static_cast<double>(nodes) / seconds : 0.0);
        std::printf("\n");
        if (options.m_bFFMCounts)
            std::printf("forced mate: kind-2 pre-tries %llu, counting nodes %llu, thread levels %llu\n",
                        static_cast<unsigned long long>(g_nFFMKind2PreTries.load()),
                        static_cast<unsigned long long>(g_nFFMCountNodes.load()),
                        static_cast<unsigned long long>(g_nFFMThreadLevels.load()));
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "mate-search: %s\n", e.what());
        return 1;
    }
}
