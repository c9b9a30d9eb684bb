#pragma once
#include <cstdint>

class TChessboard;

// One White man that could take on (file, rank), without building a list:
// pawns, knights, diagonal pieces, line pieces in a fixed order.  The
// attacker form never names the king and stops at the first man found,
// adding 64 when the pin against the white king forbids its step; the
// defender form names the king first when it stands on or next to the
// square, passes over pinned men and names the first free one, adding 128
// when it stands behind a pinned man on the same line.  1 with *out written, or 0.
bool FindWhiteAttackerOfSquare(const TChessboard& node, int file, int rank, uint8_t* out);
bool FindWhiteDefenderOfSquare(const TChessboard& node, int file, int rank, uint8_t* out);
