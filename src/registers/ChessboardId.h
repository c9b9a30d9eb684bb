#pragma once
#include <cstdint>
#include <string>
#include <string_view>

// An exact, compact code of the 64 squares: for each square from a1 to h8 one
// bit (0 empty, 1 occupied), an occupied square followed by its 4-bit piece
// code, least significant bit first.  At most 320 bits.  The text form takes
// the bits six at a time ('0'-'9', 'a'-'z', 'A'-'Z', '(', ')') and names the
// solved-problems files of a position.
class TChessboardId {
public:
    TChessboardId() = default;

    void Clear();
    // Throws ChessException "Unknown figure code" for a byte that is no piece.
    void FromSquares(const uint8_t* squares);
    // Throws ChessException "Wrong chessboard id" when the bits end before the
    // 64th square, "Unknown figure short code" for a code above 11.
    uint8_t* ToSquares(uint8_t* out) const;
    std::string ToAlphanum6() const;
    // False for a character outside the alphabet or a text too long.
    bool FromAlphanum6(std::string_view text);
    // Throws ChessException "Exception in TChessboardId" when the buffer is full.
    void AppendBit(bool bit);

    int16_t GetBitCount() const { return m_nBits; }
    bool GetBit(int k) const { return (m_bits[k >> 3] >> (k & 7)) & 1; }

private:
    int16_t m_nBits = 0;
    uint8_t m_bits[40] = {};
};
