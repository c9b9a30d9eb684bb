#pragma once
#include <cstdint>

class TChessboard;

// Operations on the guarded-figure list of SH_DONTLETFIGUREUNBLOCK: black
// men that White keeps shut in.

// Switches the heuristic on when needed, adds the square to the list and
// refreshes the parameter word; the index of the new entry, or 255 when the
// square is refused (listed already, of pawn origin while no such figure is
// admitted, or the list full).
uint8_t AddDontLetFigureUnblockSquareB(TChessboard& node, int square);

// Drops the black knight farthest from the black king (the first of equals)
// from the first *pCount squares of the list; the solving state's own list
// takes its root squares and the node's list along.  Without a knight the
// list is left as it is.
void RemoveFarthestKnightFromFigureList(TChessboard& node, uint8_t* list, uint8_t* pCount);

// How a black move from a to b acts on the listed figures.
enum TFigureUnblocking : uint8_t {
    FIGURE_STAYS_BLOCKED = 0,
    FIGURE_FREED_TOWARD_BLOCKED = 1, // a figure gets a square, but one that leads nowhere
    FIGURE_UNBLOCKED = 2,
};
TFigureUnblocking TestBlockingFigures(const TChessboard& node, int a, int b);
