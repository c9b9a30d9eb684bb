#pragma once
#include <array>
#include <cstdint>

#include "board/node/PieceCodes.h"

// Small lookup tables, built at compile time so that they are ready before any
// code runs and the compiler can fold constant look-ups.
namespace board_tables {

constexpr std::array<uint8_t, 256> BuildPieceFromLetter()
{
    std::array<uint8_t, 256> t{};
    t['K'] = WHITE_KING;
    t['Q'] = WHITE_QUEEN;
    t['R'] = WHITE_ROOK;
    t['B'] = WHITE_BISHOP;
    t['N'] = WHITE_KNIGHT;
    t['P'] = WHITE_PAWN;
    t['k'] = BLACK_KING;
    t['q'] = BLACK_QUEEN;
    t['r'] = BLACK_ROOK;
    t['b'] = BLACK_BISHOP;
    t['n'] = BLACK_KNIGHT;
    t['p'] = BLACK_PAWN;
    return t;
}

constexpr char LetterOfKind(int kind)
{
    switch (kind) {
    case KIND_KING: return 'K';
    case KIND_PAWN: return 'P';
    case KIND_BISHOP: return 'B';
    case KIND_ROOK: return 'R';
    case KIND_QUEEN: return 'Q';
    case KIND_KNIGHT: return 'N';
    default: return 'E';
    }
}

constexpr std::array<char, 256> BuildLetterFromPiece()
{
    std::array<char, 256> t{};
    for (int code = 0; code < 256; ++code) {
        char c = LetterOfKind(code & 0x3F);
        t[code] = code < 0x80 ? c : static_cast<char>(c - 'A' + 'a');
    }
    return t;
}

constexpr std::array<uint8_t, 256> BuildPieceIndexFromCode()
{
    std::array<uint8_t, 256> t{};
    for (auto& v : t)
        v = 0xFF;
    t[EMPTY] = 0;
    t[WHITE_KING] = 1;
    t[WHITE_PAWN] = 2;
    t[WHITE_KNIGHT] = 3;
    t[WHITE_BISHOP] = 4;
    t[WHITE_ROOK] = 5;
    t[WHITE_QUEEN] = 6;
    t[BLACK_KING] = 9;
    t[BLACK_PAWN] = 10;
    t[BLACK_KNIGHT] = 11;
    t[BLACK_BISHOP] = 12;
    t[BLACK_ROOK] = 13;
    t[BLACK_QUEEN] = 14;
    t[MARKED_EMPTY] = 15;
    return t;
}

constexpr std::array<uint8_t, 256> BuildBitCountOfByte()
{
    std::array<uint8_t, 256> t{};
    for (int v = 0; v < 256; ++v) {
        int n = 0;
        for (int b = v; b; b >>= 1)
            n += b & 1;
        t[v] = static_cast<uint8_t>(n);
    }
    return t;
}

} // namespace board_tables

// Piece code of an English piece letter (upper case White), 0 for any other byte.
inline constexpr std::array<uint8_t, 256> g_PieceFromLetter = board_tables::BuildPieceFromLetter();
// Letter of a piece code: "KPBRQN", lower case for Black, "E"/"e" for anything else.
inline constexpr std::array<char, 256> g_LetterFromPiece = board_tables::BuildLetterFromPiece();
// Index of a piece code for position patterns and the endgame tables; 0xFF for no piece code.
inline constexpr std::array<uint8_t, 256> g_PieceIndexFromCode = board_tables::BuildPieceIndexFromCode();
inline constexpr std::array<uint8_t, 256> g_BitCountOfByte = board_tables::BuildBitCountOfByte();
// Material value by kind (code & 0x1F): king 10, pawn 1, bishop 3, rook 5, queen 9, knight 3.
inline constexpr std::array<uint8_t, 17> g_PieceValue = {0, 10, 1, 0, 3, 0, 0, 0, 5, 0, 0, 0, 9, 0, 0, 0, 3};
// Distance of a file or rank to the nearest edge.
inline constexpr std::array<uint8_t, 8> g_EdgeDistance = {0, 1, 2, 3, 3, 2, 1, 0};
