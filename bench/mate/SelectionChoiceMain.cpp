// selection-choice: runs the root preparation (with the heuristic selection
// before solving) on each position of an EPD file ("FEN bm #n;" lines) and
// prints what the selection chose, without solving:
//   selection-choice [--threads N] FILE.epd
// One line per position in file order: "<FEN> #<n> mask <hex> ffm <0|1>
// verify <0|1> repeat <0|1> kind <k> relax <r>" (ffm: the forced-mate run is
// on; verify: its verification is armed; repeat: the move trials test for
// repetition; kind: the forced-mate kind it starts with, and relax how many
// kinds above it the relaxation may go), then "forced mate <k> of <n>,
// verified <v>, repetition test <r>, reaching kinds 7 to 9 <c>".

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <string>
#include <thread>
#include <vector>

#include "../EpdTasks.h"
#include "board/movegen/SideMoves.h"
#include "board/node/SpecialHeuristics.h"
#include "endgame/EngineWiring.h"
#include "registers/ProblemRegisters.h"
#include "search/main/RootPreparation.h"
#include "search/runtime/SearchContext.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

struct TChoice {
    std::string m_sLine;
    bool m_bForcedMate = false;
    bool m_bVerified = false;
    bool m_bRepeat = false;
    bool m_bCountingKinds = false;
};

TChoice Choose(const bench::TTask& task)
{
    TChoice choice;
    choice.m_sLine = task.m_fen + " #" + std::to_string(task.m_nMoves);
    try {
        TSearchProblem problem;
        problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
        problem.m_byMode = MODE_ALL_SOLUTIONS;
        problem.m_wPlies = static_cast<uint16_t>(2 * task.m_nMoves - 1);
        TSearchRoot position(task.m_fen, 2 * task.m_nMoves - 1);
        TChessboard& root = position.Root();
        root.m_pProblem = &problem;
        TMove moves[MOVE_LIST_SIZE], proved[MOVE_LIST_SIZE];
        uint8_t nProved = 0;
        const uint8_t count = GenerateWhiteMovesBySquare(root, moves);
        PrepareRootMoves(root, count, moves, proved, nProved);
        choice.m_bForcedMate = (root.m_specialHeuristics & SH_FINDFORCEDMATE) != 0;
        choice.m_bVerified = choice.m_bForcedMate && SolveStateOf(root).m_byVerifyHeuristics == 1;
        choice.m_bRepeat = problem.m_bRepetitionTest.load() != 0;
        const TSolveState& st = SolveStateOf(root);
        choice.m_bCountingKinds = choice.m_bForcedMate && st.m_nFFMKind + st.m_byFFMRelaxLimit >= 7;
        char text[120];
        std::snprintf(text, sizeof text, " mask %08x ffm %d verify %d repeat %d kind %d relax %d",
                      static_cast<unsigned>(root.m_specialHeuristics), choice.m_bForcedMate ? 1 : 0,
                      choice.m_bVerified ? 1 : 0, choice.m_bRepeat ? 1 : 0, st.m_nFFMKind, st.m_byFFMRelaxLimit);
        choice.m_sLine += text;
    } catch (const std::exception& e) {
        choice.m_sLine += " - (" + std::string(e.what()) + ")";
    }
    return choice;
}

} // namespace

int main(int argc, char** argv)
{
    WireEngine();
    unsigned nThreads = std::max(1u, std::thread::hardware_concurrency());
    const char* pszFile = nullptr;
    bool bUsage = false;
    for (int i = 1; i < argc && !bUsage; ++i) {
        if (std::strcmp(argv[i], "--threads") == 0 && i + 1 < argc) {
            const int n = std::atoi(argv[++i]);
            bUsage = n < 1 || n > 1024;
            nThreads = static_cast<unsigned>(std::max(n, 1));
        } else if (argv[i][0] != '-' && !pszFile) {
            pszFile = argv[i];
        } else {
            bUsage = true;
        }
    }
    if (bUsage || !pszFile) {
        std::fprintf(stderr, "usage: selection-choice [--threads N] FILE.epd\n");
        return 2;
    }
    try {
        const std::vector<bench::TTask> tasks = bench::ReadTasks(pszFile, 300);
        std::vector<TChoice> choices(tasks.size());
        std::atomic<size_t> next{0};
        std::vector<std::thread> workers;
        for (unsigned t = 0; t < std::min<size_t>(nThreads, tasks.size()); ++t)
            workers.emplace_back([&] {
                for (size_t i = next.fetch_add(1); i < tasks.size(); i = next.fetch_add(1))
                    choices[i] = Choose(tasks[i]);
            });
        for (std::thread& worker : workers)
            worker.join();
        int nForced = 0, nVerified = 0, nRepeat = 0, nCounting = 0;
        for (const TChoice& choice : choices) {
            std::puts(choice.m_sLine.c_str());
            nForced += choice.m_bForcedMate ? 1 : 0;
            nVerified += choice.m_bVerified ? 1 : 0;
            nRepeat += choice.m_bRepeat ? 1 : 0;
            nCounting += choice.m_bCountingKinds ? 1 : 0;
        }
        std::printf("forced mate %d of %zu, verified %d, repetition test %d, reaching kinds 7 to 9 %d\n", nForced,
                    choices.size(), nVerified, nRepeat, nCounting);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "selection-choice: %s\n", e.what());
        return 1;
    }
}
