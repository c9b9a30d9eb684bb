#pragma once
#include <cstdint>
#include <vector>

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
// The test MirrorFiles answers with, asked without mirroring: a king on e or d
// of its first rank with a rook of its side in a corner of that rank.
bool HasCastlingSetup(const TChessboard& node);

// The node's derived fields hold values a board can have: piece counters
// (but pawns) of at most 64, kings on the board, checkers from -1 to 64, the
// tracked-pieces flag 0 or 1.
bool HasConsistentState(const TChessboard& node);

// A pawn on its promotion rank (a board edit left it there): its square, 64
// for two or more, 255 for none.
uint8_t FindPawnOnLastRank(const uint8_t squares[64]);

// For the zugzwang heuristic: on the node after a White move (Black to
// move), the black pawns that have a move after which White finds no quick
// mate (a search of up to eleven plies), each square once in the order
// found.  The node's special-heuristics mask becomes SH_ASSERTBLACKKINGSURROUNDED
// when the black king has at most one flight square and White more than one
// officer, else 0, with HeurParams recomputed.
std::vector<uint8_t> ListBlackPawnsWithSafeMoves(TChessboard& node);
