#pragma once
#include <cstdint>

class TChessboard;

// No white man below (file, rank), on the file or beside it, blocks the
// file for good: a white king or pawn there blocks; another man blocks when
// it is trapped (a man beside the file only when it can reach the file
// below the square).  On the first rank only the white king's distance
// counts.
bool IsFileBelowFreeOfWhiteBlockers(TChessboard& b, int file, int rank);

// The first black pawn on ranks 2 to 4 that can run (straight, or by taking
// a white pawn below it) down a file free of white blockers, 255 when the
// lowest black pawn stands higher.
uint8_t FindRunningBlackPawn(TChessboard& b);
