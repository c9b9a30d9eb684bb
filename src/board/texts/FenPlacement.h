#pragma once
#include <cstdint>
#include <string>

// The placement field of a FEN (rank 8 first, runs of empty squares as
// digits) of 64 piece codes, each man written as letter(code).
template <class F>
std::string WriteFenPlacement(const uint8_t* squares, F&& letter)
{
    std::string fen;
    fen.reserve(90);
    for (int rank = 7; rank >= 0; --rank) {
        int empty = 0;
        for (int file = 0; file < 8; ++file) {
            const uint8_t code = squares[file + 8 * rank];
            if (code == 0) {
                ++empty;
                continue;
            }
            if (empty) {
                fen += static_cast<char>('0' + empty);
                empty = 0;
            }
            fen += letter(code);
        }
        if (empty)
            fen += static_cast<char>('0' + empty);
        if (rank > 0)
            fen += '/';
    }
    return fen;
}
