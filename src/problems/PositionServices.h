#pragma once
#include <cstdint>

class TChessboard;
class TChessProblem;

// Small services on a problem's position that the window, the regression
// runs and the heuristics dialog share.

// Files a and h exchanged on the node, the derived fields recomputed; for a
// node of a problem its register of analysed positions takes the mirrored
// root and the squares of its sort indications are mirrored too.  True when
// the mirror is a faithful twin: before it, neither side had a king on e or d
// with a rook in a corner of its first rank (a castling would change).  A
// position the validity check refuses throws its ChessException, the node
// already mirrored.
bool MirrorFiles(TChessboard& node);

// The node's derived fields hold values a board can have: piece counters
// (but pawns) of at most 64, kings on the board, checkers from -1 to 64, the
// tracked-pieces flag 0 or 1.
bool HasConsistentState(const TChessboard& node);

// A pawn on its promotion rank (a board edit left it there): its square, 64
// for two or more, 255 for none.
uint8_t FindPawnOnLastRank(const uint8_t squares[64]);
