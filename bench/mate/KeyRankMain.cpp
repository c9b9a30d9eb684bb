// key-rank: where the root's move preparation puts a known key.
//   key-rank FILE
// FILE holds "FEN bm #n; keys k1 k2 ...;" lines (a corpus with keys) or
// the lines mate-search prints ("FEN #n keys k1 k2 ..."); positions
// without a key are passed over.  For each position the root move list is
// prepared as the root solve prepares it and the rank (1 = first) of the
// best-placed key is printed, then "median rank <r> of <count> positions"
// (a key the preparation dropped counts as one past the end of the list).

#include <algorithm>
#include <cstdio>
#include <exception>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "board/texts/MoveText.h"
#include "endgame/EngineWiring.h"
#include "registers/ProblemRegisters.h"
#include "search/main/RootDriver.h"
#include "search/runtime/SearchProblem.h"
#include "search/runtime/SearchRoot.h"

namespace {

struct TKeyedPosition {
    std::string m_fen;
    int m_nMoves = 0;
    std::vector<std::string> m_keys;
};

// Both line forms; false for a line without a position and keys.
bool ParseLine(const std::string& line, TKeyedPosition& out)
{
    if (line.empty() || line[0] == '#')
        return false;
    size_t mark = line.find(" bm #");
    size_t n = mark == std::string::npos ? std::string::npos : mark + 5;
    if (mark == std::string::npos) {
        mark = line.find(" #");
        n = mark == std::string::npos ? std::string::npos : mark + 2;
    }
    const size_t keys = line.find("keys ");
    if (mark == std::string::npos || keys == std::string::npos)
        return false;
    out.m_fen = line.substr(0, mark);
    out.m_nMoves = std::atoi(line.c_str() + n);
    std::istringstream words(line.substr(keys + 5));
    std::string word;
    out.m_keys.clear();
    while (words >> word) {
        while (!word.empty() && (word.back() == ';' || word.back() == ','))
            word.pop_back();
        if (!word.empty() && word != "-" && word != "?" && word[0] != '(')
            out.m_keys.push_back(word);
    }
    return out.m_nMoves > 0 && !out.m_keys.empty();
}

// The rank of the best-placed key in the prepared list; count + 1 when none is there.
int RankOfKey(const TKeyedPosition& position)
{
    TSearchProblem problem;
    problem.m_TempRegister = CreateProblemTemporaryRegister(problem);
    problem.m_byMode = MODE_FIRST_SOLUTION;
    problem.m_wPlies = static_cast<uint16_t>(2 * position.m_nMoves - 1);
    TSearchRoot search(position.m_fen, 2 * position.m_nMoves - 1);
    TChessboard& root = search.Root();
    root.m_pProblem = &problem;
    BeginRootSolve(root);
    TMove moves[MOVE_LIST_SIZE];
    int count = 0;
    if (root.m_whiteKingChecker < 0) {
        for (int s = 0; s < 64 && count < MAX_MOVES - 28; ++s)
            if (IsWhitePiece(root.m_squares[s]))
                count += root.GenerateWhiteMovesFromSquare(s, moves + count);
    } else {
        count = root.GenerateWhiteMovesOutOfCheck(moves);
    }
    TMove proved[MOVE_LIST_SIZE];
    uint8_t nProved = 0;
    if (root.m_shPliesLeft > 3)
        count = NarrowRootMoves(root, moves, static_cast<uint8_t>(count), proved, nProved);
    std::vector<std::string> order;
    for (uint8_t i = 0; i < nProved; ++i)
        order.push_back(MoveToCoordinates(proved[i]));
    for (int i = 0; i < count; ++i)
        order.push_back(MoveToCoordinates(moves[i]));
    for (size_t i = 0; i < order.size(); ++i)
        if (std::find(position.m_keys.begin(), position.m_keys.end(), order[i]) != position.m_keys.end())
            return static_cast<int>(i) + 1;
    return static_cast<int>(order.size()) + 1;
}

} // namespace

int main(int argc, char** argv)
{
    WireEngine();
    if (argc != 2) {
        std::fprintf(stderr, "usage: key-rank FILE\n");
        return 2;
    }
    std::ifstream in(argv[1]);
    if (!in) {
        std::fprintf(stderr, "key-rank: cannot open %s\n", argv[1]);
        return 1;
    }
    try {
        std::vector<int> ranks;
        std::string line;
        TKeyedPosition position;
        while (std::getline(in, line)) {
            if (!line.empty() && line.back() == '\r')
                line.pop_back();
            if (!ParseLine(line, position))
                continue;
            const int rank = RankOfKey(position);
            ranks.push_back(rank);
            std::printf("%s #%d rank %d\n", position.m_fen.c_str(), position.m_nMoves, rank);
        }
        if (ranks.empty()) {
            std::printf("no position with a key\n");
            return 0;
        }
        std::vector<int> sorted = ranks;
        std::sort(sorted.begin(), sorted.end());
        const size_t m = sorted.size();
        const double median = m % 2 ? sorted[m / 2] : (sorted[m / 2 - 1] + sorted[m / 2]) / 2.0;
        std::printf("median rank %g of %zu positions\n", median, m);
        return 0;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "key-rank: %s\n", e.what());
        return 1;
    }
}
