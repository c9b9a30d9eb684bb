#pragma once
#include <array>
#include <cstddef>
#include <cstdint>

// Squares to which a line piece on P could move so that it attacks the king's
// square K along a rank, file or diagonal (the board between is ignored).
//
// QueenCheckIndex[K * 64 + P] is QUEEN_CHECK_NO_LIST when P = K or the two are
// neighbours; otherwise the offset of the pair's list in QueenCheckSquares,
// with QUEEN_CHECK_SHARES_LINE set when P and K share a line.  A list is a
// count byte n and n square bytes, walked from P outwards direction by
// direction; the first square of each direction carries
// QUEEN_CHECK_FIRST_IN_DIRECTION, so a reader blocked by a piece skips to the
// next byte that carries it.  Both tables are constant-initialised: they are
// ready before any code of the program runs.

constexpr uint16_t QUEEN_CHECK_NO_LIST = 0xFFFF;
constexpr uint16_t QUEEN_CHECK_SHARES_LINE = 0x8000;
constexpr uint16_t QUEEN_CHECK_OFFSET_MASK = 0x7FFF;
constexpr uint8_t QUEEN_CHECK_FIRST_IN_DIRECTION = 0x40;
constexpr uint8_t QUEEN_CHECK_SQUARE_MASK = 0x3F;
constexpr size_t QUEEN_CHECK_SQUARES_SIZE = 25924;

extern const std::array<uint16_t, 4096> QueenCheckIndex;
extern const std::array<uint8_t, QUEEN_CHECK_SQUARES_SIZE> QueenCheckSquares;
