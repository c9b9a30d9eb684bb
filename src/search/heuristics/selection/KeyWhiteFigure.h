#pragma once
#include <cstdint>

class TChessboard;

// A white rook on the black king's file or rank, or a white bishop on its
// diagonal, whose line to the king only one black bishop, rook or knight
// holds (a white knight and the white king may stand between too), and that
// line firm: SH_KEYWHITEFIGURE goes into the node's mask and the key-figure
// record of the solving state is written.  1 when it was set.
uint8_t FindKeyWhiteFigure(TChessboard& node);
// The key line from k through the blocker on b holds: the lines beside a
// rook's line are not both covered for Black, and Black cannot put a man on
// the key figure's square without being mated in one.
bool IsKeyFigureLineFirm(TChessboard& node, int k, int b);
