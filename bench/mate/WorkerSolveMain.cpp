// worker-solve: solves each position of an EPD file ("FEN bm #n;" lines) one
// after the other as an all-solutions problem on N root workers, the way a
// console solve on N threads runs it, and lists what each solve searched.
//   worker-solve [--workers N] FILE.epd
// Prints per position "<FEN> #<n> keys <k1> ... nodes <n> first-move searches
// <m> cpu <s>" (keys sorted; nodes the problem's node count over all workers,
// first-move searches the searches of first moves over all passes, cpu the
// process's processor seconds for the solve), then a line of the totals.
// The solve's own result line goes to standard output before each line.  As
// in a console run on several threads, White's moves one move below the
// first moves are shared out too where the machine's processors allow it.

#include <sys/resource.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <vector>

#include "../EpdTasks.h"
#include "board/texts/MoveText.h"
#include "endgame/EngineWiring.h"
#include "problems/ChessProblem.h"
#include "problems/ProblemCollection.h"
#include "problems/ProblemFile.h"
#include "settings/Options.h"
#include "settings/ProcessorCounts.h"
#include "solving/SolveProblem.h"

namespace {

double ProcessCpuSeconds()
{
    rusage usage {};
    getrusage(RUSAGE_SELF, &usage);
    return static_cast<double>(usage.ru_utime.tv_sec + usage.ru_stime.tv_sec) +
           static_cast<double>(usage.ru_utime.tv_usec + usage.ru_stime.tv_usec) / 1e6;
}

struct TTotals {
    uint64_t m_nNodes = 0;
    uint64_t m_nSearches = 0;
    double m_fCpu = 0;
};

void Solve(const bench::TTask& task, int nWorkers, TTotals& totals)
{
    const std::string placement = task.m_fen.substr(0, task.m_fen.find(' '));
    TProblemCollection collection;
    LoadProblemText("UTF-8\n1 #" + std::to_string(task.m_nMoves) + " AllSolutions\n{\n  FEN: " + placement + "\n}\n",
                    "worker-solve", collection);
    TChessProblem* pProblem = collection.Find(1);
    if (!pProblem)
        throw std::runtime_error("no position in \"" + task.m_fen + "\"");
    TChessProblem& problem = *pProblem;
    problem.m_byRequestedThreads = static_cast<uint8_t>(nWorkers);
    problem.m_byThreadBound = static_cast<uint8_t>(nWorkers);
    const double cpu0 = ProcessCpuSeconds();
    const TMoveVector keys = SolveProblem(problem, TSolveProblemArgs {});
    const double cpu = ProcessCpuSeconds() - cpu0;
    std::vector<std::string> texts;
    for (const TMove& key : keys)
        texts.push_back(MoveToCoordinates(key));
    std::sort(texts.begin(), texts.end());
    std::string line = task.m_fen + " #" + std::to_string(task.m_nMoves) + " keys";
    if (texts.empty())
        line += " -";
    for (const std::string& text : texts)
        line += " " + text;
    const uint64_t nodes = problem.m_nProgressNodes.load();
    const uint64_t searches = problem.m_nFirstMovesTried.load();
    std::printf("%s nodes %llu first-move searches %llu cpu %.2f\n", line.c_str(), static_cast<unsigned long long>(nodes),
                static_cast<unsigned long long>(searches), cpu);
    std::fflush(stdout);
    totals.m_nNodes += nodes;
    totals.m_nSearches += searches;
    totals.m_fCpu += cpu;
}

} // namespace

int main(int argc, char** argv)
{
    WireEngine();
    SetProblemFileDiagnostics([](const std::string&) {});
    int nWorkers = 15;
    const char* pszFile = nullptr;
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], "--workers") == 0 && i + 1 < argc)
            nWorkers = std::atoi(argv[++i]);
        else if (argv[i][0] != '-' && !pszFile)
            pszFile = argv[i];
        else
            pszFile = nullptr, i = argc;
    }
    if (!pszFile || nWorkers < 1 || nWorkers > 64) {
        std::fprintf(stderr, "usage: worker-solve [--workers N] FILE.epd   (N from 1 to 64)\n");
        return 2;
    }
    if (nWorkers > 1) {
        uint64_t nThreads = NumberOfThreads.load();
        uint8_t nLevels = MultithreadingLevels.load();
        if (ChooseThreadLevels(ProcessorCoreCount.load(), LogicalProcessorCount.load(), nThreads, nLevels))
            MultithreadingLevels.store(nLevels);
    }
    try {
        TTotals totals;
        for (const bench::TTask& task : bench::ReadTasks(pszFile, 300))
            Solve(task, nWorkers, totals);
        std::printf("total nodes %llu first-move searches %llu cpu %.2f\n", static_cast<unsigned long long>(totals.m_nNodes),
                    static_cast<unsigned long long>(totals.m_nSearches), totals.m_fCpu);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "worker-solve: %s\n", e.what());
        return 1;
    }
}
