#include "registers/ChessboardId.h"

#include <cstring>

#include "board/node/ChessException.h"

namespace {

constexpr uint8_t PIECE_OF_CODE[12] = {0x41, 0x81, 0x42, 0x82, 0x4C, 0x8C, 0x48, 0x88, 0x44, 0x84, 0x50, 0x90};

int CodeOfPiece(uint8_t piece)
{
    for (int i = 0; i < 12; ++i)
        if (PIECE_OF_CODE[i] == piece)
            return i;
    return -1;
}

char CharOfValue(unsigned v)
{
    if (v < 10)
        return static_cast<char>('0' + v);
    if (v < 36)
        return static_cast<char>('a' + v - 10);
    if (v < 62)
        return static_cast<char>('A' + v - 36);
    if (v == 62)
        return '(';
    if (v == 63)
        return ')';
    throw ChessException("Error in ToAlphanum6");
}

int ValueOfChar(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'z')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'Z')
        return c - 'A' + 36;
    if (c == '(')
        return 62;
    if (c == ')')
        return 63;
    return -1;
}

} // namespace

void TChessboardId::Clear()
{
    m_nBits = 0;
    std::memset(m_bits, 0, sizeof m_bits);
}

void TChessboardId::AppendBit(bool bit)
{
    if (m_nBits / 8 >= static_cast<int>(sizeof m_bits))
        throw ChessException("Exception in TChessboardId");
    if (bit)
        m_bits[m_nBits >> 3] |= static_cast<uint8_t>(1u << (m_nBits & 7));
    else
        m_bits[m_nBits >> 3] &= static_cast<uint8_t>(~(1u << (m_nBits & 7)));
    ++m_nBits;
}

void TChessboardId::FromSquares(const uint8_t* squares)
{
    Clear();
    for (int sq = 0; sq < 64; ++sq) {
        if (squares[sq] == 0) {
            AppendBit(false);
            continue;
        }
        const int code = CodeOfPiece(squares[sq]);
        if (code < 0)
            throw ChessException("Unknown figure code");
        AppendBit(true);
        for (int b = 0; b < 4; ++b)
            AppendBit((code >> b) & 1);
    }
}

uint8_t* TChessboardId::ToSquares(uint8_t* out) const
{
    int i = 0;
    for (int sq = 0; sq < 64; ++sq) {
        if (i >= m_nBits)
            throw ChessException("Wrong chessboard id");
        if (!GetBit(i)) {
            out[sq] = 0;
            ++i;
            continue;
        }
        // A code cut short by the end of the id reads its missing bits as 0.
        int code = 0;
        for (int b = 0; b < 4; ++b)
            code |= (i + 1 + b < m_nBits && GetBit(i + 1 + b)) << b;
        if (code > 11)
            throw ChessException("Unknown figure short code");
        out[sq] = PIECE_OF_CODE[code];
        i += 5;
    }
    return out;
}

std::string TChessboardId::ToAlphanum6() const
{
    std::string text;
    for (int start = 0; start < m_nBits; start += 6) {
        unsigned v = 0;
        for (int b = 0; b < 6; ++b)
            if (start + b < m_nBits && GetBit(start + b))
                v |= 1u << b;
        text += CharOfValue(v);
    }
    return text;
}

bool TChessboardId::FromAlphanum6(std::string_view text)
{
    Clear();
    for (char c : text) {
        const int v = ValueOfChar(c);
        if (v < 0)
            return false;
        try {
            for (int b = 0; b < 6; ++b)
                AppendBit((v >> b) & 1);
        } catch (const ChessException&) {
            return false;
        }
    }
    return true;
}
