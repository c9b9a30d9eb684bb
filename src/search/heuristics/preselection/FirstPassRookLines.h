#pragma once
#include <cstdint>

class TChessboard;

// How a white rook's rank and file serve against the black king, one flag a
// bit: the rank (0x01) and the file (0x02) are usable, a white rook or queen
// backs the rook on the rank (0x04) or the file (0x08), that partner is
// attacked by Black (0x10 rank, 0x20 file), and the partner stands next to
// the black king or has an open line to its neighbourhood (0x40 rank, 0x80
// file).  The partner's bits 0x10..0x80 need a battery between the two.
enum : uint8_t {
    ROOK_LINE_RANK = 0x01,
    ROOK_LINE_FILE = 0x02,
    ROOK_LINE_RANK_PARTNER = 0x04,
    ROOK_LINE_FILE_PARTNER = 0x08,
    ROOK_LINE_RANK_PARTNER_ATTACKED = 0x10,
    ROOK_LINE_FILE_PARTNER_ATTACKED = 0x20,
    ROOK_LINE_RANK_PARTNER_NEAR = 0x40,
    ROOK_LINE_FILE_PARTNER_NEAR = 0x80,
};
uint8_t AnalyzeRookLines(TChessboard& board, int file, int rank);

// The squares strictly between a and b (on one file or rank) hold only rooks
// and queens, at most one of them of another colour than the man on a.
bool IsRookLineBattery(const TChessboard& board, int fileA, int rankA, int fileB, int rankB);
