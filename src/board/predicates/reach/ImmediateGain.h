#pragma once
#include <cstdint>

class TChessboard;

// How much material the side to move wins with its next move, by a static
// one-move look: 9 for a promotion that survives or a queen it takes, 5 a
// rook, 3 a bishop or knight, 1 a pawn, 0 nothing.  The node is left as found.
uint8_t GetBestImmediateGain(TChessboard& node);

// The side not to move, `lead` ahead in material (its value less the
// mover's), is still ahead whatever the mover wins with its next move.  The
// gain is at most a queen's 9: a larger lead needs no look at the board.
bool KeepsLeadAfterBestImmediateGain(TChessboard& node, int lead);
