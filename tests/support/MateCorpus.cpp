#include "support/MateCorpus.h"

#include <algorithm>
#include <fstream>
#include <sstream>

namespace test_support {

std::vector<TCorpusEntry> LoadCorpus()
{
    std::ifstream in(std::string(TORVALE_TEST_DATA) + "/mates-1-4.epd");
    std::vector<TCorpusEntry> entries;
    std::string line;
    while (std::getline(in, line)) {
        if (line.empty() || line[0] == '#')
            continue;
        TCorpusEntry e;
        const size_t bm = line.find(" bm #");
        e.m_fen = line.substr(0, bm);
        e.m_nMoves = line[bm + 5] - '0';
        std::istringstream keys(line.substr(line.find("keys ") + 5));
        std::string key;
        while (keys >> key) {
            if (key.back() == ';')
                key.pop_back();
            if (!key.empty())
                e.m_keys.push_back(key);
        }
        std::sort(e.m_keys.begin(), e.m_keys.end());
        entries.push_back(e);
    }
    return entries;
}

std::vector<std::string> CorpusFens()
{
    std::vector<std::string> fens;
    for (const TCorpusEntry& e : LoadCorpus())
        fens.push_back(e.m_fen + " 0 1");
    return fens;
}

} // namespace test_support
