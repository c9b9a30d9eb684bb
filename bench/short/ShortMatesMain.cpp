// short-mates: solves each position of an EPD file ("FEN bm #n;" lines, n from
// 1 to 4) as White mates in n with the short solvers, single-threaded, and
// lists every key.
//   short-mates FILE.epd
// Prints "<FEN> #<n> keys <k1> <k2> ..." per position ("keys -" when none),
// then "solved <count> in <seconds> s", count being the positions with a key.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <exception>
#include <memory>
#include <string>
#include <vector>

#include "../EpdTasks.h"
#include "board/texts/MoveText.h"
#include "endgame/EngineWiring.h"
#include "search/runtime/SearchRoot.h"
#include "support/search/ShortMateKeys.h"


int main(int argc, char** argv)
{
    WireEngine();
    if (argc != 2) {
        std::fprintf(stderr, "usage: short-mates FILE.epd\n");
        return 2;
    }
    try {
        const std::vector<bench::TTask> tasks = bench::ReadTasks(argv[1], 4);
        const auto start = std::chrono::steady_clock::now();
        int solved = 0;
        for (const bench::TTask& task : tasks) {
            auto position = std::make_unique<TSearchRoot>(task.m_fen, 2 * task.m_nMoves - 1);
            const std::vector<TMove> keys = ListShortMateKeys(position->Root(), task.m_nMoves);
            std::vector<std::string> texts;
            for (const TMove& key : keys)
                texts.push_back(MoveToCoordinates(key));
            std::sort(texts.begin(), texts.end());
            std::string line = task.m_fen + " #" + std::to_string(task.m_nMoves) + " keys";
            for (const std::string& text : texts)
                line += " " + text;
            if (texts.empty())
                line += " -";
            std::puts(line.c_str());
            solved += texts.empty() ? 0 : 1;
        }
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        std::printf("solved %d in %.3f s\n", solved, seconds);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "short-mates: %s\n", e.what());
        return 1;
    }
}
