#pragma once
#include <string>
#include <vector>

namespace test_support {

// One position of the mates-in-1-to-4 corpus (tests/data/mates-1-4.epd).
struct TCorpusEntry {
    std::string m_fen; // placement, side, castling, en passant
    int m_nMoves = 0;
    std::vector<std::string> m_keys; // sorted
};

std::vector<TCorpusEntry> LoadCorpus();

// The corpus positions as full FEN texts (counters "0 1").
std::vector<std::string> CorpusFens();

} // namespace test_support
