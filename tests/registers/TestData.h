#pragma once
#include <cstdint>
#include <cstring>
#include <random>
#include <vector>

namespace registers_test {

inline std::vector<uint8_t> RandomBytes(size_t n, uint32_t seed)
{
    std::mt19937_64 rng(seed);
    std::vector<uint8_t> v(n);
    size_t i = 0;
    for (; i + 8 <= n; i += 8) {
        const uint64_t x = rng();
        std::memcpy(v.data() + i, &x, 8);
    }
    for (; i < n; ++i)
        v[i] = static_cast<uint8_t>(rng());
    return v;
}

// A stream like a saved register: 68-byte records (two depths, then 64 square
// bytes of a sparse position) with a 12-byte section marker now and then.
inline std::vector<uint8_t> RegisterDump(size_t n, uint32_t seed)
{
    static constexpr uint8_t pieces[] = {0x42, 0x42, 0x82, 0x82, 0x44, 0x48, 0x4C, 0x50, 0x84, 0x88, 0x8C, 0x90};
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    v.reserve(n + 80);
    uint8_t board[64] = {};
    board[4] = 0x41;
    board[60] = 0x81;
    while (v.size() < n) {
        if (rng() % 500 == 0) {
            const uint8_t marker[12] = {0xFF, 0xFF, 0xFF, 0xFF, static_cast<uint8_t>(rng()), 0x02, 0, 0, 1, 0, 0, 0};
            v.insert(v.end(), marker, marker + 12);
        }
        // Positions of one search differ by a move or two.
        for (int k = rng() % 3; k >= 0; --k) {
            const int from = rng() % 64;
            const int to = rng() % 64;
            if (board[from] != 0x41 && board[from] != 0x81 && board[to] != 0x41 && board[to] != 0x81) {
                board[to] = board[from] ? board[from] : pieces[rng() % 12];
                board[from] = (rng() % 4 == 0) ? pieces[rng() % 12] : 0;
            }
        }
        const uint16_t depth = static_cast<uint16_t>(1 + 2 * (rng() % 9));
        const uint16_t mate = (rng() & 1) ? depth : 0;
        const uint16_t noMate = mate ? 0 : depth;
        uint8_t rec[68];
        std::memcpy(rec, &mate, 2);
        std::memcpy(rec + 2, &noMate, 2);
        std::memcpy(rec + 4, board, 64);
        v.insert(v.end(), rec, rec + 68);
    }
    v.resize(n);
    return v;
}

// Text-like data with repeats at every distance.
inline std::vector<uint8_t> TextLike(size_t n, uint32_t seed)
{
    static const char* words[] = {"mate ", "in ", "two ", "rook ", "knight ", "e2-e4 ", "Kg1-h1 ", "\n", "#3 ",
                                  "the ", "register ", "position ", "bishop ", "queen ", "pawn "};
    std::mt19937 rng(seed);
    std::vector<uint8_t> v;
    v.reserve(n + 16);
    while (v.size() < n) {
        const char* w = words[rng() % 15];
        v.insert(v.end(), w, w + std::strlen(w));
    }
    v.resize(n);
    return v;
}

} // namespace registers_test
