// perft: counts the leaves of the move tree through the node protocol and the
// real move makers, single-threaded.
//   perft [--bulk]                 perft(5) of the start position and perft(4) of "Kiwipete"
//   perft [--bulk] "FEN" DEPTH     one position
// Each run prints "perft <depth> nodes <N> nps <R>".  With --bulk the moves
// of the last ply are counted as the legality filters leave them instead of
// being made (bulk counting, as other engines' perft does), and the line
// ends in " bulk".

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <memory>
#include <string>

#include "board/makers/Perft.h"
#include "board/texts/RootPosition.h"
#include "endgame/EngineWiring.h"
#include "search/runtime/SearchRoot.h"

namespace {

int Run(const std::string& fen, int depth, TPerftLeaves leaves)
{
    auto position = std::make_unique<TRootPosition>(fen);
    auto start = std::chrono::steady_clock::now();
    uint64_t nodes = Perft(position->Root(), depth, TPerftBlackMoves::Legal, leaves);
    double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    uint64_t nps = seconds > 0 ? static_cast<uint64_t>(static_cast<double>(nodes) / seconds) : 0;
    std::printf("perft %d nodes %llu nps %llu%s\n", depth, static_cast<unsigned long long>(nodes), static_cast<unsigned long long>(nps),
                leaves == TPerftLeaves::Counted ? " bulk" : "");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    WireEngine();
    TPerftLeaves leaves = TPerftLeaves::Made;
    if (argc > 1 && std::string(argv[1]) == "--bulk") {
        leaves = TPerftLeaves::Counted;
        --argc;
        ++argv;
    }
    try {
        if (argc == 1) {
            Run("rnbqkbnr/pppppppp/8/8/8/8/PPPPPPPP/RNBQKBNR w KQkq - 0 1", 5, leaves);
            return Run("r3k2r/p1ppqpb1/bn2pnp1/3PN3/1p2P3/2N2Q1p/PPPBBPPP/R3K2R w KQkq - 0 1", 4, leaves);
        }
        if (argc == 3) {
            int depth = std::atoi(argv[2]);
            if (depth < 1 || depth > 30) {
                std::fprintf(stderr, "perft: depth must be 1 to 30\n");
                return 2;
            }
            return Run(argv[1], depth, leaves);
        }
        std::fprintf(stderr, "usage: perft [--bulk] [\"FEN\" DEPTH]\n");
        return 2;
    } catch (const std::exception& e) {
        std::fprintf(stderr, "perft: %s\n", e.what());
        return 1;
    }
}
