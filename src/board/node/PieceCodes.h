#pragma once
#include <cstdint>

// One byte per square: a colour bit plus a kind.  The queen is rook | bishop,
// so (code & 0x44) == 0x44 is a white bishop or queen and (code & 0x48) == 0x48
// a white rook or queen; 0x84 and 0x88 the same for Black.
using TPieceCode = uint8_t;

enum : TPieceCode {
    EMPTY = 0x00,

    COLOR_WHITE = 0x40,
    COLOR_BLACK = 0x80,
    PIECE_MARK = 0x20,
    KIND_MASK = 0x1F,

    KIND_KING = 1,
    KIND_PAWN = 2,
    KIND_BISHOP = 4,
    KIND_ROOK = 8,
    KIND_QUEEN = 12,
    KIND_KNIGHT = 16,

    WHITE_KING = 0x41,
    WHITE_PAWN = 0x42,
    WHITE_BISHOP = 0x44,
    WHITE_ROOK = 0x48,
    WHITE_QUEEN = 0x4C,
    WHITE_KNIGHT = 0x50,

    BLACK_KING = 0x81,
    BLACK_PAWN = 0x82,
    BLACK_BISHOP = 0x84,
    BLACK_ROOK = 0x88,
    BLACK_QUEEN = 0x8C,
    BLACK_KNIGHT = 0x90,

    // A black pawn that may not advance straight; drawn as a black pawn.
    BLOCKED_BLACK_PAWN = 0xA2,
    // A marked empty square used by position patterns and the endgame tables.
    MARKED_EMPTY = 0xA0,
};

// A square is file + 8 * rank, a1 = 0, h8 = 63; 255 means none.
using TSquare = uint8_t;
constexpr TSquare NO_SQUARE = 255;

constexpr int SquareFile(int square) { return square & 7; }
constexpr int SquareRank(int square) { return square >> 3; }
constexpr int MakeSquare(int file, int rank) { return file + 8 * rank; }
// The file and rank name a square of the board: both lie in 0..7.
constexpr bool OnBoard(int file, int rank) { return static_cast<unsigned>(file) < 8 && static_cast<unsigned>(rank) < 8; }
// -1, 0 or 1 as v is below, at or above zero: the step towards a file or rank.
constexpr int Sign(int v) { return (v > 0) - (v < 0); }
constexpr int SquareColor(int square) { return (square + square / 8) & 1; }

constexpr bool IsWhitePiece(TPieceCode code) { return (code & COLOR_WHITE) != 0; }
constexpr bool IsBlackPiece(TPieceCode code) { return (code >> 7) != 0; }
constexpr int PieceKind(TPieceCode code) { return code & KIND_MASK; }
// A black pawn, blocked or not: the blocked pawn still captures and counts as a pawn.
constexpr bool IsBlackPawnCode(TPieceCode code) { return code == BLACK_PAWN || code == BLOCKED_BLACK_PAWN; }

// Chebyshev distance: adjacent squares are at distance 1.
constexpr int SquareDistance(int a, int b)
{
    int df = SquareFile(a) - SquareFile(b);
    int dr = SquareRank(a) - SquareRank(b);
    if (df < 0)
        df = -df;
    if (dr < 0)
        dr = -dr;
    return df > dr ? df : dr;
}

// True for an empty square, a colour bit with one piece kind, and the marked
// black pawn 0xA2.
constexpr bool IsValidPieceCode(uint8_t code)
{
    if (code == EMPTY || code == BLOCKED_BLACK_PAWN)
        return true;
    const uint8_t color = code & 0xC0;
    if (color != COLOR_WHITE && color != COLOR_BLACK)
        return false;
    switch (code & 0x3F) {
    case KIND_KING:
    case KIND_PAWN:
    case KIND_BISHOP:
    case KIND_ROOK:
    case KIND_QUEEN:
    case KIND_KNIGHT:
        return true;
    default:
        return false;
    }
}

// A queen, rook, bishop or knight of either colour.
constexpr bool IsOfficerKind(int kind)
{
    return kind == KIND_BISHOP || kind == KIND_ROOK || kind == KIND_QUEEN || kind == KIND_KNIGHT;
}

// A black queen, rook, bishop or knight.
constexpr bool IsBlackOfficer(TPieceCode code)
{
    return (code & COLOR_BLACK) && IsOfficerKind(code & KIND_MASK);
}
