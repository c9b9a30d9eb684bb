#pragma once
// The positions of an EPD file of the benchmarks: "FEN bm #n;" lines, n from
// 1 to nMaxMoves; empty lines and lines starting with '#' are skipped.

#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

namespace bench {

struct TTask {
    std::string m_fen;
    int m_nMoves = 0;
};

// Throws std::runtime_error naming the line it cannot read.
inline std::vector<TTask> ReadTasks(const char* path, int nMaxMoves)
{
    std::ifstream in(path);
    if (!in)
        throw std::runtime_error(std::string("cannot open ") + path);
    std::vector<TTask> tasks;
    std::string line;
    for (int number = 1; std::getline(in, line); ++number) {
        if (!line.empty() && line.back() == '\r')
            line.pop_back();
        if (line.empty() || line[0] == '#')
            continue;
        const size_t bm = line.find(" bm #");
        size_t end = bm == std::string::npos ? 0 : bm + 5;
        int n = 0;
        while (end < line.size() && line[end] >= '0' && line[end] <= '9' && n <= nMaxMoves)
            n = 10 * n + (line[end++] - '0');
        if (bm == std::string::npos || n < 1 || n > nMaxMoves || (end < line.size() && line[end] != ';' && line[end] != ' '))
            throw std::runtime_error("line " + std::to_string(number) + ": expected \"FEN bm #n;\" with n from 1 to " +
                                     std::to_string(nMaxMoves));
        tasks.push_back({line.substr(0, bm), n});
    }
    return tasks;
}

} // namespace bench
