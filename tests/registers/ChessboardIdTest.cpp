#include <gtest/gtest.h>

#include <cstring>
#include <random>

#include "board/node/ChessException.h"
#include "registers/ChessboardId.h"

TEST(ChessboardId, EncodesSquaresBitByBit)
{
    uint8_t squares[64] = {};
    TChessboardId id;
    id.FromSquares(squares);
    EXPECT_EQ(id.GetBitCount(), 64);
    EXPECT_EQ(id.ToAlphanum6(), std::string(11, '0'));

    squares[0] = 0x41; // white king on a1: 1, 0000, then 63 empty squares
    id.FromSquares(squares);
    EXPECT_EQ(id.GetBitCount(), 68);
    const std::string text = id.ToAlphanum6();
    EXPECT_EQ(text.size(), 12u);
    EXPECT_EQ(text[0], '1');

    squares[0] = 0;
    squares[63] = 0x90; // black knight on h8: 63 zeros, then 1 and code 11 from its low bit
    id.FromSquares(squares);
    EXPECT_EQ(id.GetBitCount(), 68);
    const bool expected[5] = {true, true, true, false, true};
    for (int b = 0; b < 5; ++b)
        EXPECT_EQ(id.GetBit(63 + b), expected[b]);
    for (int b = 0; b < 63; ++b)
        EXPECT_FALSE(id.GetBit(b));
}

TEST(ChessboardId, TextRoundTripsRandomPositions)
{
    static constexpr uint8_t pieces[] = {0x41, 0x81, 0x42, 0x82, 0x4C, 0x8C, 0x48, 0x88, 0x44, 0x84, 0x50, 0x90};
    std::mt19937 rng(3);
    for (int i = 0; i < 500; ++i) {
        uint8_t squares[64] = {};
        for (int k = rng() % 40; k > 0; --k)
            squares[rng() % 64] = pieces[rng() % 12];
        TChessboardId id;
        id.FromSquares(squares);
        TChessboardId parsed;
        ASSERT_TRUE(parsed.FromAlphanum6(id.ToAlphanum6()));
        EXPECT_EQ(parsed.GetBitCount() % 6, 0);
        uint8_t back[64];
        parsed.ToSquares(back);
        EXPECT_EQ(std::memcmp(back, squares, 64), 0);
    }
    // All 64 squares occupied: 320 bits, the whole buffer.
    uint8_t full[64];
    for (int k = 0; k < 64; ++k)
        full[k] = pieces[k % 12];
    TChessboardId id;
    id.FromSquares(full);
    EXPECT_EQ(id.GetBitCount(), 320);
    EXPECT_THROW(id.AppendBit(true), ChessException);
}

// Eleven characters hold 66 bits: h8's occupied bit is the 64th, and its
// code's four bits past the end read as 0, a white king.
TEST(ChessboardId, ACodeCutShortByTheEndReadsItsMissingBitsAsZero)
{
    TChessboardId id;
    ASSERT_TRUE(id.FromAlphanum6("00000000008"));
    EXPECT_EQ(id.GetBitCount(), 66);
    uint8_t out[64];
    id.ToSquares(out);
    for (int sq = 0; sq < 63; ++sq)
        EXPECT_EQ(out[sq], 0) << sq;
    EXPECT_EQ(out[63], 0x41);
}

TEST(ChessboardId, RefusesWhatItCannotRead)
{
    TChessboardId id;
    EXPECT_FALSE(id.FromAlphanum6("ab_c"));
    EXPECT_FALSE(id.FromAlphanum6(std::string(60, 'z'))); // more than 320 bits

    id.Clear();
    for (int i = 0; i < 10; ++i)
        id.AppendBit(false);
    uint8_t out[64];
    try {
        id.ToSquares(out);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Wrong chessboard id");
    }
    uint8_t squares[64] = {};
    squares[5] = 0x43;
    try {
        TChessboardId other;
        other.FromSquares(squares);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Unknown figure code");
    }
    // Code 12 does not exist.
    TChessboardId bad;
    bad.AppendBit(true);
    for (int b = 0; b < 4; ++b)
        bad.AppendBit((12 >> b) & 1);
    for (int b = 0; b < 70; ++b)
        bad.AppendBit(false); // 75 bits in all
    try {
        bad.ToSquares(out);
        ADD_FAILURE();
    } catch (const ChessException& e) {
        EXPECT_STREQ(e.what(), "Unknown figure short code");
    }
}
