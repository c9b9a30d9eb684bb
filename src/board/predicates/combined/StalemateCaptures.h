#pragma once

class TChessboard;

// Every legal White move onto the square (none counts as every) leaves
// Black stalemated; false for a square off the board or holding a white man.
bool DoAllPieceMovesStalemate(TChessboard& node, int square);
